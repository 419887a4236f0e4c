#pragma once
#include "gui/window/DialogPrompts.h"
#include "gui/widgets/SubWindow.h"
#include "core/util/Task.h"

#include <QPointer>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAppCore;
class TFeedbackController;
class TProgressForm;

// "Feedback": the user's address and message, sent with the packed log files to the
// maker's feedback service. Created once with the program; disables the main window
// while open and gives it back its input when it closes.
class TFeedbackForm : public TSubWindow
{
    Q_OBJECT
public:
    explicit TFeedbackForm(TAppCore &Core);
    ~TFeedbackForm() override;

    // The archive to send; set by the main window before the dialog is shown.
    QString TempZipFilePath;

    // The shared progress window, shown over this dialog while sending.
    void SetProgressForm(TProgressForm *progress);
    // Sets the archive and shows the dialog over the disabled main window.
    void ShowFor(const QString &tempZipFilePath);

    // The twin of the main window's progress routine: disables and re-enables this dialog
    // instead of the main window.
    void ShowFeedbackProgressWindow(bool show, const QString &text = QString(), bool abortEnabled = true,
                                    bool marquee = false);

    // Sends in the background; Sent tells when the answer has been shown.
    void SendBtnClick();
    void CancelBtnClick();

    // Message boxes; tests replace them.
    TDialogPrompts Prompts = TDialogPrompts::Standard();

    QLineEdit *EmailEdit = nullptr;
    QPlainTextEdit *MessageEdit = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *SendBtn = nullptr;

Q_SIGNALS:
    // A send that SendBtnClick started has ended and its answer was shown.
    void Sent();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SendFeedback();
    void SendDone(bool sent);

    TAppCore &FCore;
    std::unique_ptr<TFeedbackController> FController;
    QPointer<TProgressForm> FProgress;
    std::unique_ptr<TResultJob<bool>> FSendJob;
};
