/*
 * Shows the download history as a sortable table with search, file and folder opening, and import
 * and export of an archive. Reload asks FCore.History for the entries that match the search text
 * and replaces the model's copy of them; the proxy only sorts. The selection is in proxy rows, so
 * SelectedRows maps it to model rows before an action reads an entry. Forgetting and importing
 * change the store first, then call Reload and HistoryChanged. FCore.History may be null: the list
 * is then empty and these actions return at once.
 */
#include "gui/history/HistoryForm.h"

#include "gui/window/MessageBoxes.h"
#include "gui/widgets/RecordTable.h"
#include "core/app/AppCore.h"
#include "core/history/HistoryStore.h"
#include "core/util/Methods.h"

#include <QAbstractTableModel>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QLocale>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The values are the column numbers, and hcCount is their number, so a new column goes before it.
// It also needs a name at the same place in headerData and a case in data().
enum TColumn { hcDate, hcTitle, hcLink, hcFile, hcFormat, hcSize, hcCount };
}

// The entries of the history as a table; sorting goes by the raw value (time, bytes).
class THistoryListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset makes the proxy and the view drop their indexes and the selection, so row numbers
    // taken before it must not be used after it.
    void SetEntries(QList<THistoryEntry> entries)
    {
        beginResetModel();
        FEntries = std::move(entries);
        endResetModel();
    }
    // Takes a model row, not a shown one. The reference points into FEntries and holds only until
    // the next SetEntries.
    const THistoryEntry &Entry(int row) const { return FEntries.at(row); }

    // A flat table has no children, so a valid parent has to report none.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(FEntries.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : hcCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= FEntries.size())
            return {};
        const THistoryEntry &e = FEntries.at(index.row());
        // This is the proxy's sort role. As text, a size starting with "10" would sort before one
        // starting with "9"; the raw number avoids that. Columns without a raw value fall through
        // and sort by their shown text.
        if (role == Qt::UserRole) {
            switch (index.column()) {
            case hcDate: return e.Time;
            case hcSize: return e.Size;
            default: break;
            }
        }
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::UserRole)
            return {};
        switch (index.column()) {
        case hcDate: return QLocale().toString(e.Time.toLocalTime(), QLocale::ShortFormat);
        // An entry without a title shows its archive line, and is sorted by it, so the row can
        // still be told apart.
        case hcTitle: return DisplayText(e.Title.isEmpty() ? e.ArchiveLine() : e.Title);
        case hcLink: return DisplayText(e.Link);
        case hcFile: return DisplayText(e.FilePath);
        case hcFormat: return DisplayText(e.Format);
        // A size of zero or less leaves the cell empty but still sorts by its number, below every
        // positive size.
        case hcSize: return e.Size > 0 ? QLocale().formattedDataSize(e.Size) : QString();
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // The names follow the order of TColumn. The macro only marks them for translation; the
        // lookup happens at each call below and must use the same context, or the English text is
        // shown.
        static const char *names[hcCount] = {QT_TRANSLATE_NOOP("THistoryForm", "Date"), QT_TRANSLATE_NOOP("THistoryForm", "Title"), QT_TRANSLATE_NOOP("THistoryForm", "Link"), QT_TRANSLATE_NOOP("THistoryForm", "File"), QT_TRANSLATE_NOOP("THistoryForm", "Format"), QT_TRANSLATE_NOOP("THistoryForm", "Size")};
        return section >= 0 && section < hcCount ? QCoreApplication::translate("THistoryForm", names[section]) : QString();
    }

private:
    QList<THistoryEntry> FEntries;
};

THistoryForm::THistoryForm(TAppCore &core)
    : TSubWindow(Qt::Window), FCore(core)
{
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(tr("History"));
    // The list stays usable while the history is open.
    SetEnablesMainOnClose(false);

    FSearch = new QLineEdit(this);
    FSearch->setObjectName(QStringLiteral("HistorySearch"));
    FSearch->setPlaceholderText(tr("Search titles, links and files"));
    FSearch->setClearButtonEnabled(true);

    FModel = new THistoryListModel(this);
    FProxy = new QSortFilterProxyModel(this);
    FProxy->setSourceModel(FModel);
    FProxy->setSortRole(Qt::UserRole);
    FList = RecordTable::Create(this, QStringLiteral("HistoryList"), FProxy, QAbstractItemView::ExtendedSelection);
    FList->setSortingEnabled(true);
    // Newest first at the start. The proxy keeps the order in force, this one or a header the user
    // clicked, when Reload replaces the rows.
    FList->sortByColumn(hcDate, Qt::DescendingOrder);
    // Dates and sizes are never cut; the title takes the room the others leave.
    RecordTable::FitColumn(FList, hcDate, RecordTable::DateSamples());
    // The sample gives three digits before the decimal mark: 999,900,000 bytes print as 953.58 MiB
    // in an English locale.
    RecordTable::FitColumn(FList, hcSize, {QLocale().formattedDataSize(999'900'000)});
    RecordTable::FitColumn(FList, hcFormat, {QStringLiteral("1080p MP4 60fps")});
    FList->setColumnWidth(hcLink, 190);
    FList->setColumnWidth(hcFile, 210);
    RecordTable::StretchColumn(FList, hcTitle);

    FOpenFileBtn = RecordTable::Button(this, QStringLiteral("OpenFileBtn"), tr("Open File"));
    FOpenFolderBtn = RecordTable::Button(this, QStringLiteral("OpenFolderBtn"), tr("Open Folder"));
    FAddBtn = RecordTable::Button(this, QStringLiteral("AddToListBtn"), tr("Add to List"));
    FForgetBtn = RecordTable::Button(this, QStringLiteral("ForgetBtn"), tr("Forget"));
    QPushButton *importBtn =
        RecordTable::Button(this, QStringLiteral("ImportArchiveBtn"), tr("Import..."),
                            tr("Read a download archive of the engine (one \"extractor id\" per line)"));
    QPushButton *exportBtn = RecordTable::Button(this, QStringLiteral("ExportArchiveBtn"), tr("Export..."),
                                                 tr("Write the history as a download archive of the engine"));
    QPushButton *closeBtn = RecordTable::Button(this, QStringLiteral("OkBtn"), tr("Close"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Search:"), this));
    top->addWidget(FSearch, 1);
    QHBoxLayout *buttons =
        RecordTable::ButtonBar({FOpenFileBtn, FOpenFolderBtn, FAddBtn, FForgetBtn}, {importBtn, exportBtn, closeBtn});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addWidget(FList, 1);
    layout->addLayout(buttons);
    resize(980, 460);

    // Each change of the text queries the store again and replaces all rows.
    connect(FSearch, &QLineEdit::textChanged, this, &THistoryForm::Reload);
    connect(FOpenFileBtn, &QPushButton::clicked, this, &THistoryForm::OpenFileClick);
    connect(FOpenFolderBtn, &QPushButton::clicked, this, &THistoryForm::OpenFolderClick);
    connect(FAddBtn, &QPushButton::clicked, this, &THistoryForm::AddToListClick);
    connect(FForgetBtn, &QPushButton::clicked, this, &THistoryForm::ForgetClick);
    connect(importBtn, &QPushButton::clicked, this, &THistoryForm::ImportClick);
    connect(exportBtn, &QPushButton::clicked, this, &THistoryForm::ExportClick);
    connect(closeBtn, &QPushButton::clicked, this, &QWidget::close);
    // The slot works on the selection, not on the clicked index, so with several rows selected a
    // double click opens nothing.
    connect(FList, &QTableView::doubleClicked, this, &THistoryForm::OpenFileClick);
    // The selection model belongs to the model set on the view; setting another model later would
    // create a new one and lose this connection.
    connect(FList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &THistoryForm::UpdateButtons);
    UpdateButtons();
}

THistoryForm::~THistoryForm() = default;

// Entries may have been added while the window was hidden, so each show reads them again. This
// includes a show that comes from the window system, such as a restore after minimizing.
void THistoryForm::showEvent(QShowEvent *event)
{
    TSubWindow::showEvent(event);
    Reload();
}

void THistoryForm::Reload()
{
    FModel->SetEntries(FCore.History ? FCore.History->List(FSearch->text().trimmed()) : QList<THistoryEntry>());
    // A model reset clears the selection without emitting selectionChanged, so the buttons have to
    // be updated by hand.
    UpdateButtons();
}

QList<int> THistoryForm::SelectedRows() const
{
    QList<int> rows;
    // Sorting makes the two row numbers differ: the first row shown may be row 7 of the model, and
    // reading Entry(0) would then act on the wrong download.
    for (const QModelIndex &index : FList->selectionModel()->selectedRows())
        rows.append(FProxy->mapToSource(index).row());
    return rows;
}

void THistoryForm::UpdateButtons()
{
    const QList<int> rows = SelectedRows();
    bool anyFile = false;
    bool anyLink = false;
    for (int row : rows) {
        anyFile = anyFile || !FModel->Entry(row).FilePath.isEmpty();
        anyLink = anyLink || !FModel->Entry(row).Link.isEmpty();
    }
    // Opening needs exactly one row with a path. Adding needs just one link among the selected
    // rows, as AddToListClick skips rows without one.
    FOpenFileBtn->setEnabled(rows.size() == 1 && anyFile);
    FOpenFolderBtn->setEnabled(rows.size() == 1 && anyFile);
    FAddBtn->setEnabled(anyLink);
    FForgetBtn->setEnabled(!rows.isEmpty());
}

// Repeats the conditions of UpdateButtons because a double click gets here without passing through
// the button.
void THistoryForm::OpenFileClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const QString path = FModel->Entry(rows.first()).FilePath;
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        TMessageBoxes::Error(this, tr("The file is no longer there: ") + path);
        return;
    }
    // fromLocalFile escapes characters such as # and %, which would otherwise be read as parts of
    // a URL.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void THistoryForm::OpenFolderClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    // Derived from the path's text, so the folder still opens when the file itself is gone:
    // /a/b.mp4 gives /a.
    const QString folder = QFileInfo(FModel->Entry(rows.first()).FilePath).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        TMessageBoxes::Error(this, tr("The folder is no longer there: ") + folder);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void THistoryForm::AddToListClick()
{
    QStringList links;
    for (int row : SelectedRows())
        if (!FModel->Entry(row).Link.isEmpty())
            links.append(FModel->Entry(row).Link);
    if (!links.isEmpty() && AddLinks)
        AddLinks(links);
}

void THistoryForm::ForgetClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty() || !FCore.History)
        return;
    if (!TMessageBoxes::Confirm(this, tr("Forget %1 download(s)? Their files stay where they are.").arg(rows.size())))
        return;
    // An entry is identified by its extractor and video id together. The rows stay valid through
    // the loop because the model holds its own copy, which is replaced only by the Reload that
    // follows; reloading inside the loop would shift them.
    for (int row : rows)
        FCore.History->ForgetEntry(FModel->Entry(row).Extractor, FModel->Entry(row).VideoId);
    Reload();
    if (HistoryChanged)
        HistoryChanged();
}

void THistoryForm::ImportClick()
{
    if (!FCore.History)
        return;
    const QString path = QFileDialog::getOpenFileName(this, tr("Import download archive"), QString(),
                                                      tr("Text files (*.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    const int added = FCore.History->ImportArchive(path, error);
    // A negative count means failure, with the reason in error. Zero is a success and is reported
    // as 0 downloads imported.
    if (added < 0) {
        TMessageBoxes::Error(this, error);
        return;
    }
    Reload();
    if (HistoryChanged)
        HistoryChanged();
    TMessageBoxes::Info(this, tr("History"), tr("%1 download(s) imported.").arg(added));
}

void THistoryForm::ExportClick()
{
    if (!FCore.History)
        return;
    // A dialog object is used because a default suffix can be set on it: the typed name "archive"
    // is returned as "archive.txt".
    QFileDialog dialog(this, tr("Export download archive"), QString(), tr("Text files (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    // Only a failure is reported; after a successful export nothing is shown.
    if (!FCore.History->ExportArchive(dialog.selectedFiles().first(), error))
        TMessageBoxes::Error(this, error);
}
