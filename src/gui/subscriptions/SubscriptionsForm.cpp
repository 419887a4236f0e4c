#include "gui/subscriptions/SubscriptionsForm.h"

#include "gui/window/MessageBoxes.h"
#include "gui/widgets/RecordTable.h"
#include "core/app/AppCore.h"
#include "core/history/HistoryStore.h"
#include "core/collections/SubscriptionStore.h"
#include "platform/ProcessTree.h"
#include "core/engine/ConsoleLineAssembler.h"
#include "core/util/Methods.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
enum TColumn { scLink, scFormat, scSubtitle, scConvert, scFolder, scAdded, scCount };
}

class TSubscriptionListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetSubscriptions(QList<TSubscription> list)
    {
        beginResetModel();
        FList = std::move(list);
        endResetModel();
    }
    const TSubscription &Subscription(int row) const { return FList.at(row); }

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(FList.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : scCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= FList.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        const TSubscription &s = FList.at(index.row());
        switch (index.column()) {
        case scLink: return DisplayText(s.Link);
        case scFormat: return s.Format.isEmpty() ? QStringLiteral("(usual)") : DisplayText(s.Format);
        case scSubtitle: return s.Subtitle.isEmpty() ? QCoreApplication::translate("TSubscriptionsForm", "No subtitles") : DisplayText(s.Subtitle);
        case scConvert: return s.Convert.isEmpty() ? QCoreApplication::translate("TSubscriptionsForm", "Do not convert") : DisplayText(s.Convert);
        case scFolder: return s.Output.isEmpty() ? QCoreApplication::translate("TSubscriptionsForm", "(output folder)/playlist") : DisplayText(s.Output);
        case scAdded: return QLocale().toString(s.Added.toLocalTime(), QLocale::ShortFormat);
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char *names[scCount] = {QT_TRANSLATE_NOOP("TSubscriptionsForm", "Link"), QT_TRANSLATE_NOOP("TSubscriptionsForm", "Format"), QT_TRANSLATE_NOOP("TSubscriptionsForm", "Subtitles"), QT_TRANSLATE_NOOP("TSubscriptionsForm", "Conversion"), QT_TRANSLATE_NOOP("TSubscriptionsForm", "Folder"), QT_TRANSLATE_NOOP("TSubscriptionsForm", "Added")};
        return section >= 0 && section < scCount ? QCoreApplication::translate("TSubscriptionsForm", names[section]) : QString();
    }

private:
    QList<TSubscription> FList;
};

TSubscriptionsForm::TSubscriptionsForm(TAppCore &core)
    : TSubWindow(Qt::Window), FCore(core)
{
    setObjectName(QStringLiteral("SubscriptionsForm"));
    setWindowTitle(tr("Subscriptions"));
    SetEnablesMainOnClose(false);

    FModel = new TSubscriptionListModel(this);
    FList = RecordTable::Create(this, QStringLiteral("SubscriptionList"), FModel, QAbstractItemView::SingleSelection);
    RecordTable::FitColumn(FList, scAdded, RecordTable::DateSamples());
    RecordTable::FitColumn(FList, scSubtitle, {tr("No subtitles")});
    RecordTable::FitColumn(FList, scConvert, {tr("Do not convert")});
    FList->setColumnWidth(scFormat, 110);
    FList->setColumnWidth(scFolder, 190);
    RecordTable::StretchColumn(FList, scLink);

    FOutput = new QPlainTextEdit(this);
    FOutput->setObjectName(QStringLiteral("CheckOutput"));
    FOutput->setReadOnly(true);
    FOutput->setMaximumBlockCount(2000);
    FOutput->setPlaceholderText(tr("\"Check subscriptions\" downloads the new entries of every subscription."));

    FRemoveBtn = RecordTable::Button(this, QStringLiteral("RemoveBtn"), tr("Remove"));
    FCheckBtn = RecordTable::Button(this, QStringLiteral("CheckBtn"), tr("Check subscriptions"));
    QPushButton *closeBtn = RecordTable::Button(this, QStringLiteral("OkBtn"), tr("Close"));
    QHBoxLayout *buttons = RecordTable::ButtonBar({FRemoveBtn}, {FCheckBtn, closeBtn});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(FList, 3);
    layout->addWidget(FOutput, 2);
    layout->addLayout(buttons);
    resize(980, 460);

    connect(FRemoveBtn, &QPushButton::clicked, this, &TSubscriptionsForm::RemoveClick);
    connect(FCheckBtn, &QPushButton::clicked, this, &TSubscriptionsForm::CheckSubscriptions);
    connect(closeBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(FList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TSubscriptionsForm::UpdateButtons);
    UpdateButtons();
}

TSubscriptionsForm::~TSubscriptionsForm()
{
    // A check still running ends with the window, the engines it runs with it.
    if (FCheck && FCheck->state() != QProcess::NotRunning) {
        ProcessTree::SignalTree(FCheck->processId(), false);
        if (!FCheck->waitForFinished(5000))
            ProcessTree::SignalTree(FCheck->processId(), true);
        FCheck->waitForFinished(2000);
    }
}

QString TSubscriptionsForm::SyncProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/morvane");
}

void TSubscriptionsForm::showEvent(QShowEvent *event)
{
    TSubWindow::showEvent(event);
    Reload();
}

void TSubscriptionsForm::Reload()
{
    FModel->SetSubscriptions(FCore.History ? TSubscriptionStore(*FCore.History).List() : QList<TSubscription>());
    UpdateButtons();
}

QString TSubscriptionsForm::OutputText() const
{
    return FOutput->toPlainText();
}

bool TSubscriptionsForm::IsChecking() const
{
    return FCheck && FCheck->state() != QProcess::NotRunning;
}

void TSubscriptionsForm::UpdateButtons()
{
    FRemoveBtn->setEnabled(FList->selectionModel()->hasSelection());
    FCheckBtn->setEnabled(!IsChecking() && FModel->rowCount(QModelIndex()) > 0);
    FCheckBtn->setText(IsChecking() ? tr("Checking...") : tr("Check subscriptions"));
}

void TSubscriptionsForm::RemoveClick()
{
    const QModelIndexList rows = FList->selectionModel()->selectedRows();
    if (rows.isEmpty() || !FCore.History)
        return;
    const TSubscription s = FModel->Subscription(rows.first().row());
    if (!TMessageBoxes::Confirm(this, tr("Stop following %1?").arg(DisplayText(s.Link))))
        return;
    TSubscriptionStore(*FCore.History).Remove(s.Link);
    Reload();
}

void TSubscriptionsForm::CheckSubscriptions()
{
    if (IsChecking())
        return;
    if (!FCheck) {
        FCheck = new QProcess(this);
        FCheck->setProcessChannelMode(QProcess::MergedChannels);
        // The check and the engines it runs end with the window.
        ProcessTree::ConfigureChild(*FCheck, false);
        connect(FCheck, &QProcess::readyRead, this, &TSubscriptionsForm::CheckOutput);
        connect(FCheck, &QProcess::finished, this, &TSubscriptionsForm::CheckFinished);
        connect(FCheck, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) {
                FOutput->appendPlainText(tr("The check could not start: ")
                                         + (FSyncProgram.isEmpty() ? SyncProgram() : FSyncProgram));
                UpdateButtons();
            }
        });
    }
    FOutput->clear();
    FOutput->appendPlainText(tr("Checking subscriptions..."));
    FLines = std::make_unique<TConsoleLineAssembler>();
    FLineOpen = false;
    FCheck->start(FSyncProgram.isEmpty() ? SyncProgram() : FSyncProgram, {QStringLiteral("sync")});
    UpdateButtons();
}

void TSubscriptionsForm::CheckOutput()
{
    // Read as a console shows it: characters split between reads arrive whole, and a line
    // rewritten in place (progress) replaces its last state instead of adding lines.
    std::vector<TConsoleLineEvent> events;
    FLines->Feed(FCheck->readAll(), events);
    for (const TConsoleLineEvent &e : events) {
        const QString shown = DisplayText(e.Text.trimmed());
        if (e.StartsNewLine || !FLineOpen) {
            // A line that only begins is shown once it holds something.
            FLineOpen = !shown.isEmpty();
            if (FLineOpen)
                FOutput->appendPlainText(shown);
        } else {
            QTextCursor cursor = FOutput->textCursor();
            cursor.movePosition(QTextCursor::End);
            cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(shown);
        }
    }
}

void TSubscriptionsForm::CheckFinished()
{
    CheckOutput();
    FOutput->appendPlainText(FCheck->exitStatus() == QProcess::NormalExit && FCheck->exitCode() == 0
                                 ? tr("Check finished.")
                                 : tr("Check finished with problems (see above)."));
    UpdateButtons();
    if (HistoryChanged)
        HistoryChanged();
}
