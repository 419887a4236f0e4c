#pragma once
#include "app/VideoItem.h"

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class TElidedLabel;
class TMainForm;

// One row of the video list: thumbnail, title, the three choice buttons, state image,
// state text, progress bar and the Download / Stop / Delete buttons. It shows a
// TVideoItem of the core and forwards every command to the main window, which forwards
// to the core.
class TVideoUIItem : public QFrame, public IVideoRowView
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 75;

    TVideoUIItem(TMainForm &mainForm, TVideoItemPtr item, QWidget *parent);
    ~TVideoUIItem() override;

    TVideoItem *Item() const { return FItem.get(); }
    const TVideoItemPtr &ItemPtr() const { return FItem; }
    int ItemIndex() const { return FItem->ItemIndex(); }

    void SetTitle(const QString &title);
    QString Title() const;
    void SetPicture(const QImage &image);
    // Loads the picture from encoded bytes and keeps the bytes for project export.
    void SetPictureData(const QByteArray &data);
    const QByteArray &PictureData() const { return FPictureData; }
    bool HasPicture() const;
    TStateImg StateImg() const { return FStateImg; }
    QString StateText() const;
    // The state text's tooltip: the full engine line, or a failure's reason and raw line.
    QString StateTip() const;
    int ProgressPosition() const;
    int ProgressMax() const;

    // IVideoRowView
    void UpdateProgress(int progress, int total) override;
    void UpdateState(const QString &msg) override;
    void UpdateStateDetail(const QString &msg, const QString &detail) override;
    void UpdateStateImg(TStateImg state) override;
    void NormalState() override;
    void DownloadingState() override;
    void QueuedState() override;
    void ShowChoices() override;

    void ShowSelectedFormat();
    void ShowSelectedSubtitle();
    void ShowSelectedEncoding();

    void DownloadBtnClick();
    void StopBtnClick();
    void DeleteBtnClick();
    void FormatBtnClick();
    void SubtitleBtnClick();
    void EncodingBtnClick();

    void SelectedFormatChanged(int index);
    void SelectedSubtitleChanged(int index);
    void SelectedTemplateChanged(int index);

    QLabel *PreviewImage = nullptr;
    TElidedLabel *VideoTitleLabel = nullptr;
    QPushButton *FormatBtn = nullptr;
    QPushButton *SubtitleBtn = nullptr;
    QPushButton *EncodingBtn = nullptr;
    QLabel *StateImgLabel = nullptr;
    TElidedLabel *StateLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QToolButton *DownloadBtn = nullptr;
    QToolButton *StopBtn = nullptr;
    QToolButton *DeleteBtn = nullptr;

private:
    void SetButtonsEnabled(bool enabled);
    TMainForm &FMainForm;
    TVideoItemPtr FItem;
    TStateImg FStateImg = siIdle;
    // Only the scaled pixmap on the label is kept: a decoded full-size preview per row
    // made a long list cost hundreds of megabytes.
    bool FHasPicture = false;
    QByteArray FPictureData;
};
