#pragma once
#include "gui/widgets/SubWindow.h"

#include "core/util/Task.h"

#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TAppCore;
class TAppOperations;
class TSubscriptionEditForm;
class TSubscriptionListModel;
class TSubscriptionSync;

// The followed playlists, channels and feeds: their pictures, titles, last and next
// check, choices, folders and filters, edited, removed and checked. A check runs in this
// program (the same one the headless "sync" runs); what it downloads are rows of the main
// list while it runs. It shares one lock with a timer's run, so the two never fetch an
// entry twice. The daily timer is switched on and off here.
class TSubscriptionsForm : public TSubWindow
{
    Q_OBJECT
public:
    TSubscriptionsForm(TAppCore &core, TAppOperations &ops);
    ~TSubscriptionsForm() override;

    // The history changed (a check downloaded something).
    std::function<void()> HistoryChanged;

    void Reload();
    // Starts a check unless one runs; its lines appear below the list.
    void CheckSubscriptions();
    // Stops the running check (its listings and downloads).
    void StopCheck();
    bool IsChecking() const;
    QTableView *List() const { return FList; }
    QString OutputText() const;
    // Opens the editor of the selected subscription (not modal); null without a selection.
    TSubscriptionEditForm *EditSelected();
    // The daily check is on (its timer's files are there).
    static bool IsTimerOn();

    // The headless program beside this one, which the daily timer runs.
    static QString SyncProgram();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RemoveClick();
    void UpdateButtons();
    void TimerToggled(bool on);
    void AddLine(const QString &line);
    TTask<void> RunCheck();

    TAppCore &FCore;
    TAppOperations &FOps;
    TSubscriptionListModel *FModel = nullptr;
    QTableView *FList = nullptr;
    QPlainTextEdit *FOutput = nullptr;
    QPushButton *FEditBtn = nullptr;
    QPushButton *FRemoveBtn = nullptr;
    QPushButton *FCheckBtn = nullptr;
    QCheckBox *FDaily = nullptr;
    std::unique_ptr<TVoidJob> FCheck;
    std::unique_ptr<TSubscriptionSync> FSync;
    QPointer<TSubscriptionEditForm> FEditor;
};
