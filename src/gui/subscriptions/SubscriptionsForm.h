#pragma once
#include "gui/widgets/SubWindow.h"

#include <functional>
#include <memory>

class QPlainTextEdit;
class QProcess;
class QPushButton;
class QTableView;
class TAppCore;
class TConsoleLineAssembler;
class TSubscriptionListModel;

// The followed playlists, channels and feeds: listed, removed and checked. A check is
// the headless program's "sync" run beside the window, so the window and a timer's run
// share one lock and never fetch an entry twice.
class TSubscriptionsForm : public TSubWindow
{
    Q_OBJECT
public:
    explicit TSubscriptionsForm(TAppCore &core);
    ~TSubscriptionsForm() override;

    // The history changed (a check downloaded something).
    std::function<void()> HistoryChanged;

    void Reload();
    // Starts a check unless one runs; its lines appear below the list.
    void CheckSubscriptions();
    bool IsChecking() const;
    QTableView *List() const { return FList; }

    // The headless program beside this one.
    static QString SyncProgram();
    // Runs another program with the same arguments (a stand-in in tests).
    void SetSyncProgram(const QString &program) { FSyncProgram = program; }
    QString OutputText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RemoveClick();
    void UpdateButtons();
    void CheckOutput();
    void CheckFinished();

    TAppCore &FCore;
    TSubscriptionListModel *FModel = nullptr;
    QTableView *FList = nullptr;
    QPlainTextEdit *FOutput = nullptr;
    QPushButton *FRemoveBtn = nullptr;
    QPushButton *FCheckBtn = nullptr;
    QProcess *FCheck = nullptr;
    QString FSyncProgram;
    std::unique_ptr<TConsoleLineAssembler> FLines;
    bool FLineOpen = false; // the last line shown may still be rewritten
};
