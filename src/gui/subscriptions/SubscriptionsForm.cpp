/*
 * Shows the followed subscriptions in a table and lets the user edit, remove and check them, or
 * turn a daily check on and off. The table works on a snapshot: Reload reads the store and the
 * timer's state into the model, and the actions that change either call Reload afterwards. A check
 * is a coroutine, RunCheck, owned by the job FCheck and working through FSync, which reports its
 * progress as lines in the output box. IsChecking decides what the buttons offer, so UpdateButtons
 * has to run when a check starts or ends and when the selection changes. Stopping is a request
 * through a flag in the core, and the check then ends by its own path.
 */
#include "gui/subscriptions/SubscriptionsForm.h"

#include "core/app/AppCore.h"
#include "core/collections/SubscriptionStore.h"
#include "core/collections/SyncTimer.h"
#include "core/history/HistoryStore.h"
#include "core/operations/AppOperations.h"
#include "core/operations/SubscriptionSync.h"
#include "core/util/Methods.h"
#include "gui/subscriptions/SubscriptionEditForm.h"
#include "gui/widgets/RecordTable.h"
#include "gui/window/MessageBoxes.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The values are the column positions, and scCount is both the number of columns and the size of
// the header's name table. A new column needs its name at the same position there and a case in
// data.
enum TColumn {
    scTitle,
    scFormat,
    scSubtitle,
    scConvert,
    scFolder,
    scFilters,
    scLastCheck,
    scNew,
    scNextCheck,
    scCount
};

// Pictures are fitted into this box with their proportions kept, and the row height is derived
// from it.
const QSize kPictureSize(56, 32);
// A picture file larger than this is not one we fetched.
constexpr qint64 kMaxPictureFile = 4 * 1024 * 1024;

// The subscription's picture as the list shows it; null when there is none.
QPixmap LoadPicture(const QString &path)
{
    // The size test comes before the file is opened as an image. The limit is 4194304 bytes, and a
    // file of exactly that size is still read.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxPictureFile)
        return QPixmap();
    QImageReader reader(path);
    // The size is usually known from the image header, so the reader can scale while decoding and
    // need not keep the full picture. A 640 by 480 picture comes out as 42 by 32. When the format
    // cannot tell its size, the image is read unscaled.
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(kPictureSize, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace

// A flat, read-only table over a copy of the subscriptions. Changes in the store become visible
// only through SetSubscriptions, which replaces everything at once.
class TSubscriptionListModel : public QAbstractTableModel
{
public:
    TSubscriptionListModel(const QString &pictureFolder, QObject *parent)
        : QAbstractTableModel(parent)
        , FAppData(pictureFolder)
    {}

    void SetSubscriptions(QList<TSubscription> list, bool timerOn)
    {
        // The pictures are loaded inside the reset so that views see both lists only when they
        // match again. A reset also drops the view's selection, which Reload puts back.
        beginResetModel();
        FList = std::move(list);
        FTimerOn = timerOn;
        FPictures.clear();
        for (const TSubscription &s : FList)
            FPictures.append(LoadPicture(TSubscriptionSync::PicturePath(FAppData, s.Link)));
        endResetModel();
    }
    // The reference points into the model's list and ends with the next SetSubscriptions, so
    // callers that go on to reload or open a dialog take a copy. The row must exist.
    const TSubscription &Subscription(int row) const { return FList.at(row); }

    // Rows have no children, so a valid parent has to answer zero, here and for the columns.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(FList.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : scCount; }

    // The timer runs daily at midnight, local time.
    static QDateTime NextCheck() { return QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= FList.size())
            return {};
        const TSubscription &s = FList.at(index.row());
        if (role == Qt::DecorationRole && index.column() == scTitle) {
            const QPixmap &p = FPictures.at(index.row());
            // An empty variant means no decoration at all, where a null pixmap would still count
            // as one.
            return p.isNull() ? QVariant() : QVariant(p);
        }
        // The title's tooltip is the link. The tooltips of the other columns fall through to the
        // switch and repeat the cell's text, which helps where a narrow column cuts it off.
        if (role == Qt::ToolTipRole && index.column() == scTitle)
            return DisplayText(s.Link);
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        switch (index.column()) {
        case scTitle:
            // A title of nothing but spaces counts as missing too, and the link takes its place so
            // that the row can be recognised.
            return s.Title.trimmed().isEmpty() ? DisplayText(s.Link) : DisplayText(s.Title);
        case scFormat:
            return s.Format.isEmpty() ? QStringLiteral("(usual)") : DisplayText(s.Format);
        case scSubtitle:
            return s.Subtitle.isEmpty() ? QCoreApplication::translate("TSubscriptionsForm", "No subtitles") : DisplayText(s.Subtitle);
        case scConvert:
            return s.Convert.isEmpty() ? QCoreApplication::translate("TSubscriptionsForm", "Do not convert") : DisplayText(s.Convert);
        case scFolder:
            return s.Output.isEmpty() ? QCoreApplication::translate("TSubscriptionsForm", "(output folder)/playlist") : DisplayText(s.Output);
        case scFilters:
            // A filter equal to a freshly made one restricts nothing, so it gets a plain word
            // instead of a summary.
            return s.Filter == TSubscriptionFilter() ? QCoreApplication::translate("TSubscriptionsForm", "Everything") : s.Filter.Summary();
        case scLastCheck:
            return s.LastCheck.isValid() ? QLocale().toString(s.LastCheck.toLocalTime(), QLocale::ShortFormat)
                                         : QCoreApplication::translate("TSubscriptionsForm", "Never");
        case scNew:
            // Blank until the first check, so that 0 can mean a check that found nothing new.
            return s.LastCheck.isValid() ? QString::number(s.LastNew) : QString();
        case scNextCheck:
            // The timer serves all subscriptions together, so every row shows the same time.
            return FTimerOn ? QLocale().toString(NextCheck(), QLocale::ShortFormat) : QCoreApplication::translate("TSubscriptionsForm", "Not scheduled");
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // The macro only marks the names for the translation tools and leaves them in the source
        // language. The translation happens when a header is asked for, in the return below.
        static const char *names[scCount] = {QT_TRANSLATE_NOOP("TSubscriptionsForm", "Title"),   QT_TRANSLATE_NOOP("TSubscriptionsForm", "Format"),     QT_TRANSLATE_NOOP("TSubscriptionsForm", "Subtitles"), QT_TRANSLATE_NOOP("TSubscriptionsForm", "Conversion"), QT_TRANSLATE_NOOP("TSubscriptionsForm", "Folder"),
                                             QT_TRANSLATE_NOOP("TSubscriptionsForm", "Filters"), QT_TRANSLATE_NOOP("TSubscriptionsForm", "Last check"), QT_TRANSLATE_NOOP("TSubscriptionsForm", "New"),       QT_TRANSLATE_NOOP("TSubscriptionsForm", "Next check")};
        return section >= 0 && section < scCount ? QCoreApplication::translate("TSubscriptionsForm", names[section]) : QString();
    }

private:
    QString FAppData;
    QList<TSubscription> FList;
    // Holds one entry for each row of FList, a null pixmap where there is no picture, so the same
    // row number fits both lists.
    QList<QPixmap> FPictures;
    bool FTimerOn = false;
};

TSubscriptionsForm::TSubscriptionsForm(TAppCore &core, TAppOperations &ops)
    : TSubWindow(Qt::Window)
    , FCore(core)
    , FOps(ops)
{
    setObjectName(QStringLiteral("SubscriptionsForm"));
    setWindowTitle(tr("Subscriptions"));
    SetEnablesMainOnClose(false);

    FModel = new TSubscriptionListModel(core.AppDataFolder, this);
    FList = RecordTable::Create(this, QStringLiteral("SubscriptionList"), FModel, QAbstractItemView::SingleSelection);
    FList->setIconSize(kPictureSize);
    // The row fits the taller of picture and text: 32 + 6 gives 38 pixels unless the font is
    // higher than the picture.
    FList->verticalHeader()->setDefaultSectionSize(
        std::max(kPictureSize.height() + 6, FList->fontMetrics().height() + 6));
    RecordTable::FitColumn(FList, scLastCheck, RecordTable::DateSamples());
    // The column shows either a date or this phrase, so both are needed as samples for its width.
    RecordTable::FitColumn(FList, scNextCheck, RecordTable::DateSamples() << tr("Not scheduled"));
    RecordTable::FitColumn(FList, scNew, {QStringLiteral("9999")});
    RecordTable::FitColumn(FList, scSubtitle, {tr("No subtitles")});
    RecordTable::FitColumn(FList, scConvert, {tr("Do not convert")});
    FList->setColumnWidth(scFormat, 100);
    FList->setColumnWidth(scFolder, 150);
    FList->setColumnWidth(scFilters, 130);
    RecordTable::StretchColumn(FList, scTitle);

    FOutput = new QPlainTextEdit(this);
    FOutput->setObjectName(QStringLiteral("CheckOutput"));
    FOutput->setReadOnly(true);
    // Beyond 2000 lines the oldest are dropped, which keeps a long check from growing the box
    // without end.
    FOutput->setMaximumBlockCount(2000);
    FOutput->setPlaceholderText(tr("\"Check now\" downloads the new entries of every subscription; "
                                               "they appear in the list of the main window as they come."));

    FEditBtn = RecordTable::Button(this, QStringLiteral("EditBtn"), tr("Edit..."),
                                   tr("Title, choices, folder, filters and the files to keep"));
    FRemoveBtn = RecordTable::Button(this, QStringLiteral("RemoveBtn"), tr("Remove"));
    FCheckBtn = RecordTable::Button(this, QStringLiteral("CheckBtn"), tr("Check now"));
    FDaily = new QCheckBox(tr("Check daily"), this);
    FDaily->setObjectName(QStringLiteral("DailyCheck"));
    FDaily->setToolTip(tr("A timer of the desktop session checks the subscriptions once a day, "
                                      "also when this program is not running"));
    QPushButton *closeBtn = RecordTable::Button(this, QStringLiteral("OkBtn"), tr("Close"));
    QHBoxLayout *buttons = RecordTable::ButtonBar({FEditBtn, FRemoveBtn}, {FCheckBtn, closeBtn});
    // Counted from the end so that the box lands in front of the bar's last two items, however
    // many stand to the left.
    buttons->insertWidget(buttons->count() - 2, FDaily);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(FList, 3);
    layout->addWidget(FOutput, 2);
    layout->addLayout(buttons);
    resize(1200, 480);

    connect(FEditBtn, &QPushButton::clicked, this, [this] { EditSelected(); });
    connect(FList, &QTableView::doubleClicked, this, [this] { EditSelected(); });
    connect(FRemoveBtn, &QPushButton::clicked, this, &TSubscriptionsForm::RemoveClick);
    // One button starts and stops. The choice is made from the state at the time of the click, not
    // from the caption.
    connect(FCheckBtn, &QPushButton::clicked, this, [this] {
        if (IsChecking())
            StopCheck();
        else
            CheckSubscriptions();
    });
    // The signal toggled is also sent when code changes the box, which is why Reload blocks it
    // while showing the timer's state.
    connect(FDaily, &QCheckBox::toggled, this, &TSubscriptionsForm::TimerToggled);
    connect(closeBtn, &QPushButton::clicked, this, &QWidget::close);
    // A view gets a new selection model whenever a model is set on it, so this connection relies
    // on the table already having its model.
    connect(FList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TSubscriptionsForm::UpdateButtons);
    UpdateButtons();
}

TSubscriptionsForm::~TSubscriptionsForm()
{
    // A check still running ends with the window: its engines with it.
    if (IsChecking())
        StopCheck();
    // The job goes first: its coroutine may be suspended inside FSync->Run, and FSync must outlive
    // it. Both go before the widgets that their callbacks write to.
    FCheck.reset();
    FSync.reset();
    // A check dropped in the middle of its batch leaves "Download All" to every row again.
    FOps.Downloads->BatchTakes = nullptr;
}

QString TSubscriptionsForm::SyncProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/morvane");
}

bool TSubscriptionsForm::IsTimerOn()
{
    // The unit file itself is the record of whether the timer is on. No setting is kept beside it,
    // so a change made outside this window shows up at the next Reload.
    return QFileInfo::exists(SyncTimer::UnitFolder() + QStringLiteral("/morvane-sync.timer"));
}

void TSubscriptionsForm::showEvent(QShowEvent *event)
{
    TSubWindow::showEvent(event);
    // Reading again on every show picks up what changed in the store while the window was closed.
    Reload();
}

void TSubscriptionsForm::Reload()
{
    // The selection is remembered by position because the reset clears it. After removing row 2 of
    // rows 0 to 4, the former row 3 is selected; after removing row 4, the test 4 < 4 fails and
    // nothing is.
    const int row = FList->currentIndex().isValid() ? FList->currentIndex().row() : -1;
    FModel->SetSubscriptions(FCore.History ? TSubscriptionStore(*FCore.History).List() : QList<TSubscription>(),
                             IsTimerOn());
    if (row >= 0 && row < FModel->rowCount(QModelIndex()))
        FList->selectRow(row);
    // Without the blocker, setChecked would reach TimerToggled, which would install or remove the
    // timer and call Reload again.
    const QSignalBlocker quiet(FDaily);
    FDaily->setChecked(IsTimerOn());
    UpdateButtons();
}

QString TSubscriptionsForm::OutputText() const
{
    return FOutput->toPlainText();
}

bool TSubscriptionsForm::IsChecking() const
{
    // The job object stays after a check has ended, so its existence alone does not mean that one
    // is running.
    return FCheck && FCheck->IsRunning();
}

void TSubscriptionsForm::UpdateButtons()
{
    const bool selected = FList->selectionModel()->hasSelection();
    FEditBtn->setEnabled(selected);
    // Removing waits until the check is over, while editing stays possible during it.
    FRemoveBtn->setEnabled(selected && !IsChecking());
    // During a check the button stays enabled even with an empty table, because it is then the way
    // to stop.
    FCheckBtn->setEnabled(IsChecking() || FModel->rowCount(QModelIndex()) > 0);
    FCheckBtn->setText(IsChecking() ? tr("Stop check") : tr("Check now"));
}

void TSubscriptionsForm::AddLine(const QString &line)
{
    // Each line shown as it is, without the control characters outside text may hold.
    for (const QString &part : line.split(QLatin1Char('\n')))
        FOutput->appendPlainText(DisplayText(part));
}

void TSubscriptionsForm::RemoveClick()
{
    const QModelIndexList rows = FList->selectionModel()->selectedRows();
    if (rows.isEmpty() || !FCore.History)
        return;
    // A copy, because the model's list may be replaced while the question is open, for instance
    // when a check ends and reloads.
    const TSubscription s = FModel->Subscription(rows.first().row());
    if (!TMessageBoxes::Confirm(this, tr("Stop following %1?").arg(DisplayText(s.Link))))
        return;
    TSubscriptionStore(*FCore.History).Remove(s.Link);
    Reload();
}

TSubscriptionEditForm *TSubscriptionsForm::EditSelected()
{
    const QModelIndexList rows = FList->selectionModel()->selectedRows();
    if (rows.isEmpty() || !FCore.History)
        return nullptr;
    // Closing the earlier editor rejects it, so its unsaved changes are dropped and one editor is
    // open at a time.
    if (FEditor)
        FEditor->close();
    const TSubscription s = FModel->Subscription(rows.first().row());
    auto *editor = new TSubscriptionEditForm(FCore, s, this);
    // The editor deletes itself once closed. The returned pointer is therefore not the caller's to
    // delete and must not be used after that.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    FEditor = editor;
    // The store is written only when the editor accepted its fields. The reload follows a failed
    // save too, so the table shows what the store really holds.
    connect(editor, &QDialog::accepted, this, [this, editor] {
        QString error;
        if (!FCore.History || !TSubscriptionStore(*FCore.History).Update(editor->Result(), error))
            TMessageBoxes::Error(this, tr("The subscription could not be saved: ") + error);
        Reload();
    });
    // This returns at once and does not wait for the user; the outcome arrives through the
    // accepted handler above.
    editor->open();
    return editor;
}

void TSubscriptionsForm::TimerToggled(bool on)
{
    QString message;
    QString error;
    const bool ok = on ? SyncTimer::Install(SyncProgram(), message, error) : SyncTimer::Remove(message, error);
    AddLine(ok ? message : error);
    // The box is set again from the unit file, so it falls back by itself when the timer could not
    // be installed or removed.
    Reload();
}

void TSubscriptionsForm::CheckSubscriptions()
{
    // RunCheck uses the history without testing it, so it must be known to exist here. The first
    // test keeps a second check from replacing the running job.
    if (IsChecking() || !FCore.History)
        return;
    FOutput->clear();
    AddLine(tr("Checking subscriptions..."));
    FCheck = std::make_unique<TVoidJob>();
    // Connected before the start so that a check ending right away is still noticed.
    connect(FCheck.get(), &TJob::Finished, this, [this] {
        UpdateButtons();
        Reload();
        if (HistoryChanged)
            HistoryChanged();
    });
    FCheck->Start(RunCheck());
    // Only after Start does IsChecking answer true, which turns the caption to "Stop check" and
    // disables Remove.
    UpdateButtons();
}

void TSubscriptionsForm::StopCheck()
{
    if (!IsChecking())
        return;
    // The flag only asks for an end; this method does not wait for it. The buttons change back
    // when the job reports that it has finished.
    FCore.AbortCurrentProgress = true;
    // Only a batch has downloads to stop; the check's rows are the ones running.
    if (FCore.IsBatchDownloadMode)
        FOps.Downloads->StopAll();
}

TTask<void> TSubscriptionsForm::RunCheck()
{
    // A stop during an earlier check leaves the flag set, and it would count against this one.
    FCore.AbortCurrentProgress = false;
    // Kept in a member rather than in the coroutine, so the destructor can release it in a fixed
    // order after the job.
    FSync = std::make_unique<TSubscriptionSync>(FCore, FOps);
    FSync->KeepRows = true;
    // Both callbacks are in place before Run, so its first message already reaches the output box.
    FSync->Say = [this](const QString &line) { AddLine(line); };
    FSync->Problem = [this](const QString &line) { AddLine(tr("Problem: ") + line); };
    const QList<TSubscription> list = TSubscriptionStore(*FCore.History).List();
    // While this waits, control goes back to the event loop and the window stays usable. The list
    // is a local of the coroutine and lives on across the wait, whatever Reload does to the model
    // meanwhile.
    const TSyncCounts counts = co_await FSync->Run(list);
    if (CheckDownloaded && counts.Success > 0)
        CheckDownloaded(counts.Success);
    // The last two parts appear only when they count something. With 3 downloaded, 0 failed, 2
    // skipped, 4 passed over and 0 trashed the line reads "Downloaded 3, failed 0, skipped 2. Left
    // out by filters: 4."
    AddLine(tr("Downloaded %1, failed %2, skipped %3.")
                .arg(counts.Success)
                .arg(counts.Failed)
                .arg(counts.Skipped)
            + (counts.PassedOver > 0 ? tr(" Left out by filters: %1.").arg(counts.PassedOver) : QString())
            + (counts.Trashed > 0 ? tr(" Moved to the trash: %1.").arg(counts.Trashed) : QString()));
    // A stopped check ends with the second text even if no download failed, because the flag is
    // tested as well.
    AddLine(counts.Failed == 0 && !FCore.AbortCurrentProgress
                ? tr("Check finished.")
                : tr("Check finished with problems (see above)."));
}
