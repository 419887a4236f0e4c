#pragma once
#include "gui/rows/VideoRowDelegate.h"

#include "core/rows/VideoItem.h"

#include <QObject>

#include <functional>

class QMenu;
class TDownloadsController;
class TEncodingSelectionForm;
class TFormatSelectionForm;
class TProjectController;
class TSubtitleSelectionForm;
class TVideoItem;
class TVideoListModel;
class TVideoListView;

// What the row buttons, the row menu and the list's keys do: asks what needs asking and
// hands the command to the core's controllers. Rows know nothing of the window.
class TVideoRowController : public QObject
{
    Q_OBJECT
public:
    TVideoRowController(TVideoListModel &model, TVideoListView &view, TDownloadsController &downloads,
                        TProjectController &project, QObject *parent = nullptr);

    void SetChoiceDialogs(TFormatSelectionForm *format, TSubtitleSelectionForm *subtitle,
                          TEncodingSelectionForm *encoding);

    void Button(int row, TVideoRowDelegate::TButton button);
    void Download(int row);
    // Both ask first, as the row buttons always did.
    void Stop(int row);
    void Remove(int row);
    void ChooseFormat(int row);
    void ChooseSubtitle(int row);
    void ChooseEncoding(int row);
    // "Range and Audio" of the row.
    void ChooseMedia(int row);
    // The selected rows: removed after one question (running ones stay), or downloaded.
    void RemoveSelected();
    void DownloadSelected();
    // Every selected row that is running stops, after one question.
    void StopSelected();
    // The links of the selected rows, one a line.
    void CopySelectedLinks();
    // The folders of the selected rows' files (the output folder for rows not downloaded).
    void OpenSelectedFolders();
    // Enter on the list: the finished current row opens its file, else the selection downloads.
    void EnterPressed();

    // The rows a row command acts on: the selected rows in list order, or the row at
    // `row` alone when it is not among them. Commands hold items, not places, since rows
    // move and go while a question or a dialog is up.
    QList<TVideoItemPtr> RowsToActOn(int row) const;
    // Runs Act for each of those rows that is still in the list, with its place now.
    void ActOnRows(const QList<TVideoItemPtr> &items, const std::function<void(TVideoItem &item, int row)> &Act);

    // A finished row's file (empty when there is none on disk any more).
    QString FinishedFile(int row) const;
    // The finished row's file in the desktop's viewer or player; its folder.
    void OpenFile(int row);
    void ShowInFolder(int row);
    // The output folder of rows that have no file of their own.
    std::function<QString()> OutputFolder;
    // A row whose details could not be learned tries again (set by the window).
    std::function<void(const TVideoItemPtr &item)> RetryDetails;
    // The row menu at a point of the list's viewport.
    void ShowRowMenu(const QPoint &pos);
    QMenu *RowMenu() const { return FRowMenu; }
    // Called before a row's choices open (its formats may still be to learn).
    // False: the choices cannot be shown yet; Then shows them when they can.
    std::function<bool(const TVideoItemPtr &item, std::function<void()> Then)> BeforeChoices;

    // What the choice dialogs report for an item.
    void FormatChosen(TVideoItem &item, int index);
    void SubtitleChosen(TVideoItem &item, int index);
    void EncodingChosen(TVideoItem &item, int index);

private:
    QWidget *DialogParent() const;
    // The rows selected now, in list order.
    QList<TVideoItemPtr> SelectedItems() const;
    // The other rows take the choice made for one of them, where they offer it.
    void FormatChosenForAll(const QList<TVideoItemPtr> &items, const TVideoItem &chosenFor, int index);
    void SubtitleChosenForAll(const QList<TVideoItemPtr> &items, const TVideoItem &chosenFor, int index);
    void EncodingChosenForAll(const QList<TVideoItemPtr> &items, const TVideoItem &chosenFor, int index);
    TVideoListModel &FModel;
    TVideoListView &FView;
    TDownloadsController &FDownloads;
    TProjectController &FProject;
    TFormatSelectionForm *FFormatDialog = nullptr;
    TSubtitleSelectionForm *FSubtitleDialog = nullptr;
    TEncodingSelectionForm *FEncodingDialog = nullptr;
    QMenu *FRowMenu = nullptr;
};
