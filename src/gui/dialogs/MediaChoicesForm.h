#pragma once
#include "core/video/LangCode.h"
#include "core/video/VideoInfo.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Range and Audio": the part of the video to download, where the video has audio in
// several languages which one, and which subtitle languages join the row's subtitle.
class TMediaChoicesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMediaChoicesForm(QWidget *parent = nullptr);

    // Fills the controls from the video; preferred decides the default audio's name.
    void ShowChoices(const TVideoInfo &video, const TLangCodeList &known, const QStringList &preferred);
    // The choices as entered; valid only after the dialog was accepted.
    TMediaChoices Choices() const { return FChoices; }

    QLineEdit *RangeEdit = nullptr;
    QLabel *RangeNote = nullptr;
    QComboBox *AudioList = nullptr;
    QLabel *AudioLabel = nullptr;
    // The video's other subtitle languages, checked when they are embedded as well.
    QListWidget *MoreSubtitlesList = nullptr;
    QLabel *MoreSubtitlesLabel = nullptr;
    QPushButton *OkBtn = nullptr;

private:
    void RangeEdited();

    TMediaChoices FChoices;
    qint64 FDuration = 0;
};
