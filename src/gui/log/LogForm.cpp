/*
 * Draws the core's log list in a two-column table and lets the user clear it or save it to a file.
 * Showing the window fixes the number of rows the model announces, and after that each cell is
 * read from the core's live list by row number. Clearing empties the core's list and then resets
 * the model, while saving formats the list itself and doesn't go through the table. The table and
 * the saved file share one date format, so both follow the user's locale.
 */
#include "gui/log/LogForm.h"

#include "gui/widgets/Icons.h"
#include "gui/window/MessageBoxes.h"
#include "core/app/AppCore.h"

#include <QCoreApplication>
#include <QAbstractTableModel>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>

// Table over the core's log list; it only knows how many rows to announce.
class TLogListModel : public QAbstractTableModel
{
public:
    explicit TLogListModel(TAppCore &core, QObject *parent) : QAbstractTableModel(parent), FCore(core)
    {
        // The position in FIcons is the numeric log type, so the icons must be appended in the
        // order 0, 1, 2.
        for (int i = 0; i < 3; ++i)
            FIcons.append(TIcons::LogType(i));
    }

    void SetRowCount(int count)
    {
        // A full reset makes the view drop its selection and scroll position, which is why
        // showEvent selects and scrolls only after this call.
        beginResetModel();
        FRowCount = count;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : FRowCount; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const TLogItemList &logs = FCore.Logs();
        // The announced row count can be larger than the live list, for example when the list has
        // been emptied but the model not yet reset. Such rows draw blank instead of reading past
        // the end.
        if (!index.isValid() || index.row() >= logs.size())
            return {};
        const TLogItem &item = logs.at(index.row());
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? TLogForm::DateText(item.Date) : item.Msg;
        // value() gives an empty icon for a type outside the three loaded ones.
        if (role == Qt::DecorationRole && index.column() == 0)
            return FIcons.value(static_cast<int>(item.LogType));
        if (role == Qt::ToolTipRole && index.column() == 1)
            return item.Msg;
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QCoreApplication::translate("TLogForm", "Date") : QCoreApplication::translate("TLogForm", "Message");
        return {};
    }

private:
    TAppCore &FCore;
    int FRowCount = 0;
    QList<QIcon> FIcons;
};

TLogForm::TLogForm(TAppCore &core)
    : TSubWindow(Qt::Window), FCore(core)
{
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(tr("Logs"));
    // The main window stays usable while the log is open.
    SetEnablesMainOnClose(false);

    // The model and the widgets are children of this window, so Qt deletes them with it and the
    // raw pointers need no cleanup.
    FModel = new TLogListModel(core, this);
    LogList = new QTableView(this);
    LogList->setObjectName(QStringLiteral("LogList"));
    LogList->setModel(FModel);
    LogList->setSelectionBehavior(QAbstractItemView::SelectRows);
    LogList->setSelectionMode(QAbstractItemView::SingleSelection);
    LogList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LogList->setShowGrid(false);
    LogList->setWordWrap(false);
    LogList->verticalHeader()->hide();
    // Row height follows the font: a font 16 pixels high gives rows of 22.
    LogList->verticalHeader()->setDefaultSectionSize(LogList->fontMetrics().height() + 6);
    LogList->horizontalHeader()->setStretchLastSection(true);
    LogList->setColumnWidth(0, 170);
    LogList->setColumnWidth(1, 525);

    ClearBtn = new QPushButton(tr("Clear"), this);
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
    SaveBtn = new QPushButton(tr("Save"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    OkBtn = new QPushButton(tr("Close"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ClearBtn);
    buttons->addStretch(1);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(OkBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(LogList, 1);
    layout->addLayout(buttons);
    resize(745, 390);

    connect(ClearBtn, &QPushButton::clicked, this, &TLogForm::ClearBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TLogForm::SaveBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &QWidget::close);
}

TLogForm::~TLogForm() = default;

QString TLogForm::DateText(const QDateTime &date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

void TLogForm::showEvent(QShowEvent *event)
{
    TSubWindow::showEvent(event);
    const int count = static_cast<int>(FCore.Logs().size());
    FModel->SetRowCount(count);
    // An empty log has no last row to select. With 3 entries, row 2 is selected and scrolled into
    // view, so the window opens at the end of the list.
    if (count > 0) {
        LogList->selectRow(count - 1);
        LogList->scrollTo(FModel->index(count - 1, 0));
    }
}

void TLogForm::ClearBtnClick()
{
    if (!TMessageBoxes::Confirm(this, tr("Clear all logs?")))
        return;
    // The list is emptied before the model is told; data() checks the live size, so a repaint in
    // between finds no entry to read.
    FCore.ClearLogs();
    FModel->SetRowCount(0);
}

void TLogForm::SaveBtnClick()
{
    QFileDialog dialog(this, QString(), QString(), tr("CSV Files (*.csv)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added only when the typed name has none.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString error = SaveToFile(dialog.selectedFiles().first());
    if (!error.isEmpty())
        TMessageBoxes::Error(this, error);
}

QString TLogForm::SaveToFile(const QString &path) const
{
    static const char *const typeNames[] = {"Info;", "Error;", "Warning;"};
    // The count is taken once: entries added while saving belong to the next save.
    const TLogItemList logs = FCore.Logs();
    QByteArray out;
    for (const TLogItem &item : logs) {
        // The type is clamped because it indexes typeNames: a value of 5 is written as "Warning;"
        // and a negative one as "Info;". Each name carries its own semicolon, so none is added
        // after it.
        const int type = qBound(0, static_cast<int>(item.LogType), 2);
        out += DateText(item.Date).toUtf8();
        out += ';';
        out += typeNames[type];
        out += item.Msg.toUtf8();
        out += "\r\n";
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // open or write leaves an existing file as it was. The checks stop at the first failure, and
    // errorString() then describes that one.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return tr("Unable to save the log to ") + path + QStringLiteral(": ") + file.errorString();
    return {};
}
