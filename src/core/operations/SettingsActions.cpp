#include "core/operations/SettingsActions.h"

#include "core/app/AppCore.h"
#include "core/catalogue/FormatDataAccess.h"
#include "core/engine/SitePacing.h"
#include "core/batch/BatchModeLaunchManager.h"
#include "core/settings/SettingsManager.h"
#include "core/util/Methods.h"

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

TSettingsActions::TSettingsActions(TAppCore &Core) : FCore(Core) {}

const TSettings &TSettingsActions::Load()
{
    FCore.SettingsManager->Load();
    return FCore.SettingsManager->Settings();
}

void TSettingsActions::Save(const TSettings &Settings)
{
    // The next start would empty such a folder, finished downloads and all.
    if (const QString problem = FCore.OutputFolderProblem(Settings.OutputFolderPath); !problem.isEmpty())
        throw std::invalid_argument(problem.toStdString());
    // A pacing the program cannot read would quietly treat the sites as it did before.
    if (const QString problem = SitePacing::Problem(Settings.SitePacing); !problem.isEmpty())
        throw std::invalid_argument(problem.toStdString());
    FCore.SettingsManager->SetSettings(Settings);
    FCore.SettingsManager->Save();
    // A running batch takes a new parallel count at once, not only when a row joins.
    if (FCore.IsBatchDownloadMode && FCore.BatchModeLaunchManager && !FCore.BatchModeLaunchManager->IsFinished())
        FCore.BatchModeLaunchManager->ChangeProcessCount(Settings.ProcessCount);
}

void TSettingsActions::ResetToDefaults()
{
    TSettingsManager &manager = *FCore.SettingsManager;
    TSettings defaults = manager.DefaultSettings();
    // Service addresses are set up by whoever installed the program, not in the dialog;
    // a reset of the user's choices must not switch the services off.
    defaults.Services = manager.Settings().Services;
    manager.SetSettings(defaults);
    manager.Save();
    if (FCore.FormatDataAccess) {
        FCore.FormatDataAccess->ResetOrder();
        FCore.FormatDataAccess->LoadData();
    }
}

int TSettingsActions::MoveFormatUp(int ListIndex)
{
    TFormatDataAccess *formats = FCore.FormatDataAccess.get();
    if (!formats || ListIndex <= 0 || ListIndex >= formats->InterfaceFormats().size())
        return -1;
    formats->MoveUp(ListIndex);
    formats->LoadData();
    return ListIndex - 1;
}

int TSettingsActions::MoveFormatDown(int ListIndex)
{
    TFormatDataAccess *formats = FCore.FormatDataAccess.get();
    if (!formats)
        return -1;
    const int count = int(formats->InterfaceFormats().size());
    if (ListIndex < 0 || ListIndex >= count - 1)
        return -1;
    formats->MoveDown(ListIndex, count);
    formats->LoadData();
    return ListIndex + 1;
}

QStringList TSettingsActions::FormatTexts() const
{
    QStringList texts;
    if (FCore.FormatDataAccess)
        for (const TInterfaceFormatPtr &format : FCore.FormatDataAccess->InterfaceFormats())
            texts.append(format->Text());
    return texts;
}

void TSettingsActions::AssociateProjectFiles()
{
    TAppCore::RegisterProjectFileType();
}

int TSettingsActions::MaxProcessCount()
{
    return 4 * qMax(1, QThread::idealThreadCount());
}
