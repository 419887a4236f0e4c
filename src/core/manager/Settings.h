#pragma once
#include "types/Settings.h"

#include <QString>

#include <functional>

class TIniFile;

// Loads and saves settings.ini. The file is the single source of truth: Load replaces
// every field from it, falling back to the factory defaults for missing or unreadable
// keys. Sections and keys the program does not know are kept on Save.
class TSettingsManager
{
public:
    TSettingsManager(const QString &settingsFilePath, const QString &defaultOutputFolder);
    virtual ~TSettingsManager();

    void Load();
    // Throws std::runtime_error when the file cannot be written.
    void Save();

    TSettings &Settings() { return FSettings; }
    const TSettings &Settings() const { return FSettings; }
    void SetSettings(const TSettings &settings) { FSettings = settings; }
    const TSettings &DefaultSettings() const { return FDefaultSettings; }
    QString SettingsFilePath() const { return FSettingsFilePath; }

    // Applied after every Load: values chosen for this run only (options of the headless
    // program) that must survive the reloads before each download and never reach the file.
    std::function<void(TSettings &)> OnLoaded;

private:
    // The keys of the downloaded files' media (name, cuts, metadata, chapters, subtitles).
    void LoadMedia(const TIniFile &ini, TSettings &s) const;
    void SaveMedia(TIniFile &ini, const TSettings &s) const;

    QString FSettingsFilePath;
    TSettings FSettings;
    TSettings FDefaultSettings;
    bool FOutputFolderReported = false;
    QString FReportedOutputFolder;
};
