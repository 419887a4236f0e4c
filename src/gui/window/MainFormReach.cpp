// Links that reach the window from outside: a later start's parameters (a web link, the
// "morvane://" scheme the desktop hands us, the browsers' message host).
#include "gui/window/MainForm.h"

#include "core/adding/HandedLink.h"
#include "core/adding/VideoAdder.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"
#include "gui/window/ClipboardBar.h"

#include "gui/rows/VideoListModel.h"
#include "gui/rows/VideoListView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

// Brings links from start parameters and the clipboard to the adder, and narrows the visible rows
// to a search text. Handed links go to the adder at once, while clipboard links are only offered
// in the bar and added when its OnAdd is called. The search hides rows in the view and leaves the
// model and the core's list as they are. WireReach uses the search box and the row model, so
// CreateSearchBar and CreateVideoList must run before it.
int TMainForm::AddHandedLinks(const QStringList &args)
{
    QStringList links;
    int found = 0;
    for (const QString &arg : args) {
        const QString link = THandedLink::FromParam(arg);
        if (link.isEmpty())
            continue;
        ++found;
        links.append(link);
    }
    if (!links.isEmpty() && FInitialized) {
        // The count tells whether the adder made rows before returning. With 5 rows and two links,
        // one of them new, it goes to 6 and no note appears; the note comes only when it stays at
        // 5, and names the first link.
        const int before = int(FCore->Rows.Count());
        FOps->Adder->AddLinksAsRows(links);
        // A link already listed is shown where it is, so the hand-over is never silent.
        if (int(FCore->Rows.Count()) == before)
            ShowNote(tr("Already in the list: ") + links.first());
    }
    // Counts the parameters recognized as links, not the rows added: two links already listed
    // still give 2.
    return found;
}

void TMainForm::CreateClipboardBar(QWidget *parent, QVBoxLayout *layout)
{
    ClipboardBar = new TClipboardBar(parent);
    layout->addWidget(ClipboardBar);
    ClipboardBar->OnAdd = [this](const QStringList &links) { FOps->Adder->AddLinksAsRows(links); };
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMainForm::ClipboardChanged);
}

void TMainForm::ClipboardChanged()
{
    if (!FInitialized || !FCore->SettingsManager || !FCore->SettingsManager->Settings().WatchClipboard)
        return;
    // Links already in the list are left out, so copying one of them again raises no offer.
    QStringList fresh;
    for (const QString &link : THandedLink::LinksInText(QGuiApplication::clipboard()->text()))
        if (!FOps->Adder->IsInList(link))
            fresh.append(link);
    if (!fresh.isEmpty())
        ClipboardBar->Offer(fresh);
}

void TMainForm::CreateSearchBar(QWidget *parent, QVBoxLayout *layout)
{
    FSearchBar = new QWidget(parent);
    FSearchBar->setObjectName(QStringLiteral("SearchBar"));
    auto *row = new QHBoxLayout(FSearchBar);
    row->setContentsMargins(8, 4, 8, 4);
    SearchEdit = new QLineEdit(FSearchBar);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(tr("Find in the list (title or link)"));
    SearchEdit->setClearButtonEnabled(true);
    auto *close = new QToolButton(FSearchBar);
    close->setText(tr("Close"));
    close->setToolTip(tr("Show every row again (Esc)"));
    row->addWidget(new QLabel(tr("Find:"), FSearchBar));
    row->addWidget(SearchEdit, 1);
    row->addWidget(close);
    layout->addWidget(FSearchBar);
    FSearchBar->hide();
    // Clearing the box from code also emits textChanged, so Escape and the Close button bring the
    // hidden rows back without calling ApplySearch themselves.
    connect(SearchEdit, &QLineEdit::textChanged, this, &TMainForm::ApplySearch);
    auto hideBar = [this] {
        SearchEdit->clear();
        FSearchBar->hide();
        VideoList->setFocus();
    };
    connect(close, &QToolButton::clicked, this, hideBar);
}

namespace {

// Escape and Down in the search box.
class TSearchKeys : public QObject
{
public:
    // The window is the parent, so the filter is deleted with it and the reference stays valid for
    // the filter's life.
    TSearchKeys(TMainForm &main) : QObject(&main), FMain(main) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true keeps the key from the line edit; other keys go on to it as typing.
        return event->type() == QEvent::KeyPress && FMain.SearchKey(static_cast<QKeyEvent *>(event))
               ? true
               : QObject::eventFilter(watched, event);
    }

private:
    TMainForm &FMain;
};

} // namespace

void TMainForm::WireReach()
{
    SearchEdit->installEventFilter(new TSearchKeys(*this));
    connect(FRowModel, &TVideoListModel::RowFailed, this, &TMainForm::RowFailed);
    // A row that comes while a search is on is searched too.
    connect(FRowModel, &QAbstractItemModel::rowsInserted, this, [this] {
        // With no search text new rows stay shown, so the walk over the whole list is skipped.
        if (!SearchEdit->text().isEmpty())
            ApplySearch();
    });
}

bool TMainForm::SearchKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        SearchEdit->clear();
        FSearchBar->hide();
        VideoList->setFocus();
        return true;
    }
    // Down from the box goes to the rows found.
    if (event->key() == Qt::Key_Down) {
        // Unlike Escape, the text stays, so the focus moves to a list that is still filtered.
        VideoList->setFocus();
        return true;
    }
    return false;
}

void TMainForm::ShowSearch()
{
    FSearchBar->show();
    SearchEdit->setFocus();
    // Selected text is replaced by the first key typed, so a new search needs no clearing.
    SearchEdit->selectAll();
}

void TMainForm::ApplySearch()
{
    // Spaces alone count as no search; " Cat " becomes "Cat" and matches a title with
    // "concatenate".
    const QString wanted = SearchEdit->text().trimmed();
    for (int row = 0; row < FRowModel->rowCount(); ++row) {
        const QModelIndex index = FRowModel->index(row);
        const bool shown = wanted.isEmpty()
                           || index.data(TVideoListModel::TitleRole).toString().contains(wanted, Qt::CaseInsensitive)
                           || index.data(TVideoListModel::LinkRole).toString().contains(wanted, Qt::CaseInsensitive);
        // Set for shown rows too, so those hidden by an earlier text return when they match again.
        VideoList->setRowHidden(row, !shown);
    }
}
