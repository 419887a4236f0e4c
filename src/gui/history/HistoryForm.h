#pragma once
#include "gui/widgets/SubWindow.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TAppCore;
class THistoryListModel;

// The download history: searched, sorted, files opened, entries added back to the list
// or forgotten, and the engine's archive format read and written.
class THistoryForm : public TSubWindow
{
    Q_OBJECT
public:
    explicit THistoryForm(TAppCore &core);
    ~THistoryForm() override;

    // Adds links to the video list (set by the main window).
    std::function<void(const QStringList &)> AddLinks;
    // The history changed (entries forgotten or imported).
    std::function<void()> HistoryChanged;

    // Reads the history again with the current search text.
    void Reload();
    QTableView *List() const { return FList; }
    QLineEdit *SearchEdit() const { return FSearch; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Source rows of the selection, in the order shown.
    QList<int> SelectedRows() const;
    void OpenFileClick();
    void OpenFolderClick();
    void AddToListClick();
    void ForgetClick();
    void ImportClick();
    void ExportClick();
    void UpdateButtons();

    TAppCore &FCore;
    THistoryListModel *FModel = nullptr;
    QSortFilterProxyModel *FProxy = nullptr;
    QTableView *FList = nullptr;
    QLineEdit *FSearch = nullptr;
    QPushButton *FOpenFileBtn = nullptr;
    QPushButton *FOpenFolderBtn = nullptr;
    QPushButton *FAddBtn = nullptr;
    QPushButton *FForgetBtn = nullptr;
};
