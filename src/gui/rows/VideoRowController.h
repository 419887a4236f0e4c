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
    TVideoListModel &FModel;
    TVideoListView &FView;
    TDownloadsController &FDownloads;
    TProjectController &FProject;
    TFormatSelectionForm *FFormatDialog = nullptr;
    TSubtitleSelectionForm *FSubtitleDialog = nullptr;
    TEncodingSelectionForm *FEncodingDialog = nullptr;
    QMenu *FRowMenu = nullptr;
};
