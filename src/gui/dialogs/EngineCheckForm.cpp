/*
 * Checks the engines in the background, shows one block of rows for each and runs the fixes
 * offered there. Refresh starts a check job, whose end passes the result to ShowStatuses, and that
 * rebuilds the grid from nothing. A click on a fix button goes to RunFix, then FixDone, then back
 * to Refresh, so the rows are rebuilt after a fix. FBusy is shared by both paths and keeps a check
 * and a fix from overlapping.
 */
#include "gui/dialogs/EngineCheckForm.h"

#include "gui/widgets/Skin.h"
#include "core/app/AppCore.h"
#include "core/update/EngineUpdate.h"
#include "core/settings/SettingsManager.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The translation context is given by hand because a free function has no tr() of its own; it
// matches the class, so the texts sit with those of the dialog.
QString FixText(TEngineStatus::TFix fix)
{
    switch (fix) {
    case TEngineStatus::fxUpdate: return QCoreApplication::translate("TEngineCheckForm", "Update");
    case TEngineStatus::fxInstall: return QCoreApplication::translate("TEngineCheckForm", "Install");
    case TEngineStatus::fxRollBack: return QCoreApplication::translate("TEngineCheckForm", "Roll back");
    }
    return QString();
}

// The broken colour is also the fallback: a state not listed in the switch is coloured as broken.
QString StateColour(TEngineStatus::TState state)
{
    const bool dark = TSkin::IsDark();
    switch (state) {
    case TEngineStatus::esWorks: return dark ? QStringLiteral("#6fd08c") : QStringLiteral("#1e7b34");
    case TEngineStatus::esWarning: return dark ? QStringLiteral("#f0b449") : QStringLiteral("#9a6200");
    case TEngineStatus::esBroken: break;
    }
    return dark ? QStringLiteral("#ff7b72") : QStringLiteral("#b3261e");
}

// Widgets added to a window on the screen are shown only later; the size is computed now.
void ShowWidgetsOf(QLayout *layout)
{
    // Nested layouts are walked too, because the fix buttons sit in a row layout inside a grid
    // cell.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *w = item->widget())
            w->show();
        else if (QLayout *inner = item->layout())
            ShowWidgetsOf(inner);
    }
}

// Plain text format keeps names, paths and messages from being read as markup when they contain
// angle brackets.
QLabel *PlainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TEngineCheckForm::TEngineCheckForm(TAppCore &Core, QWidget *parent) : QDialog(parent), FCore(Core)
{
    setObjectName(QStringLiteral("EngineCheckForm"));
    setWindowTitle(tr("Check engines"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    FRows = new QWidget(this);
    FGrid = new QGridLayout(FRows);
    FGrid->setContentsMargins(0, 0, 0, 0);
    FGrid->setHorizontalSpacing(12);
    FGrid->setVerticalSpacing(4);
    FGrid->setColumnStretch(1, 1);
    FSummary = PlainLabel(tr("Checking..."), this);
    FSummary->setObjectName(QStringLiteral("SummaryLabel"));
    FSummary->setWordWrap(true);

    RefreshBtn = new QPushButton(tr("Check again"), this);
    RefreshBtn->setObjectName(QStringLiteral("RefreshBtn"));
    CloseBtn = new QPushButton(tr("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton *b : {RefreshBtn, CloseBtn}) {
        // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press
        // one of them.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(RefreshBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(FRows);
    layout->addStretch(1);
    layout->addWidget(FSummary);
    layout->addLayout(buttons);
    setMinimumWidth(640);

    connect(RefreshBtn, &QPushButton::clicked, this, &TEngineCheckForm::Refresh);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because unique_ptr needs the full type of what it deletes, and the includes above
// supply it for FFix.
TEngineCheckForm::~TEngineCheckForm() = default;

void TEngineCheckForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first look runs once the window is on the screen, so it never opens blank.
    if (!FChecked && !event->spontaneous()) {
        // Set before the timer fires, so a second show event can't queue another look.
        // ShowStatuses sets it as well, which keeps a result put in before the first showing from
        // being replaced.
        FChecked = true;
        QTimer::singleShot(0, this, &TEngineCheckForm::Refresh);
    }
}

void TEngineCheckForm::Clear()
{
    // Taking index 0 until nothing is left works because the later items move up. A taken item
    // belongs to the caller and is deleted here; its widget is a separate object and needs its own
    // removal.
    while (QLayoutItem *item = FGrid->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The deletion waits for the event loop, so without hiding, the old widget would still
            // be visible among the new rows.
            w->hide();
            w->deleteLater(); // a button of it may be the one being clicked
        } else if (QLayout *inner = item->layout()) {
            while (QLayoutItem *sub = inner->takeAt(0)) {
                if (QWidget *w = sub->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete sub;
            }
        }
        delete item;
    }
}

void TEngineCheckForm::Refresh()
{
    if (FBusy)
        return;
    FBusy = true;
    FChecked = true;
    RefreshBtn->setEnabled(false);
    FSummary->setText(tr("Checking..."));
    // The window stays live while every program answers; the answer fills the form.
    FCheck = std::make_unique<TEngineCheck>(FCore);
    // The check and its job are members because the work goes on after Refresh has returned. The
    // signal is connected before Start, so even a job that ends at once is noticed.
    FCheckJob = std::make_unique<TResultJob<QList<TEngineStatus>>>();
    connect(FCheckJob.get(), &TJob::Finished, this, [this] {
        ShowStatuses(FCheckJob->Result());
        RefreshBtn->setEnabled(true);
        FBusy = false;
        // Sent last, so a directly connected receiver finds the new statuses in place, the button
        // enabled and FBusy released.
        Q_EMIT Checked();
    });
    FCheckJob->Start(FCheck->Run());
}

void TEngineCheckForm::ShowStatuses(const QList<TEngineStatus> &Statuses)
{
    FChecked = true;
    FStatuses = Statuses;
    Clear();
    // The next free grid row. A first engine with a problem takes rows 0 (name, state, fixes), 1
    // (details) and 2 (problem); the second then gets its dividing line in row 3 and its name in
    // row 4. Without a problem those two move up by one.
    int row = 0;
    for (const TEngineStatus &s : Statuses) {
        if (row > 0) {
            auto *line = new QFrame(FRows);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            FGrid->addWidget(line, row++, 0, 1, 3);
        }
        auto *name = PlainLabel(s.Name, FRows);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        FGrid->addWidget(name, row, 0, Qt::AlignTop);

        QString state = TEngineCheck::StateText(s.State);
        // The text is extended but the state is unchanged, so the label keeps the broken colour.
        if (s.State == TEngineStatus::esBroken && !s.Needed)
            state += tr(" (not needed with the engine in use)");
        auto *stateLabel = PlainLabel(state, FRows);
        stateLabel->setObjectName(s.Name + QStringLiteral(" state"));
        stateLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(StateColour(s.State)));
        FGrid->addWidget(stateLabel, row, 1, Qt::AlignTop);

        auto *fixes = new QHBoxLayout;
        fixes->setSpacing(6);
        fixes->addStretch(1);
        for (const TEngineStatus::TFix fix : s.Fixes) {
            auto *button = new QPushButton(FixText(fix), FRows);
            button->setObjectName(s.Name + QLatin1Char(' ') + FixText(fix));
            button->setAutoDefault(false);
            // Copied out of s, because the click comes long after the loop and the reference would
            // no longer be valid.
            const TManagedEngine engine = s.Engine;
            connect(button, &QPushButton::clicked, this, [this, engine, fix] { RunFix(engine, fix); });
            // Without an update address there is nothing an Update or Install could fetch.
            if (fix != TEngineStatus::fxRollBack && FCore.SettingsManager
                && !TEngineUpdate::HasSource(FCore.SettingsManager->Settings(), engine)) {
                button->setEnabled(false);
                button->setToolTip(TEngineUpdate::NoSourceText(engine));
            }
            fixes->addWidget(button);
        }
        FGrid->addLayout(fixes, row, 2, Qt::AlignTop | Qt::AlignRight);
        ++row;

        // The path part is added in every case, so the line is never blank: version 2.1 without
        // detail or path reads "Version 2.1 · not found".
        QStringList facts;
        if (!s.Version.isEmpty())
            facts << tr("Version ") + s.Version;
        if (!s.Detail.isEmpty())
            facts << s.Detail;
        facts << (s.Path.isEmpty() ? tr("not found") : s.Path);
        auto *details = PlainLabel(facts.join(QStringLiteral(" \u00b7 ")), FRows);
        details->setObjectName(s.Name + QStringLiteral(" details"));
        details->setWordWrap(true);
        details->setTextInteractionFlags(Qt::TextSelectableByMouse);
        FGrid->addWidget(details, row++, 1, 1, 2);
        if (!s.Problem.isEmpty()) {
            auto *problem = PlainLabel(s.Problem, FRows);
            problem->setObjectName(s.Name + QStringLiteral(" problem"));
            problem->setWordWrap(true);
            FGrid->addWidget(problem, row++, 1, 1, 2);
        }
    }
    FSummary->setText(TEngineCheck::AllNeededWork(Statuses)
                          ? tr("Everything needed for downloads is in place.")
                          : tr("Something needed for downloads is missing. Use the buttons to fix "
                                           "what the program can fix itself."));
    // Wrapped texts need the height that goes with the window's width, also when the
    // window is already on the screen and grows from "Checking...".
    ShowWidgetsOf(FGrid);
    // Applies the new rows to the layout now, so the heights asked for below are those of the new
    // content.
    layout()->activate();
    // A window 700 wide keeps its width and is measured at 700; a narrower one is measured at the
    // 640 minimum. The height follows the content both ways, so the window can also shrink.
    const int w = qMax(width(), minimumWidth());
    const int h = hasHeightForWidth() ? heightForWidth(w) : sizeHint().height();
    resize(w, qMax(h, minimumSizeHint().height()));
}

void TEngineCheckForm::RunFix(TManagedEngine Engine, TEngineStatus::TFix Fix)
{
    if (FBusy)
        return;
    FBusy = true;
    // Blocks the whole window, Close button included, until FixDone enables it again. Both ways
    // out below lead there: a declined question directly, a started job through its Finished
    // signal.
    setEnabled(false);
    // Only a roll back asks first, and with no Confirm function set it goes ahead unasked. A
    // declined question is passed on as success, so no error box appears.
    if (Fix == TEngineStatus::fxRollBack && Prompts.Confirm
        && !Prompts.Confirm(this, tr("Put the previous version back in place?"))) {
        FixDone(true);
        return;
    }
    // The window stays live while the fix runs; its end is shown when it comes.
    FFix = std::make_unique<TEngineUpdate>(FCore);
    FFixJob = std::make_unique<TResultJob<bool>>();
    // HasResult is tested first, so a job that ended without a result counts as failed and its
    // result isn't read.
    connect(FFixJob.get(), &TJob::Finished, this, [this] { FixDone(FFixJob->HasResult() && FFixJob->Result()); });
    FFixJob->Start(Fix == TEngineStatus::fxRollBack ? FFix->RollBack(Engine) : FFix->UpdateOne(Engine));
}

void TEngineCheckForm::FixDone(bool ok)
{
    setEnabled(true);
    // Must be released before the Refresh below, which returns at once while FBusy is set.
    FBusy = false;
    if (!ok && Prompts.Error) {
        const TLogItemList &logs = FCore.Logs();
        // Searches the log from its end and shows the first error met, so one failure gives at
        // most one box. A log without an error entry gives none.
        for (auto it = logs.crbegin(); it != logs.crend(); ++it) {
            if (it->LogType == ltError) {
                Prompts.Error(this, tr("Error"), it->Msg);
                break;
            }
        }
    }
    // Also runs after a failed or declined fix, so the rows show the state found now and not the
    // one from before.
    Refresh();
}
