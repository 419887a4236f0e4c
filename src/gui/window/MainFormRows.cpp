// The main window's list of rows: the model, view, delegate and controller wired to the
// core, and links dropped on the list.
#include "gui/window/MainForm.h"

#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/project/ProjectController.h"
#include "core/adding/VideoAdder.h"
#include "core/settings/SettingsManager.h"
#include "gui/rows/VideoListModel.h"
#include "gui/rows/VideoListView.h"
#include "gui/rows/VideoRowController.h"
#include "gui/rows/VideoRowDelegate.h"
#include "core/util/Methods.h"

#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

TTask<void> TMainForm::ChoicesAfterDetails(TVideoItemPtr item, std::function<void()> then)
{
    co_await FOps->Downloads->LearnDetails(item);
    // Asked again only once the details came (an Abort leaves the row as it was).
    if (item->Video() && !item->Video()->DetailsPending && then)
        then();
}

void TMainForm::CreateVideoList(QWidget *parent, QVBoxLayout *layout)
{
    FRowModel = new TVideoListModel(FCore->Rows, this);
    FRowModel->RowAdded = [this](TVideoRowState &row) { DecorateRow(row); };
    VideoList = new TVideoListView(parent);
    FRowDelegate = new TVideoRowDelegate(*FRowModel, FCore->ExeFolder() + QStringLiteral("/Data"), VideoList);
    VideoList->setItemDelegate(FRowDelegate);
    VideoList->setModel(FRowModel);
    VideoList->viewport()->installEventFilter(this);
    layout->addWidget(VideoList, 1);
    FRowController = new TVideoRowController(*FRowModel, *VideoList, *FOps->Downloads, *FOps->Project, this);
    FRowController->BeforeChoices = [this](const TVideoItemPtr &item, std::function<void()> then) {
        if (!item->Video() || !item->Video()->DetailsPending || !FCore->EnsureDetails)
            return true;
        StartJob(ChoicesAfterDetails(item, std::move(then)));
        return false;
    };
    FRowController->RetryDetails = [this](const TVideoItemPtr &item) { FOps->Adder->RetryDetails(item->Video()); };
    FRowController->OutputFolder = [this] {
        return FCore->SettingsManager ? FCore->SettingsManager->Settings().OutputFolderPath : QString();
    };
    connect(FRowDelegate, &TVideoRowDelegate::ButtonClicked, FRowController,
            [this](const QModelIndex &index, TVideoRowDelegate::TButton button) {
                FRowController->Button(index.row(), button);
            });
    connect(VideoList, &TVideoListView::LinkDropped, this, &TMainForm::LinkDropped);

    DropMenu = new QMenu(this);
    DropMenu->setObjectName(QStringLiteral("DropMenu"));
    DropMenu->addAction(tr("As Single Video"), this, [this] { DropChoice(true); });
    DropMenu->addAction(tr("As Playlist"), this, [this] { DropChoice(false); });
    DropMenu->addAction(tr("Subscribe"), this, [this] {
        if (IsValidLink(FDroppedUrl.trimmed()))
            SubscribeLink(FDroppedUrl);
    });
}

void TMainForm::DecorateRow(TVideoRowState &row)
{
    const TVideoItem &item = *row.Item();
    const TVideoInfoPtr &video = item.Video();
    const bool showImage = FCore->SettingsManager && FCore->SettingsManager->Settings().ShowImage;
    // The picture is read and decoded only when its row is painted.
    if (video && item.ImageData.isEmpty() && showImage && !video->ImagePath.isEmpty())
        row.PicturePath = video->ImagePath;
    // A row listed from its playlist gets its picture with its details.
    if (video && video->DetailsPending && showImage)
        row.PictureWanted = true;
}

void TMainForm::ScrollToItem(int itemIndex)
{
    if (itemIndex < 0 || itemIndex >= FCore->Rows.Count())
        return;
    // A row still waiting for its block enters now.
    if (itemIndex >= FRowModel->rowCount())
        FRowModel->FlushInserts();
    // The list stays where the user left it: a row that starts in a batch is shown by its
    // state, not by pulling the list to it.
}

void TMainForm::DragAndDropTick()
{
    ++FDropDelayCounter;
    if (FDropDelayCounter <= 4)
        return;
    DragAndDropDelayTimer->stop();
    FDropDelayCounter = 0;
    if (FDroppedUrl.isEmpty() || IsProgressWindowVisible() || !IsValidLink(FDroppedUrl.trimmed()))
        return;
    if (FDropAsSingleVideo) {
        FOps->Adder->AddLinkAsRow(FDroppedUrl);
        return;
    }
    FPlaylistLink = FDroppedUrl.trimmed();
    StartJob(FOps->Adder->AddDroppedLink(FDroppedUrl, FDropAsSingleVideo));
}

void TMainForm::LinkDropped(const QString &text, const QPoint &globalPos)
{
    FDroppedUrl = text;
    FDropDelayCounter = 0;
    FDropAsSingleVideo = true;
    DropMenu->popup(globalPos);
}

void TMainForm::DropChoice(bool asSingleVideo)
{
    FDropAsSingleVideo = asSingleVideo;
    DragAndDropDelayTimer->start();
}
