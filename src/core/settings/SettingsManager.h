#pragma once
#include "core/settings/Settings.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TIniFile;
class TAccountPasswords;

// Loads and saves settings.ini. The file is the single source of truth: Load replaces
// every field from it, falling back to the factory defaults for missing or unreadable
// keys. Sections and keys the program does not know are kept on Save.
class TSettingsManager
{
public:
    TSettingsManager(const QString &settingsFilePath, const QString &defaultOutputFolder);
    virtual ~TSettingsManager();

    // Reads the file again only when it changed since the last Load (or the settings in
    // memory were changed without saving): every new row and every download asks for
    // the settings as the file has them, and parsing it 10,000 times cost seconds.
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
    void SetOnLoaded(std::function<void(TSettings &)> onLoaded);

    // The account password for this run only, ahead of the keyring's (a password read from
    // standard input, or asked for where no keyring answers). It never reaches the file.
    void KeepPasswordForRun(const QString &password);
    // Whether the passwords outlive this run: a keyring (Secret Service) keeps them.
    bool KeyringAvailable() const;
    // Tests: behave as if no keyring answered.
    void SetKeyringDisabled(bool disabled);

    // While one of these lives, Load reads the file at most once: rows added in bulk
    // between two passes of the event loop follow one reading of the settings.
    class TLoadOnce
    {
    public:
        explicit TLoadOnce(TSettingsManager *manager);
        ~TLoadOnce();
        TLoadOnce(const TLoadOnce &) = delete;
        TLoadOnce &operator=(const TLoadOnce &) = delete;

    private:
        TSettingsManager *FManager;
    };

private:
    // Moves passwords still in the file out of it, and fills in the known ones.
    void LoadPasswords(TIniFile &ini, const QString &filePassword, const QString &fileProxy, TSettings &s);
    void WriteFile(const TIniFile &ini) const;
    std::unique_ptr<TAccountPasswords> FPasswords;
    QString FRunPassword;
    bool FMovedPasswords = false;

    int FLoadOnceDepth = 0;
    bool FLoadedOnce = false;

    // What tells that settings.ini changed: its size and time, and whether it exists.
    struct TFileStamp
    {
        bool Exists = false;
        qint64 Size = 0;
        qint64 Modified = 0; // in the file clock's ticks
        bool operator==(const TFileStamp &) const = default;
    };
    TFileStamp Stamp() const;
    bool LoadedIsCurrent(const TFileStamp &stamp) const;

    std::function<void(TSettings &)> FOnLoaded;
    // The settings as the last Load made them, and the file they came from.
    TSettings FLoaded;
    std::optional<TFileStamp> FLoadedStamp;
    // The keys of the downloaded files' media (name, cuts, metadata, chapters, subtitles).
    void LoadMedia(const TIniFile &ini, TSettings &s) const;
    void SaveMedia(TIniFile &ini, const TSettings &s) const;

    QString FSettingsFilePath;
    TSettings FSettings;
    TSettings FDefaultSettings;
    bool FOutputFolderReported = false;
    QString FReportedOutputFolder;
};
