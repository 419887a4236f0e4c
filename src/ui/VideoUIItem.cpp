/*
 * Draws one video of the main window's list as a row and carries the user's clicks to the main
 * form. The row and its item know each other: the constructor registers the row as the item's
 * view, and the destructor takes that back. Titles, pictures, progress and states are pushed in
 * through the setters, while the choice texts are read from the item's lists and selected indexes.
 * A choice button opens a dialog whose callback comes back to the row, which updates its texts and
 * tells the main form by row index.
 */
#include "VideoUIItem.h"

#include "ElidedLabel.h"
#include "EncodingSelection.h"
#include "FormatSelection.h"
#include "Icons.h"
#include "Main.h"
#include "MessageBoxes.h"
#include "SubtitleSelection.h"
#include "app/AppCore.h"
#include "utils/Methods.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The button is owned by its parent. All row buttons have the same size, so Stop can take
// Download's place without moving the layout.
QToolButton *MakeRowButton(QWidget *parent, const QString &name, int image, const QString &hint)
{
    auto *btn = new QToolButton(parent);
    btn->setObjectName(name);
    btn->setIcon(TIcons::Row(image));
    btn->setIconSize(QSize(22, 22));
    btn->setFixedSize(36, 36);
    btn->setAutoRaise(true);
    btn->setToolTip(hint);
    btn->setCursor(Qt::PointingHandCursor);
    return btn;
}

// Only the height is settled here; the caller has to set a width or another size policy.
QPushButton *MakeChoiceButton(QWidget *parent, const QString &name, const QString &hint)
{
    auto *btn = new QPushButton(parent);
    btn->setObjectName(name);
    btn->setToolTip(hint);
    btn->setCursor(Qt::PointingHandCursor);
    btn->setFixedHeight(24);
    btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return btn;
}
} // namespace

TVideoUIItem::TVideoUIItem(TMainForm &mainForm, TVideoItemPtr item, QWidget *parent)
    : QFrame(parent), FMainForm(mainForm), FItem(std::move(item))
{
    // Each row gets a name of its own.
    setObjectName(QStringLiteral("VideoItem") + NewGuidString().remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-')));
    setFixedHeight(RowHeight);
    setFrameShape(QFrame::NoFrame);

    auto *previewPanel = new QFrame(this);
    previewPanel->setFixedWidth(89);
    // Without the automatic fill the black window colour set below would not be painted.
    previewPanel->setAutoFillBackground(true);
    QPalette black = previewPanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    previewPanel->setPalette(black);
    PreviewImage = new QLabel(previewPanel);
    PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
    PreviewImage->setAlignment(Qt::AlignCenter);
    PreviewImage->setFixedSize(89, 70);
    auto *previewLayout = new QVBoxLayout(previewPanel);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(PreviewImage, 0, Qt::AlignCenter);

    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);

    VideoTitleLabel = new TElidedLabel(this);
    VideoTitleLabel->setObjectName(QStringLiteral("VideoTitleLabel"));
    QFont titleFont = VideoTitleLabel->font();
    titleFont.setBold(true);
    VideoTitleLabel->setFont(titleFont);

    FormatBtn = MakeChoiceButton(this, QStringLiteral("FormatBtn"), QStringLiteral("Select video or audio format to download"));
    FormatBtn->setFixedWidth(125);
    SubtitleBtn = MakeChoiceButton(this, QStringLiteral("SubtitleBtn"), QStringLiteral("Select subtitle language to download and mux"));
    SubtitleBtn->setFixedWidth(116);
    EncodingBtn = MakeChoiceButton(this, QStringLiteral("EncodingBtn"), QStringLiteral("Select the format to encode downloaded video or audio"));
    // This button takes the width the two fixed ones leave over, down to 60 pixels, so it is the
    // one that shrinks in a narrow window.
    EncodingBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    EncodingBtn->setMinimumWidth(60);

    StateImgLabel = new QLabel(this);
    StateImgLabel->setObjectName(QStringLiteral("StateImg"));
    StateImgLabel->setFixedSize(30, 18);
    StateLabel = new TElidedLabel(this);
    StateLabel->setObjectName(QStringLiteral("StateLabel"));
    StateLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedSize(120, 16);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    DownloadBtn = MakeRowButton(this, QStringLiteral("DownloadBtn"), TIcons::riDownload, QStringLiteral("Download this video"));
    StopBtn = MakeRowButton(this, QStringLiteral("StopBtn"), TIcons::riStop, QStringLiteral("Stop downloading this video"));
    DeleteBtn = MakeRowButton(this, QStringLiteral("DeleteBtn"), TIcons::riDelete, QStringLiteral("Remove this video from list"));

    auto *choices = new QHBoxLayout;
    choices->setSpacing(4);
    choices->addWidget(FormatBtn);
    choices->addWidget(SubtitleBtn);
    choices->addWidget(EncodingBtn, 1);
    auto *upper = new QVBoxLayout;
    upper->setSpacing(3);
    upper->addWidget(VideoTitleLabel);
    upper->addLayout(choices);
    auto *lower = new QHBoxLayout;
    lower->setSpacing(4);
    lower->addWidget(StateImgLabel);
    lower->addWidget(StateLabel, 1);
    lower->addWidget(ProgressBar);
    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(6, 3, 4, 3);
    middle->setSpacing(3);
    middle->addLayout(upper);
    middle->addLayout(lower);

    // Download and Stop share the upper place; they are never shown together.
    auto *right = new QVBoxLayout;
    right->setContentsMargins(3, 1, 3, 1);
    right->setSpacing(0);
    right->addWidget(DownloadBtn);
    right->addWidget(StopBtn);
    right->addStretch(1);
    right->addWidget(DeleteBtn);
    auto *rightPanel = new QWidget(this);
    rightPanel->setFixedWidth(42);
    rightPanel->setLayout(right);

    auto *content = new QHBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(previewPanel);
    content->addWidget(separator);
    content->addLayout(middle, 1);
    content->addWidget(rightPanel);

    auto *bottomLine = new QFrame(this);
    bottomLine->setFrameShape(QFrame::HLine);
    bottomLine->setFrameShadow(QFrame::Raised);
    bottomLine->setFixedHeight(2);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(content, 1);
    outer->addWidget(bottomLine);

    // A new row starts in the look of NormalState: Download visible, Stop hidden.
    StopBtn->hide();

    connect(DownloadBtn, &QToolButton::clicked, this, &TVideoUIItem::DownloadBtnClick);
    connect(StopBtn, &QToolButton::clicked, this, &TVideoUIItem::StopBtnClick);
    connect(DeleteBtn, &QToolButton::clicked, this, &TVideoUIItem::DeleteBtnClick);
    connect(FormatBtn, &QPushButton::clicked, this, &TVideoUIItem::FormatBtnClick);
    connect(SubtitleBtn, &QPushButton::clicked, this, &TVideoUIItem::SubtitleBtnClick);
    connect(EncodingBtn, &QPushButton::clicked, this, &TVideoUIItem::EncodingBtnClick);

    // Done last, so the item can use its view at once: all labels and buttons exist by now.
    FItem->SetView(this);
}

TVideoUIItem::~TVideoUIItem()
{
    // The item may already have another row as its view; only a row that is still registered may
    // clear the pointer, or the newer one would be cut off.
    if (FItem && FItem->View() == this)
        FItem->SetView(nullptr);
}

void TVideoUIItem::SetTitle(const QString &title)
{
    VideoTitleLabel->setText(title);
    // The label shortens a long title to its width; the tool tip gives it in full.
    VideoTitleLabel->SetPlainToolTip(title);
}

QString TVideoUIItem::Title() const
{
    return VideoTitleLabel->text();
}

namespace {
// Shown where a site gives no picture: a quiet play sign on the black panel.
QPixmap NoPicturePixmap(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    // The circle's radius is a quarter of the shorter side. For a label of 89 x 70 the centre is
    // (44.5, 35) and r is 17.5, so the triangle runs from x 38.7 to 53.25 and from y 26.25 to
    // 43.75. Its tip lies further from the centre than its back edge, which makes it look centred.
    const qreal r = qMin(size.width(), size.height()) / 4.0;
    painter.setPen(QPen(QColor(110, 110, 110), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, r, r);
    const QPointF triangle[3] = {{c.x() - r / 3, c.y() - r / 2}, {c.x() - r / 3, c.y() + r / 2}, {c.x() + r / 2, c.y()}};
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(110, 110, 110));
    painter.drawPolygon(triangle, 3);
    return pixmap;
}
} // namespace

void TVideoUIItem::SetPicture(const QImage &image)
{
    // The flag tells a real picture from the play sign, as the label holds a pixmap in both cases.
    // FPictureData is not changed here; SetPictureData looks after it.
    FHasPicture = !image.isNull();
    if (image.isNull()) {
        PreviewImage->setPixmap(NoPicturePixmap(PreviewImage->size()));
        return;
    }
    PreviewImage->setPixmap(QPixmap::fromImage(
        image.scaled(PreviewImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TVideoUIItem::SetPictureData(const QByteArray &data)
{
    // Decoded straight at the size shown: the JPEG reader then skips most of the work and
    // no full-size picture is made for a label of 89 x 70.
    QImage image;
    if (!data.isEmpty()) {
        QBuffer buffer;
        buffer.setData(data);
        QImageReader reader(&buffer);
        // Reads the size from the header without decoding. It is invalid when the format cannot
        // tell; the picture is then decoded in full and SetPicture scales it down.
        const QSize full = reader.size();
        // The scaled size has to be set before read. A picture of 1280 x 720 is asked for at 89 x
        // 50. A strip of 2000 x 10 would come to 89 x 0, which expandedTo raises to 89 x 1.
        if (full.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(full.scaled(PreviewImage->size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        image = reader.read();
    }
    // Only bytes that decoded are kept. Empty or unreadable data clears the earlier ones, so the
    // stored bytes do not belong to a picture that is no longer shown.
    if (!image.isNull())
        FPictureData = data;
    else
        FPictureData.clear();
    SetPicture(image);
}

bool TVideoUIItem::HasPicture() const
{
    return FHasPicture;
}

QString TVideoUIItem::StateText() const
{
    return StateLabel->text();
}

int TVideoUIItem::ProgressPosition() const
{
    return ProgressBar->value();
}

int TVideoUIItem::ProgressMax() const
{
    return ProgressBar->maximum();
}

void TVideoUIItem::UpdateProgress(int progress, int total)
{
    // A zero maximum would turn the bar into a busy indicator; keep it an empty bar.
    const int max = total > 0 ? total : 1;
    ProgressBar->setRange(0, max);
    // QProgressBar ignores a value outside its range and would keep the old position, so the value
    // is clamped: 250 of 200 shows a full bar.
    ProgressBar->setValue(qBound(0, progress, max));
}

void TVideoUIItem::UpdateState(const QString &msg)
{
    StateLabel->setText(msg);
    StateLabel->SetPlainToolTip(msg);
}

void TVideoUIItem::UpdateStateDetail(const QString &msg, const QString &detail)
{
    StateLabel->setText(msg);
    // The detail goes on a second line of the tool tip, and is left out when it is empty or only
    // repeats the message.
    StateLabel->SetPlainToolTip(detail.isEmpty() || detail == msg ? msg : msg + QLatin1Char('\n') + detail);
}

QString TVideoUIItem::StateTip() const
{
    return StateLabel->toolTip();
}

void TVideoUIItem::UpdateStateImg(TStateImg state)
{
    FStateImg = state;
    // Read anew on every call, so a replaced picture shows at once.
    const QString path = FMainForm.Core().ExeFolder() + QStringLiteral("/Data/") + QString::number(int(state))
                         + QStringLiteral(".png");
    // A file that is not there gives a null pixmap, which leaves the label empty. A state with the
    // value 2 reads Data/2.png in the program's folder.
    QPixmap pm(path);
    StateImgLabel->setPixmap(pm);
    // A pixmap does not know its file, so the path is kept as a property for whoever needs to tell
    // which picture is shown.
    StateImgLabel->setProperty("stateImagePath", path);
}

void TVideoUIItem::SetButtonsEnabled(bool enabled)
{
    // The Download and Stop buttons are not handled here; the state methods below show or hide
    // them instead.
    DeleteBtn->setEnabled(enabled);
    FormatBtn->setEnabled(enabled);
    // A format that cannot carry subtitles (audio) keeps the subtitle choice off.
    SubtitleBtn->setEnabled(enabled && FMainForm.EnableSubtitleList(ItemIndex()));
    // The template choice follows the format choice.
    EncodingBtn->setEnabled(FormatBtn->isEnabled());
}

void TVideoUIItem::NormalState()
{
    // Show and hide change both buttons in each of the three state methods, so the methods can
    // follow each other in any order.
    DownloadBtn->show();
    StopBtn->hide();
    SetButtonsEnabled(true);
}

void TVideoUIItem::DownloadingState()
{
    // A running row keeps its own Stop, also inside a batch.
    DownloadBtn->hide();
    StopBtn->show();
    SetButtonsEnabled(false);
}

void TVideoUIItem::QueuedState()
{
    // A row waiting in a batch can still be removed or have its choices changed; it takes
    // them when it starts.
    DownloadBtn->hide();
    StopBtn->hide();
    // A row that is already downloading when its batch puts it in this state keeps Delete and its
    // choices off.
    SetButtonsEnabled(Item()->State() != tdsDownloading);
}

void TVideoUIItem::ShowChoices()
{
    ShowSelectedFormat();
    ShowSelectedSubtitle();
    ShowSelectedEncoding();
    // The row's own state, whatever the window around it shows (it is disabled under
    // the progress window while a list is imported).
    if (FormatBtn->isEnabledTo(this))
        SubtitleBtn->setEnabled(FMainForm.EnableSubtitleList(ItemIndex()));
}

void TVideoUIItem::ShowSelectedFormat()
{
    const int i = FItem->SelectedFormatIndex;
    // An index outside the list, such as -1 for no choice, or an empty entry leaves the button's
    // text as it was. The two methods below treat their index the same way.
    if (i >= 0 && i < FItem->InterfaceFormats.size() && FItem->InterfaceFormats.at(i))
        FormatBtn->setText(FItem->InterfaceFormats.at(i)->Text());
}

void TVideoUIItem::ShowSelectedSubtitle()
{
    const int i = FItem->SelectedSubtitleIndex;
    if (i >= 0 && i < FItem->Subtitles.size())
        SubtitleBtn->setText(FItem->Subtitles.at(i).DisplayName);
}

void TVideoUIItem::ShowSelectedEncoding()
{
    const int i = FItem->SelectedEncodingIndex;
    if (i >= 0 && i < FItem->EncodingTemplates.size())
        EncodingBtn->setText(FItem->EncodingTemplates.at(i).Title);
}

void TVideoUIItem::DownloadBtnClick()
{
    // Only the click is passed on. Whether and when the download starts is up to the main form,
    // which then switches the row's state.
    FMainForm.RowDownloadClicked(this);
}

void TVideoUIItem::StopBtnClick()
{
    if (!TMessageBoxes::Confirm(this, QStringLiteral("Are you sure you want to stop this download?")))
        return;
    FMainForm.RowStop(this);
}

void TVideoUIItem::DeleteBtnClick()
{
    if (!TMessageBoxes::Confirm(this, QStringLiteral("Are you sure you want to delete this?")))
        return;
    // The index is asked for after the answer, so it is the row's place at that moment and not the
    // one it had when the question opened.
    FMainForm.DeleteVideoUIItem(ItemIndex());
}

void TVideoUIItem::FormatBtnClick()
{
    TFormatSelectionForm *dialog = FMainForm.FormatSelectionForm();
    if (!dialog)
        return;
    // The dialog is not modal and can outlive the row. The callback therefore holds a QPointer,
    // which becomes null when the row is deleted, and a late choice then does nothing.
    dialog->SetOnSelectedFormatChanged([row = QPointer<TVideoUIItem>(this)](int index) {
        if (row)
            row->SelectedFormatChanged(index);
    });
    // Filled after the callback was replaced, so a change reported from here on reaches this row
    // and not one that used the dialog before.
    dialog->PopulateList(FItem->InterfaceFormats, FItem->SelectedFormatIndex);
    // The main window is disabled until the dialog closes, so no other row can be clicked while
    // its choice is open.
    dialog->ShowOverMain();
}

void TVideoUIItem::SubtitleBtnClick()
{
    TSubtitleSelectionForm *dialog = FMainForm.SubtitleSelectionForm();
    if (!dialog)
        return;
    // Guarded by a QPointer in the same way as the format callback.
    dialog->SetOnSelectedSubtitleChanged([row = QPointer<TVideoUIItem>(this)](int index) {
        if (row)
            row->SelectedSubtitleChanged(index);
    });
    dialog->PopulateList(FItem->Subtitles, FItem->SelectedSubtitleIndex);
    dialog->ShowOverMain();
}

void TVideoUIItem::EncodingBtnClick()
{
    TEncodingSelectionForm *dialog = FMainForm.EncodingSelectionForm();
    if (!dialog)
        return;
    // The callback is set again on every click, as each row needs its own.
    dialog->SetOnSelectedTemplateChanged([row = QPointer<TVideoUIItem>(this)](int index) {
        if (row)
            row->SelectedTemplateChanged(index);
    });
    dialog->PopulateList(FItem->EncodingTemplates, FItem->SelectedEncodingIndex);
    dialog->ShowOverMain();
}

void TVideoUIItem::SelectedFormatChanged(int index)
{
    // The index is stored first, because ShowSelectedFormat reads it back from the item.
    FItem->SelectedFormatIndex = index;
    ShowSelectedFormat();
    FMainForm.UpdateSelectedFormat(ItemIndex(), index);
    // EnableSubtitleList is given only the row's index, so the main form has to know the new
    // format before it is asked. An audio format turns the button off here.
    SubtitleBtn->setEnabled(FMainForm.EnableSubtitleList(ItemIndex()));
    // The encoding templates depend on the format as well, so they are renewed after it has
    // changed.
    FMainForm.UpdateUIItemEncodingTemplates(ItemIndex());
}

void TVideoUIItem::SelectedSubtitleChanged(int index)
{
    FItem->SelectedSubtitleIndex = index;
    ShowSelectedSubtitle();
    // A subtitle choice affects neither the format nor the templates in this row, so there is
    // nothing more to refresh.
    FMainForm.UpdateSelectedSubtitle(ItemIndex(), index);
}

void TVideoUIItem::SelectedTemplateChanged(int index)
{
    // Unlike the other two handlers, this one does not write the index to the item itself. The
    // text is read from the item after the main form was told, so it shows the template the item
    // holds by then; swapping the two calls would show the earlier one.
    FMainForm.UpdateSelectedEncoding(ItemIndex(), index);
    ShowSelectedEncoding();
}
