#pragma once
#include <QString>

#include <memory>

class TAboutForm;
class TBatchAddForm;
class TEncodingSelectionForm;
class TFormatSelectionForm;
class TLogForm;
class TMainForm;
class TProgressForm;
class TSubtitleSelectionForm;
class TUpdateForm;
class TFeedbackForm;

// Every window of the program, created once in start-up order (main window first, its
// creation sequence included) and kept for the whole run. Only the main window is shown.
class TAppWindows
{
public:
    explicit TAppWindows(const QString &exeFolder = QString());
    ~TAppWindows();

    // Declared first so that it is destroyed last: the others read its core.
    std::unique_ptr<TMainForm> Main;
    std::unique_ptr<TProgressForm> Progress;
    std::unique_ptr<TLogForm> Log;
    std::unique_ptr<TBatchAddForm> BatchAdd;
    std::unique_ptr<TAboutForm> About;
    std::unique_ptr<TUpdateForm> Update;
    std::unique_ptr<TFormatSelectionForm> FormatSelection;
    std::unique_ptr<TSubtitleSelectionForm> SubtitleSelection;
    std::unique_ptr<TEncodingSelectionForm> EncodingSelection;
    std::unique_ptr<TFeedbackForm> Feedback;
};
