/*
 * Carries out what the user asks of the rows, through buttons, keys, double click or the row menu,
 * by checking the row's state, asking where needed and calling the downloads or project
 * controller. Row numbers go stale as soon as a question, dialog or menu is up, so the code mostly
 * holds on to items and looks up their row again just before acting. A choice dialog reports an
 * index back through a callback; the ForAll methods translate it into each chosen row's own list,
 * and FormatChosen, SubtitleChosen or EncodingChosen then store it and refresh the row.
 * RowsToActOn and ActOnRows are the shared base for work on several rows.
 */
#include "gui/rows/VideoRowController.h"

#include "gui/dialogs/EncodingSelectionForm.h"
#include "gui/dialogs/FormatSelectionForm.h"
#include "gui/window/MessageBoxes.h"
#include "gui/dialogs/SubtitleSelectionForm.h"
#include "core/video/SubtitleChoices.h"
#include "core/app/AppCore.h"
#include "core/batch/DownloadsController.h"
#include "core/project/ProjectController.h"
#include "gui/rows/VideoListModel.h"
#include "gui/rows/VideoListView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "gui/dialogs/MediaChoicesForm.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"
#include "core/adding/VideoAdder.h"
#include "core/download/CommandLine.h"
#include "gui/widgets/DesktopOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>

// The model, view and controllers are held by reference and must outlive this object.
TVideoRowController::TVideoRowController(TVideoListModel &model, TVideoListView &view,
                                         TDownloadsController &downloads, TProjectController &project,
                                         QObject *parent)
    : QObject(parent), FModel(model), FView(view), FDownloads(downloads), FProject(project)
{
    // One menu, owned by the view, serves every row: ShowRowMenu empties and refills it each time.
    FRowMenu = new QMenu(&view);
    FRowMenu->setObjectName(QStringLiteral("RowMenu"));
    connect(&view, &TVideoListView::DeleteRequested, this, &TVideoRowController::RemoveSelected);
    connect(&view, &TVideoListView::DownloadRequested, this, &TVideoRowController::EnterPressed);
    connect(&view, &QWidget::customContextMenuRequested, this, &TVideoRowController::ShowRowMenu);
    connect(&view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A double click on the row (not on one of its buttons) opens a finished row's file,
        // else the row's format choice.
        if (!index.isValid())
            return;
        if (!FinishedFile(index.row()).isEmpty())
            OpenFile(index.row());
        else
            ChooseFormat(index.row());
    });
}

// The dialogs are only borrowed. A null one makes its Choose method return without showing
// anything.
void TVideoRowController::SetChoiceDialogs(TFormatSelectionForm *format, TSubtitleSelectionForm *subtitle,
                                           TEncodingSelectionForm *encoding)
{
    FFormatDialog = format;
    FSubtitleDialog = subtitle;
    FEncodingDialog = encoding;
}

QWidget *TVideoRowController::DialogParent() const
{
    return FView.window();
}

void TVideoRowController::Button(int row, TVideoRowDelegate::TButton button)
{
    switch (button) {
    case TVideoRowDelegate::FormatButton:
        ChooseFormat(row);
        break;
    case TVideoRowDelegate::SubtitleButton:
        ChooseSubtitle(row);
        break;
    case TVideoRowDelegate::EncodingButton:
        ChooseEncoding(row);
        break;
    case TVideoRowDelegate::DownloadButton:
        Download(row);
        break;
    case TVideoRowDelegate::StopButton:
        Stop(row);
        break;
    case TVideoRowDelegate::DeleteButton:
        Remove(row);
        break;
    case TVideoRowDelegate::PauseButton:
        // PauseRows takes a list, so the single row goes in as a list of one; a row without an
        // item is skipped.
        if (const TVideoItemPtr item = FModel.ItemPtrAt(row))
            FDownloads.PauseRows({item});
        break;
    case TVideoRowDelegate::NoButton:
        break;
    }
}

void TVideoRowController::Download(int row)
{
    const TVideoItemPtr item = FModel.ItemPtrAt(row);
    if (!item)
        return;
    // A row that knows nothing to download yet learns its details first.
    if (TVideoAdder::DetailsFailedFor(item->Video()) && RetryDetails) {
        RetryDetails(item);
        return;
    }
    FDownloads.DownloadItem(row);
}

void TVideoRowController::Stop(int row)
{
    // The pointer serves as a key to find the row again after the question. If row 4 was asked
    // about and row 1 vanished meanwhile, RowOf gives 3 and that row is stopped; a negative result
    // means there is nothing left to stop.
    TVideoItem *item = FModel.ItemAt(row);
    if (!item || !TMessageBoxes::Confirm(DialogParent(), tr("Are you sure you want to stop this download?")))
        return;
    // The row may have gone while the question was up.
    const int now = FModel.RowOf(item);
    if (now >= 0)
        FDownloads.StopItem(now);
}

void TVideoRowController::Remove(int row)
{
    TVideoItem *item = FModel.ItemAt(row);
    if (!item || !TMessageBoxes::Confirm(DialogParent(), tr("Are you sure you want to delete this?")))
        return;
    // Looked up again for the same reason as in Stop: the number passed in dates from before the
    // question.
    if (const int now = FModel.RowOf(item); now >= 0)
        FDownloads.DeleteVideoUIItem(now);
}

void TVideoRowController::RemoveSelected()
{
    // Items are collected before the question, so the count shown is of rows that can really be
    // removed: three selected rows with one locked ask about 2 videos. Holding shared pointers
    // keeps the items alive while the question is up.
    QList<TVideoItemPtr> items;
    for (int row : FView.SelectedRows()) {
        // A running row keeps its remove button off; so does the key.
        const TVideoRowState *state = FModel.StateAt(row);
        if (state && state->ChoicesEnabled)
            items.append(state->Item());
    }
    if (items.isEmpty())
        return;
    const QString question = items.size() == 1
                                 ? tr("Are you sure you want to delete this?")
                                 : tr("Are you sure you want to delete these %1 videos?").arg(items.size());
    if (!TMessageBoxes::Confirm(DialogParent(), question))
        return;
    // From the last row up, so the rows still to go keep their places.
    std::reverse(items.begin(), items.end());
    // Going through rows 7, 5, 2 in that order leaves the lower numbers untouched, yet each row is
    // still looked up, since the list may have changed during the question.
    for (const TVideoItemPtr &item : std::as_const(items))
        if (const int now = FModel.RowOf(item.get()); now >= 0)
            FDownloads.DeleteVideoUIItem(now);
}

void TVideoRowController::DownloadSelected()
{
    // The rows are picked in full before the first download starts, because starting one may
    // change the looks or places of others. Only rows with the Normal look are taken, so running
    // and queued ones are not started twice.
    QList<TVideoItemPtr> items;
    for (int row : FView.SelectedRows())
        if (const TVideoRowState *state = FModel.StateAt(row); state && state->Look == TRowLook::Normal)
            items.append(state->Item());
    for (const TVideoItemPtr &item : std::as_const(items))
        if (const int now = FModel.RowOf(item.get()); now >= 0)
            FDownloads.DownloadItem(now);
}

QList<TVideoItemPtr> TVideoRowController::SelectedItems() const
{
    QList<TVideoItemPtr> items;
    for (int row : FView.SelectedRows())
        if (const TVideoItemPtr item = FModel.ItemPtrAt(row))
            items.append(item);
    return items;
}

// Rebuilds the menu for the row at the given viewport point and shows it. Entries are enabled from
// the state at this moment, while their handlers look up rows and selection again when clicked.
void TVideoRowController::ShowRowMenu(const QPoint &pos)
{
    const QModelIndex index = FView.indexAt(pos);
    if (!index.isValid())
        return;
    // A click on a selected row keeps the whole selection, so the menu can act on all of it; a
    // click on another row selects that one alone.
    if (!FView.selectionModel()->isSelected(index))
        FView.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection settled above.
    FView.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    const TVideoRowState *state = FModel.StateAt(index.row());
    if (!state)
        return;
    const TVideoItemPtr item = state->Item();
    const int selected = int(FView.SelectedRows().size());
    // Clearing also deletes the old actions, and with them the item pointers their handlers held.
    FRowMenu->clear();
    // The handlers capture the item, not the row number, and ask for its place when they run. The
    // state pointer is used only while the menu is being built and is not captured.
    auto rowOf = [this, item] { return FModel.RowOf(item.get()); };
    QAction *a = FRowMenu->addAction(selected > 1 ? tr("&Download Selected") : tr("&Download"),
                                     this, &TVideoRowController::DownloadSelected);
    // With several rows selected the entry stays enabled whatever the clicked row's look, since
    // DownloadSelected picks out the fitting rows itself. Stop and Remove below work the same way.
    a->setEnabled(state->Look == TRowLook::Normal || selected > 1);
    a = FRowMenu->addAction(selected > 1 ? tr("&Stop Selected") : tr("&Stop"), this,
                            &TVideoRowController::StopSelected);
    a->setEnabled(state->Look == TRowLook::Downloading || selected > 1);
    // Pause, Resume, Stop and discard and Retry take every selected row they fit.
    const QList<TVideoItemPtr> rows = SelectedItems();
    // True if at least one selected row passes the test, so one fitting row among ten is enough to
    // enable the entry; an empty selection gives false.
    auto any = [&rows](auto test) { return std::any_of(rows.cbegin(), rows.cend(), test); };
    a = FRowMenu->addAction(tr("&Pause"), this, [this] { FDownloads.PauseRows(SelectedItems()); });
    // A running row, or one that waits its turn.
    a->setEnabled(any([this](const TVideoItemPtr &r) {
        // The state can be null, so it is tested before its look is read. A queued row that is
        // already paused does not count, as there is nothing more to pause.
        const TVideoRowState *s = FModel.StateOf(r.get());
        return r->State() == tdsDownloading || (s && s->Look == TRowLook::Queued && !r->IsPaused());
    }));
    a = FRowMenu->addAction(tr("&Resume"), this, [this] { FDownloads.ResumeRows(SelectedItems()); });
    a->setEnabled(any([](const TVideoItemPtr &r) { return r->IsPaused(); }));
    a = FRowMenu->addAction(tr("Re&try"), this, [this] { FDownloads.RetryRows(SelectedItems()); });
    // A failed row that is downloading again is left out, as its new attempt is already under way.
    a->setEnabled(any([](const TVideoItemPtr &r) { return r->IsFailed() && r->State() != tdsDownloading; }));
    a = FRowMenu->addAction(tr("Stop and &discard"), this, [this] {
        // The list is taken before the question and used after it, so the answer applies to the
        // rows that were counted, even if the selection changes meanwhile.
        const QList<TVideoItemPtr> chosen = SelectedItems();
        const QString question = chosen.size() == 1
                                     ? tr("Stop this download and throw away what it fetched so far?")
                                     : tr("Stop these %1 downloads and throw away what they fetched so far?")
                                           .arg(chosen.size());
        if (TMessageBoxes::Confirm(DialogParent(), question))
            FDownloads.DiscardRows(chosen);
    });
    // There must be something to throw away: a row not done that is running, paused or failed, or
    // one that has a part folder on record.
    a->setEnabled(any([](const TVideoItemPtr &r) { return !r->IsDone() && (r->State() == tdsDownloading || r->IsPaused()
                                                                            || r->IsFailed() || !r->PartFolder().isEmpty()); }));
    // These entries concern the clicked row only, not the selection, and appear only if its file
    // is still on disk.
    const bool finished = !FinishedFile(index.row()).isEmpty();
    if (finished) {
        FRowMenu->addSeparator();
        a = FRowMenu->addAction(tr("&Open file"), this, [this, rowOf] { OpenFile(rowOf()); });
        a->setObjectName(QStringLiteral("OpenFileAction"));
        a = FRowMenu->addAction(tr("Show in &folder"), this, [this, rowOf] { ShowInFolder(rowOf()); });
        a->setObjectName(QStringLiteral("ShowInFolderAction"));
        a = FRowMenu->addAction(tr("&Play"), this, [this, rowOf] { OpenFile(rowOf()); });
        a->setObjectName(QStringLiteral("PlayAction"));
    }
    // Unlike the entry above, which hands the selected rows to RetryRows, this one calls
    // RetryDetails for the clicked row alone.
    if (TVideoAdder::DetailsFailedFor(item->Video()) && RetryDetails) {
        FRowMenu->addSeparator();
        a = FRowMenu->addAction(tr("Re&try"), this, [this, item] { RetryDetails(item); });
        a->setObjectName(QStringLiteral("RetryDetailsAction"));
    }
    FRowMenu->addSeparator();
    // The choice entries name the clicked row, yet the choice goes to the whole selection when
    // that row is part of it; RowsToActOn settles this.
    a = FRowMenu->addAction(tr("&Format..."), this, [this, rowOf] { ChooseFormat(rowOf()); });
    a->setEnabled(state->ChoicesEnabled);
    a = FRowMenu->addAction(tr("S&ubtitle..."), this, [this, rowOf] { ChooseSubtitle(rowOf()); });
    a->setEnabled(state->SubtitleEnabled);
    a = FRowMenu->addAction(tr("&Conversion..."), this, [this, rowOf] { ChooseEncoding(rowOf()); });
    a->setEnabled(state->ChoicesEnabled);
    a = FRowMenu->addAction(tr("Range and &Audio..."), this, [this, rowOf] { ChooseMedia(rowOf()); });
    a->setEnabled(state->ChoicesEnabled);
    FRowMenu->addSeparator();
    FRowMenu->addAction(selected > 1 ? tr("Copy &Links") : tr("Copy &Link"), this,
                        &TVideoRowController::CopySelectedLinks);
    FRowMenu->addAction(tr("Open Fol&der"), this, &TVideoRowController::OpenSelectedFolders);
    FRowMenu->addSeparator();
    a = FRowMenu->addAction(selected > 1 ? tr("&Remove Selected") : tr("&Remove"), this,
                            &TVideoRowController::RemoveSelected);
    a->setEnabled(state->ChoicesEnabled || selected > 1);
    // popup returns at once and the handlers run later, which is why they capture by value and
    // none may refer to this method's locals.
    FRowMenu->popup(FView.viewport()->mapToGlobal(pos));
}

// Shows the format dialog for the row, or puts it off while BeforeChoices says the choices are not
// ready. In that case the callback handed over calls this method again later, with the row's
// number at that time.
void TVideoRowController::ChooseFormat(int row)
{
    const TVideoItemPtr item = FModel.ItemPtrAt(row);
    // The waiting callback holds only a weak pointer, so it does not keep a removed row's item
    // alive; if the item is gone or no longer in the core's rows, nothing opens.
    if (item && BeforeChoices && !BeforeChoices(item, [this, weak = std::weak_ptr<TVideoItem>(item)] {
            if (const TVideoItemPtr again = weak.lock())
                if (const int at = FDownloads.Core().Rows.IndexOf(again); at >= 0)
                    ChooseFormat(at);
        }))
        return;
    // Read only after BeforeChoices has run, so that the checks see the row as it is now.
    const TVideoRowState *state = FModel.StateAt(row);
    if (!item || !FFormatDialog || !state || !state->ChoicesEnabled)
        return;
    // The dialog is shared by all rows, so its callback is replaced at every opening. The rows to
    // change are fixed here: selecting others while the dialog is up does not alter which ones
    // take the choice.
    FFormatDialog->SetOnSelectedFormatChanged([this, weak = std::weak_ptr<TVideoItem>(item), all = RowsToActOn(row)](int index) {
        if (const TVideoItemPtr chosen = weak.lock())
            FormatChosenForAll(all, *chosen, index);
    });
    FFormatDialog->PopulateList(item->InterfaceFormats, item->SelectedFormatIndex);
    FFormatDialog->ShowOverMain();
}

// Opens as ChooseFormat does, but is gated by SubtitleEnabled, which FormatChosen switches off for
// formats that allow no subtitles.
void TVideoRowController::ChooseSubtitle(int row)
{
    const TVideoItemPtr item = FModel.ItemPtrAt(row);
    if (item && BeforeChoices && !BeforeChoices(item, [this, weak = std::weak_ptr<TVideoItem>(item)] {
            if (const TVideoItemPtr again = weak.lock())
                if (const int at = FDownloads.Core().Rows.IndexOf(again); at >= 0)
                    ChooseSubtitle(at);
        }))
        return;
    const TVideoRowState *state = FModel.StateAt(row);
    if (!item || !FSubtitleDialog || !state || !state->SubtitleEnabled)
        return;
    FSubtitleDialog->SetOnSelectedSubtitleChanged([this, weak = std::weak_ptr<TVideoItem>(item), all = RowsToActOn(row)](int index) {
        const TVideoItemPtr chosen = weak.lock();
        if (!chosen)
            return;
        // A machine translation picked from the full list joins the row's own list.
        const TVideoInfoPtr video = chosen->Video();
        // The dialog numbers the row's own subtitles first and the translations after them. With 3
        // own subtitles, index 5 is translation 5 - 3 = 2, while index 1 is used as it stands.
        const int main = static_cast<int>(chosen->Subtitles.size());
        if (video && index >= main && index - main < video->TranslatedCaptions.size()) {
            const QString code = video->TranslatedCaptions.at(index - main).Code;
            index = SubtitleChoices::AdoptTranslation(video->Subtitles, video->TranslatedCaptions, code);
            // The returned index counts in the video's list, so the row's copy must be renewed
            // before the index is used on it. A negative index means there is no entry to choose,
            // and the row keeps its selection.
            chosen->Subtitles = video->Subtitles;
            if (index < 0)
                return;
        }
        SubtitleChosenForAll(all, *chosen, index);
    });
    const TSubtitleList none;
    FSubtitleDialog->PopulateList(item->Subtitles, item->SelectedSubtitleIndex,
                                  item->Video() ? item->Video()->TranslatedCaptions : none,
                                  item->Video() ? item->Video()->SubtitleNote : QString());
    FSubtitleDialog->ShowOverMain();
}

// Follows the same path as ChooseFormat: wait for the choices if need be, check the state, fix the
// rows, then fill and show the dialog.
void TVideoRowController::ChooseEncoding(int row)
{
    const TVideoItemPtr item = FModel.ItemPtrAt(row);
    if (item && BeforeChoices && !BeforeChoices(item, [this, weak = std::weak_ptr<TVideoItem>(item)] {
            if (const TVideoItemPtr again = weak.lock())
                if (const int at = FDownloads.Core().Rows.IndexOf(again); at >= 0)
                    ChooseEncoding(at);
        }))
        return;
    const TVideoRowState *state = FModel.StateAt(row);
    if (!item || !FEncodingDialog || !state || !state->ChoicesEnabled)
        return;
    FEncodingDialog->SetOnSelectedTemplateChanged([this, weak = std::weak_ptr<TVideoItem>(item), all = RowsToActOn(row)](int index) {
        if (const TVideoItemPtr chosen = weak.lock())
            EncodingChosenForAll(all, *chosen, index);
    });
    FEncodingDialog->PopulateList(item->EncodingTemplates, item->SelectedEncodingIndex);
    FEncodingDialog->ShowOverMain();
}

// Stores a format for one row. The index counts in this item's own InterfaceFormats and is not
// checked here; FormatChosenForAll finds the fitting one for each row.
void TVideoRowController::FormatChosen(TVideoItem &item, int index)
{
    TVideoRowState *state = FModel.StateOf(&item);
    const int row = FModel.RowOf(&item);
    if (!state || row < 0)
        return;
    item.SelectedFormatIndex = index;
    FDownloads.UpdateSelectedFormat(row, index);
    // An audio format carries no subtitles; the conversions follow the format.
    state->SubtitleEnabled = state->ChoicesEnabled && state->SubtitleAllowed();
    // Comes after the new format is stored, because the conversions on offer depend on it.
    FProject.UpdateUIItemEncodingTemplates(row);
    FModel.MarkDirty(&item);
    FModel.FlushChanges();
}

// The index counts in the item's own Subtitles. An item no longer in the list is left untouched.
void TVideoRowController::SubtitleChosen(TVideoItem &item, int index)
{
    const int row = FModel.RowOf(&item);
    if (row < 0)
        return;
    item.SelectedSubtitleIndex = index;
    FDownloads.UpdateSelectedSubtitle(row, index);
    FModel.MarkDirty(&item);
    FModel.FlushChanges();
}

// This dialog is modal and built for one use, so the method waits for the answer itself instead of
// setting a callback.
void TVideoRowController::ChooseMedia(int row)
{
    // The shared pointer keeps the item alive while the dialog runs its own event loop, in which
    // the row may be removed.
    const TVideoItemPtr item = FModel.ItemPtrAt(row);
    if (!item || !item->Video())
        return;
    TMediaChoicesForm form(&FView);
    const TAppCore &core = FDownloads.Core();
    const TSettings settings = core.SettingsManager ? core.SettingsManager->Settings() : TSettings();
    form.ShowChoices(*item->Video(), core.KnownLangCodes, {settings.PreferedSubLang});
    // The video is tested a second time, since it may have been dropped from the item while the
    // dialog was open.
    if (form.exec() != QDialog::Accepted || !item->Video())
        return;
    // Every selected row takes the range and audio chosen; rows may have moved or gone
    // while the dialog was up.
    const auto choices = form.Choices();
    ActOnRows(RowsToActOn(row), [this, &choices](TVideoItem &each, int now) {
        const TVideoRowState *state = FModel.StateAt(now);
        // Skipped are rows without a video, rows whose choices are locked and rows that already
        // have these very choices, so no needless change is reported.
        if (!each.Video() || (state && !state->ChoicesEnabled) || each.Video()->Media == choices)
            return;
        each.Video()->Media = choices;
        FDownloads.ChoiceChanged(now);
        FModel.MarkDirty(&each);
    });
    // One flush after the loop covers all the rows marked dirty in it.
    FModel.FlushChanges();
}

// Stores a conversion for one row; the index counts in that item's own EncodingTemplates.
void TVideoRowController::EncodingChosen(TVideoItem &item, int index)
{
    const int row = FModel.RowOf(&item);
    if (row < 0)
        return;
    FDownloads.UpdateSelectedEncoding(row, index);
    FModel.MarkDirty(&item);
    FModel.FlushChanges();
}

// ---------------------------------------------------------------- many rows at once

QList<TVideoItemPtr> TVideoRowController::RowsToActOn(int row) const
{
    // Items are returned rather than row numbers, so callers can keep the list across a question
    // or a dialog.
    QList<TVideoItemPtr> items;
    const QList<int> selected = FView.SelectedRows();
    // With rows 1, 3 and 5 selected, row 3 gives all three, row 7 gives only itself, and -1 stands
    // for the selection whatever it is.
    if (row < 0 || selected.contains(row)) {
        for (int r : selected)
            if (TVideoItemPtr item = FModel.ItemPtrAt(r))
                items.append(std::move(item));
    } else if (TVideoItemPtr item = FModel.ItemPtrAt(row)) {
        items.append(std::move(item));
    }
    return items;
}

// Calls Act for each item still in the list. The row is looked up right before each call, so Act
// may move or remove rows without spoiling the ones after it; null pointers and items that are
// gone are passed over.
void TVideoRowController::ActOnRows(const QList<TVideoItemPtr> &items,
                                    const std::function<void(TVideoItem &item, int row)> &Act)
{
    for (const TVideoItemPtr &item : items)
        if (const int now = item ? FModel.RowOf(item.get()) : -1; now >= 0)
            Act(*item, now);
}

// Gives the format picked for one row to all the rows in the list. The index means something only
// in chosenFor's list, so it is turned into a text first and searched for in every other row.
void TVideoRowController::FormatChosenForAll(const QList<TVideoItemPtr> &items, const TVideoItem &chosenFor, int index)
{
    if (index < 0 || index >= chosenFor.InterfaceFormats.size())
        return;
    // Rows offer their own lists: the same format is the one of the same name.
    const QString wanted = chosenFor.InterfaceFormats.at(index)->Text();
    // If the row chosen for is not among the given rows, the choice goes to it alone. Should it
    // have left the list, ActOnRows passes over the null pointer.
    const TVideoItemPtr self = FModel.ItemPtrAt(FModel.RowOf(&chosenFor));
    ActOnRows(items.contains(self) ? items : QList<TVideoItemPtr>{self}, [this, &wanted](TVideoItem &item, int row) {
        const TVideoRowState *state = FModel.StateAt(row);
        if (state && !state->ChoicesEnabled)
            return;
        // The same text may stand at index 2 in one row and at 0 in another. The first match wins,
        // and a row without one keeps its format.
        for (int i = 0; i < item.InterfaceFormats.size(); ++i)
            if (item.InterfaceFormats.at(i)->Text() == wanted) {
                FormatChosen(item, i);
                return;
            }
    });
}

// Works as FormatChosenForAll does, but only the rows' own Subtitles are searched. A translation
// must therefore have been added to the chosen row's list beforehand, as ChooseSubtitle does.
void TVideoRowController::SubtitleChosenForAll(const QList<TVideoItemPtr> &items, const TVideoItem &chosenFor,
                                               int index)
{
    if (index < 0 || index >= chosenFor.Subtitles.size())
        return;
    // A copy, so it stays valid while the rows' lists change during the loop.
    const TSubtitleItem wanted = chosenFor.Subtitles.at(index);
    const TVideoItemPtr self = FModel.ItemPtrAt(FModel.RowOf(&chosenFor));
    ActOnRows(items.contains(self) ? items : QList<TVideoItemPtr>{self}, [this, &wanted](TVideoItem &item, int row) {
        const TVideoRowState *state = FModel.StateAt(row);
        if (state && !state->SubtitleEnabled)
            return;
        // Both the code and the Automatic flag must agree: an automatic subtitle is not swapped
        // for another kind in the same language. Rows lacking a match keep what they had.
        for (int i = 0; i < item.Subtitles.size(); ++i)
            if (item.Subtitles.at(i).Code == wanted.Code && item.Subtitles.at(i).Automatic == wanted.Automatic) {
                SubtitleChosen(item, i);
                return;
            }
    });
}

// The row's templates depend on its format, so the same conversion can stand at different places,
// or be absent, in other rows.
void TVideoRowController::EncodingChosenForAll(const QList<TVideoItemPtr> &items, const TVideoItem &chosenFor,
                                               int index)
{
    if (index < 0 || index >= chosenFor.EncodingTemplates.size())
        return;
    const TEncodingTemplate wanted = chosenFor.EncodingTemplates.at(index);
    const TVideoItemPtr self = FModel.ItemPtrAt(FModel.RowOf(&chosenFor));
    ActOnRows(items.contains(self) ? items : QList<TVideoItemPtr>{self}, [this, &wanted](TVideoItem &item, int row) {
        const TVideoRowState *state = FModel.StateAt(row);
        if (state && !state->ChoicesEnabled)
            return;
        // Id alone does not decide; the title has to match as well.
        for (int i = 0; i < item.EncodingTemplates.size(); ++i)
            if (item.EncodingTemplates.at(i).Id == wanted.Id && item.EncodingTemplates.at(i).Title == wanted.Title) {
                EncodingChosen(item, i);
                return;
            }
    });
}

// Stops the selected rows that are not in the Normal look, after a single question that counts
// only those. Rows that leave the list while it is up are passed over by ActOnRows.
void TVideoRowController::StopSelected()
{
    QList<TVideoItemPtr> running;
    for (const TVideoItemPtr &item : RowsToActOn(-1))
        if (const TVideoRowState *state = FModel.StateOf(item.get()); state && state->Look != TRowLook::Normal)
            running.append(item);
    if (running.isEmpty())
        return;
    const QString question = running.size() == 1
                                 ? tr("Are you sure you want to stop this download?")
                                 : tr("Are you sure you want to stop these %1 downloads?").arg(running.size());
    if (!TMessageBoxes::Confirm(DialogParent(), question))
        return;
    ActOnRows(running, [this](TVideoItem &, int row) { FDownloads.StopItem(row); });
}

void TVideoRowController::CopySelectedLinks()
{
    QStringList links;
    for (const TVideoItemPtr &item : RowsToActOn(-1))
        if (item->Video() && !item->Video()->Url.isEmpty())
            links.append(item->Video()->Url);
    // Links go out one per line in list order. If no row has one, the clipboard keeps what it
    // held.
    if (!links.isEmpty())
        QGuiApplication::clipboard()->setText(links.join(QLatin1Char('\n')));
}

// Returns the path of the row's finished file, or an empty string. The disk is checked on every
// call, so a done row whose file was moved or deleted counts as having none, and a double click
// then offers the format choice instead.
QString TVideoRowController::FinishedFile(int row) const
{
    const TVideoItem *item = FModel.ItemAt(row);
    if (!item || !item->IsDone() || !item->CommandLine())
        return QString();
    const QString path = item->CommandLine()->FinalOutputFilePath();
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// The file is looked for afresh at the click, since it may have vanished after the menu was built.
void TVideoRowController::OpenFile(int row)
{
    const QString path = FinishedFile(row);
    if (!path.isEmpty())
        TDesktopOpener::Open(QUrl::fromLocalFile(path));
}

void TVideoRowController::ShowInFolder(int row)
{
    const QString path = FinishedFile(row);
    if (!path.isEmpty())
        TDesktopOpener::ShowInFolder(path);
}

void TVideoRowController::OpenSelectedFolders()
{
    // Remembers the folders already opened, so five rows saved in two folders open two windows,
    // not five.
    QSet<QString> opened;
    for (const TVideoItemPtr &item : RowsToActOn(-1)) {
        const int row = FModel.RowOf(item.get());
        const QString file = FinishedFile(row);
        // A finished row gives the folder its file lies in; another falls back to OutputFolder if
        // that callback is set. Folders that do not exist are skipped.
        const QString folder = !file.isEmpty() ? QFileInfo(file).absolutePath() : (OutputFolder ? OutputFolder() : QString());
        if (folder.isEmpty() || opened.contains(folder) || !QFileInfo(folder).isDir())
            continue;
        opened.insert(folder);
        TDesktopOpener::Open(QUrl::fromLocalFile(folder));
    }
}

// Opens a file only if the current row stands alone: with row 4 current and selected, or nothing
// selected, its finished file opens. With rows 4 and 5 selected, Enter means download, even if
// both are finished.
void TVideoRowController::EnterPressed()
{
    const QModelIndex current = FView.currentIndex();
    const QList<int> selected = FView.SelectedRows();
    // One finished row: Enter opens it, as a double click does.
    if (current.isValid() && (selected.isEmpty() || selected == QList<int>{current.row()})
        && !FinishedFile(current.row()).isEmpty()) {
        OpenFile(current.row());
        return;
    }
    DownloadSelected();
}
