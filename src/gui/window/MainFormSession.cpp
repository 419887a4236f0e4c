// The main window's list between runs: the store that keeps it as it changes, and its
// return at the next start (an older version's list read once).
#include "gui/window/MainForm.h"

#include "core/app/AppCore.h"
#include "core/operations/AppOperations.h"
#include "core/project/ListStore.h"
#include "core/project/ProjectController.h"
#include "core/settings/SettingsManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

QString TMainForm::SessionFile() const
{
    return FCore->AppDataFolder.isEmpty() ? QString() : QDir(FCore->AppDataFolder).filePath(QStringLiteral("list.journal"));
}

QString TMainForm::OldSessionFile() const
{
    return FCore->AppDataFolder.isEmpty() ? QString() : QDir(FCore->AppDataFolder).filePath(QStringLiteral("session.mrq"));
}

void TMainForm::RestoreLastSession()
{
    if (FKeptList || SessionFile().isEmpty() || !FCore->SettingsManager || FShutDown)
        return;
    if (ProgressOrWaitBusy()) {
        QTimer::singleShot(200, this, &TMainForm::RestoreLastSession);
        return;
    }
    FKeptList = std::make_unique<TListStore>(FCore->Rows, SessionFile());
    const bool kept = QFileInfo(SessionFile()).isFile() || QFileInfo(OldSessionFile()).isFile();
    if (!FCore->SettingsManager->Settings().RestoreSession || !kept) {
        // Not kept between runs: what a crash left goes, and this run is kept only against one.
        QFile::remove(SessionFile());
        QFile::remove(OldSessionFile());
        FKeptList->StartEmpty();
        FCore->RemoveOrphanParts();
        return;
    }
    // Partial downloads no row owns go once the list is back (a restored row keeps its own).
    auto *job = StartJob(RestoreKeptList());
    connect(job, &TJob::Finished, this, [this] { FCore->RemoveOrphanParts(); });
}

TTask<void> TMainForm::RestoreKeptList()
{
    co_await FOps->Project->RestoreKeptList(FKeptList.get());
    // The list of an older version comes in once and is then kept as this one.
    if (QFileInfo(OldSessionFile()).isFile()) {
        co_await FOps->Project->RestoreSession(OldSessionFile());
        QFile::remove(OldSessionFile());
    }
}
