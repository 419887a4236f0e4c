/*
 * Reads settings.ini into a TSettings in memory and writes it back, with the passwords diverted to
 * TAccountPasswords. Load is cheap to repeat: it returns early when neither the file's stamp nor
 * the settings in memory have changed since the last read. Otherwise it reads the keys over the
 * defaults, fetches the passwords, runs the caller's hook and keeps a copy for the next
 * comparison. Save merges the settings into the file's present content and drops the stamp, so
 * that the next Load reads again. Both write through WriteFile, which throws on failure; Load
 * catches that, Save passes it on.
 */
#include "core/settings/SettingsManager.h"
#include "core/settings/AccountPasswords.h"

#include "platform/IniFile.h"
#include "core/log/FileLogger.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>

#include <QFile>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

// Sections of settings.ini. Services is only read here: Save sets keys in the other two and none
// in that one.
const QString General = QStringLiteral("General");
const QString User = QStringLiteral("User");
const QString Services = QStringLiteral("Services");

// Longest value a key yields; longer values are cut.
constexpr int MaxValueLength = 2047;

// The default stands in only for a missing key. A key that is present with an empty value yields
// the empty text.
QString ReadString(const TIniFile &ini, const QString &section, const QString &key, const QString &def)
{
    const std::optional<QString> v = ini.Value(section, key);
    return v ? v->left(MaxValueLength) : def;
}

// Text that is no whole 32-bit number yields the default, not 0: "", "abc", "3.5" and
// "99999999999" all do. Blanks around the number are dropped. "0x1F" gives 31, while "-0x10" does
// not start with 0x, fails as a decimal number and gives the default.
int ReadInteger(const TIniFile &ini, const QString &section, const QString &key, int def)
{
    const std::optional<QString> v = ini.Value(section, key);
    if (!v)
        return def;
    const QString text = v->left(MaxValueLength).trimmed();
    bool ok = false;
    if (text.size() > 2 && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // Hex is taken as the 32-bit pattern, so 0xFFFFFFFF is -1.
        const uint value = text.mid(2).toUInt(&ok, 16);
        return ok ? int(value) : def;
    }
    const int value = text.toInt(&ok, 10);
    return ok ? value : def;
}

// Goes through the integer reader, so 2 or -1 count as true, while a word such as "true" is no
// number and gives the default.
bool ReadBool(const TIniFile &ini, const QString &section, const QString &key, bool def)
{
    return ReadInteger(ini, section, key, def ? 1 : 0) != 0;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// No file is read here. Only the defaults are set up, and FSettings holds none of them until Load
// runs.
TSettingsManager::TSettingsManager(const QString &settingsFilePath, const QString &defaultOutputFolder)
    : FPasswords(std::make_unique<TAccountPasswords>()), FSettingsFilePath(settingsFilePath)
{
    // Fields not named below keep the initial values of TSettings, which are not all empty: the
    // three Notify flags start as true, so notifications are on by default.
    TSettings &d = FDefaultSettings;
    d.OutputFolderPath = defaultOutputFolder;
    d.ProcessCount = QThread::idealThreadCount();
    d.CheckUpdateAtStart = true;
    d.CheckBackendAtStart = true;
    d.PreferedSubLang = QStringLiteral("en");
    d.PreferedFormatCode = QStringLiteral("140");
    d.ShowImage = true;
    // A new installation never replaces a file of the same name (a later video that a
    // stranger titled like an earlier one); replacing is the user's own choice.
    d.Overwrite = 1;
    d.SpeedLimit = 0;
    d.UseUserName = false;
    d.UseYoutubeDl = false;
    d.SkinIndex = 0;
    d.UseOnlineCache = true;
    d.RestoreSession = true;
    d.WriteMetadata = true;
    d.SponsorCategories = QStringLiteral("sponsor");
    // Every site at most three runs at once; YouTube, which limits hard, gets pauses too.
    d.SitePacing = QStringLiteral("*: runs=3; youtube.com: runs=2 requests=0.75 interval=2 max-interval=6");
    // 3 is also the most that Load accepts; a higher default would need a wider clamp there.
    d.AutoRetries = 3;
}

// Defined here, where TAccountPasswords is a complete type, as unique_ptr needs that to delete it.
TSettingsManager::~TSettingsManager() = default;

// Dropping the stamp makes the next Load that TLoadOnce does not hold back read the file in full.
// Otherwise the new hook would not run until the file or the settings changed.
void TSettingsManager::SetOnLoaded(std::function<void(TSettings &)> onLoaded)
{
    FOnLoaded = std::move(onLoaded);
    FLoadedStamp.reset();
}

TSettingsManager::TFileStamp TSettingsManager::Stamp() const
{
    // Plain file times: QFileInfo gives local times, and converting them read the time
    // zone file on every call.
    namespace fs = std::filesystem;
    // encodeName gives the path in the bytes the file system uses, so names outside ASCII are
    // found too.
    const fs::path path = QFile::encodeName(FSettingsFilePath).toStdString();
    std::error_code error;
    TFileStamp stamp;
    // The overloads with an error code do not throw. A missing file sets the code, and Exists
    // becomes false.
    stamp.Size = qint64(fs::file_size(path, error));
    stamp.Exists = !error;
    if (stamp.Exists)
        stamp.Modified = qint64(fs::last_write_time(path, error).time_since_epoch().count());
    // Covers a file that vanishes between the two calls: it ends in the same blank stamp as one
    // that was missing from the start, not in a half-filled one.
    if (error)
        stamp = TFileStamp{};
    return stamp;
}

bool TSettingsManager::LoadedIsCurrent(const TFileStamp &stamp) const
{
    // An unset FLoadedStamp means that nothing was loaded yet or that a fresh read was asked for.
    if (!FLoadedStamp || !(*FLoadedStamp == stamp))
        return false;
    // A file written moments ago may change again within the same tick of the file
    // system's clock without its stamp showing it: read it again.
    using Clock = std::filesystem::file_time_type::clock;
    // Modified holds ticks of this same clock, so it can be turned back into a duration. A file
    // written 1.5 seconds ago is read again, one written 3 seconds ago is not. A file dated in the
    // future has a negative age, which is also below two seconds, so it is read again too.
    const auto age = Clock::now().time_since_epoch() - Clock::duration(stamp.Modified);
    if (stamp.Exists && age < std::chrono::seconds(2))
        return false;
    // Settings changed in memory and not saved are replaced by the file's, as always.
    return FSettings == FLoaded;
}

// While such an object lives, only the first Load of its manager does the work; later ones return
// at once, even if the file changes. The depth counter lets scopes nest: the outermost one resets
// FLoadedOnce, and an inner one shares the load already done. With a null manager the object does
// nothing.
TSettingsManager::TLoadOnce::TLoadOnce(TSettingsManager *manager) : FManager(manager)
{
    if (FManager && FManager->FLoadOnceDepth++ == 0)
        FManager->FLoadedOnce = false;
}

// The count must come back to 0, or Load would go on returning early. The manager therefore has to
// outlive the object.
TSettingsManager::TLoadOnce::~TLoadOnce()
{
    if (FManager)
        --FManager->FLoadOnceDepth;
}

void TSettingsManager::Load()
{
    if (FLoadOnceDepth > 0) {
        if (FLoadedOnce)
            return;
        // Set before the stamp is compared, so a Load that finds everything current also counts as
        // the scope's one load.
        FLoadedOnce = true;
    }
    // Taken before the file is read. If another program writes in between, this stamp is the older
    // one, the next comparison fails and the file is read again; a stamp taken afterwards would
    // hide that change.
    const TFileStamp stamp = Stamp();
    if (LoadedIsCurrent(stamp))
        return;
    TIniFile ini;
    ini.LoadFromFile(FSettingsFilePath); // a missing file reads as an empty one
    const TSettings &d = FDefaultSettings;
    TSettings &s = FSettings;
    s.OutputFolderPath = ReadString(ini, General, QStringLiteral("OutputFolderPath"), d.OutputFolderPath);
    // An empty or relative folder would put downloads wherever the program happens to
    // run (the root folder, the current folder): use the default, as for no value.
    if (s.OutputFolderPath.trimmed().isEmpty() || QDir::isRelativePath(s.OutputFolderPath)) {
        // " /videos" ends up here too, as the leading blank makes it a relative path. The
        // comparison lets a different bad value be reported, while the same one stays quiet.
        if (!FOutputFolderReported || FReportedOutputFolder != s.OutputFolderPath)
            Log(QStringLiteral("Output folder \"%1\" is not a full path; using \"%2\"")
                .arg(s.OutputFolderPath, d.OutputFolderPath),
                QStringLiteral("Warning"));
        // Settings are read again before every row and download: say it once.
        FOutputFolderReported = true;
        // The rejected text has to be remembered before the next line replaces it with the
        // default.
        FReportedOutputFolder = s.OutputFolderPath;
        s.OutputFolderPath = d.OutputFolderPath;
    }
    s.ProcessCount = ReadInteger(ini, General, QStringLiteral("ProcessCount"), d.ProcessCount);
    s.CheckUpdateAtStart = ReadBool(ini, General, QStringLiteral("CheckUpdateAtStart"), d.CheckUpdateAtStart);
    s.CheckBackendAtStart = ReadBool(ini, General, QStringLiteral("CheckBackendAtStart"), d.CheckBackendAtStart);
    s.PreferedSubLang = ReadString(ini, General, QStringLiteral("PreferedSubLang"), d.PreferedSubLang);
    s.PreferedFormatCode = ReadString(ini, General, QStringLiteral("PreferedFormatCode"), d.PreferedFormatCode);
    s.ShowImage = ReadBool(ini, General, QStringLiteral("ShowImage"), d.ShowImage);
    // A settings file of an older version without the key had the old default.
    s.Overwrite = ReadInteger(ini, General, QStringLiteral("Overwrite"), QFileInfo::exists(FSettingsFilePath) ? 0 : d.Overwrite);
    s.SpeedLimit = ReadInteger(ini, General, QStringLiteral("SpeedLimit"), d.SpeedLimit);
    s.UseUserName = ReadBool(ini, User, QStringLiteral("UseUserName"), d.UseUserName);
    s.UserName = ReadString(ini, User, QStringLiteral("UserName"), d.UserName);
    // Older versions kept the password here; it is read once, to move it to the keyring.
    const QString filePassword = ReadString(ini, User, QStringLiteral("Password"), QString());
    // " http://p:8080 " is no address the engines understand.
    const QString fileProxy = ReadString(ini, General, QStringLiteral("Proxy"), d.Proxy).trimmed();
    // The engine choice lives under a second-generation key; the old key is ignored.
    s.UseYoutubeDl = ReadBool(ini, General, QStringLiteral("UseYoutubeDl2"), d.UseYoutubeDl);
    s.SkinIndex = ReadInteger(ini, General, QStringLiteral("SkinIndex"), d.SkinIndex);
    s.UseOnlineCache = ReadBool(ini, General, QStringLiteral("UseOnlineCache"), d.UseOnlineCache);
    s.RestoreSession = ReadBool(ini, General, QStringLiteral("RestoreSession"), d.RestoreSession);
    s.WatchClipboard = ReadBool(ini, General, QStringLiteral("WatchClipboard"), d.WatchClipboard);
    s.EnginePath = ReadString(ini, General, QStringLiteral("EnginePath"), d.EnginePath);
    s.NotifyBatchEnd = ReadBool(ini, General, QStringLiteral("NotifyBatchEnd"), d.NotifyBatchEnd);
    s.NotifyFailure = ReadBool(ini, General, QStringLiteral("NotifyFailure"), d.NotifyFailure);
    s.NotifySubscription = ReadBool(ini, General, QStringLiteral("NotifySubscription"), d.NotifySubscription);
    s.EngineChannel = ReadInteger(ini, General, QStringLiteral("EngineChannel"), d.EngineChannel);
    s.KeepEngineVersion = ReadBool(ini, General, QStringLiteral("KeepEngineVersion"), d.KeepEngineVersion);
    s.Impersonate = ReadBool(ini, General, QStringLiteral("Impersonate"), d.Impersonate);
    s.ExtraEngineArgs = ReadString(ini, General, QStringLiteral("ExtraEngineArgs"), d.ExtraEngineArgs);
    s.CookiesSource = ReadInteger(ini, User, QStringLiteral("CookiesSource"), d.CookiesSource);
    s.CookiesBrowser = ReadString(ini, User, QStringLiteral("CookiesBrowser"), d.CookiesBrowser);
    s.CookiesBrowserProfile = ReadString(ini, User, QStringLiteral("CookiesBrowserProfile"), d.CookiesBrowserProfile);
    s.CookiesFile = ReadString(ini, User, QStringLiteral("CookiesFile"), d.CookiesFile);
    s.PlaylistFolders = ReadBool(ini, General, QStringLiteral("PlaylistFolders"), d.PlaylistFolders);
    s.SitePacing = ReadString(ini, General, QStringLiteral("SitePacing"), d.SitePacing);
    // Values out of range go to the nearest limit: 10 gives 3 and -1 gives 0.
    s.AutoRetries = std::clamp(ReadInteger(ini, General, QStringLiteral("AutoRetries"), d.AutoRetries), 0, 3);
    LoadMedia(ini, s);
    s.Language = ReadString(ini, General, QStringLiteral("Language"), d.Language).trimmed();

    const TServiceSettings &ds = d.Services;
    TServiceSettings &ss = s.Services;
    // A key missing from the section gives the built-in address. A key with nothing after it gives
    // an empty one, which is how a user switches off a service that has a default.
    auto svc = [&](const char *key, const QString &def) { return ReadString(ini, Services, QLatin1String(key), def); };
    ss.WatchHost = svc("WatchHost", ds.WatchHost);
    ss.MakerSiteUrl = svc("MakerSiteUrl", ds.MakerSiteUrl);
    ss.VideoInfoCacheUrl = svc("VideoInfoCacheUrl", ds.VideoInfoCacheUrl);
    ss.VideoInfoCacheClientId = svc("VideoInfoCacheClientId", ds.VideoInfoCacheClientId);
    ss.VideoInfoCacheClientSecret = svc("VideoInfoCacheClientSecret", ds.VideoInfoCacheClientSecret);
    ss.FeedbackUrl = svc("FeedbackUrl", ds.FeedbackUrl);
    ss.FeedbackClientId = svc("FeedbackClientId", ds.FeedbackClientId);
    ss.FeedbackClientSecret = svc("FeedbackClientSecret", ds.FeedbackClientSecret);
    ss.YtDlpLatestUrl = svc("YtDlpLatestUrl", ds.YtDlpLatestUrl);
    ss.YtDlpDownloadUrl = svc("YtDlpDownloadUrl", ds.YtDlpDownloadUrl);
    ss.YtDlpChecksumUrl = svc("YtDlpChecksumUrl", ds.YtDlpChecksumUrl);
    ss.YoutubeDlLatestUrl = svc("YoutubeDlLatestUrl", ds.YoutubeDlLatestUrl);
    ss.YoutubeDlDownloadUrl = svc("YoutubeDlDownloadUrl", ds.YoutubeDlDownloadUrl);
    ss.YoutubeDlChecksumUrl = svc("YoutubeDlChecksumUrl", ds.YoutubeDlChecksumUrl);
    ss.YtDlpNightlyLatestUrl = svc("YtDlpNightlyLatestUrl", ds.YtDlpNightlyLatestUrl);
    ss.YtDlpNightlyDownloadUrl = svc("YtDlpNightlyDownloadUrl", ds.YtDlpNightlyDownloadUrl);
    ss.YtDlpNightlyChecksumUrl = svc("YtDlpNightlyChecksumUrl", ds.YtDlpNightlyChecksumUrl);
    ss.JsRuntimeLatestUrl = svc("JsRuntimeLatestUrl", ds.JsRuntimeLatestUrl);
    ss.JsRuntimeDownloadUrl = svc("JsRuntimeDownloadUrl", ds.JsRuntimeDownloadUrl);
    ss.JsRuntimeChecksumUrl = svc("JsRuntimeChecksumUrl", ds.JsRuntimeChecksumUrl);
    ss.SponsorBlockUrl = svc("SponsorBlockUrl", ds.SponsorBlockUrl).trimmed();
    // Needs s.UserName, read above, as the key of the account password. It runs before the hook so
    // that the hook sees the settings with their passwords.
    LoadPasswords(ini, filePassword, fileProxy, s);
    if (FOnLoaded)
        FOnLoaded(FSettings);
    // Whatever is logged from here on hides them.
    RememberSecret(FSettings.Password.trimmed());
    RememberProxySecret(FSettings.Proxy);
    // Copied after the hook, so that the hook's own changes do not look like unsaved edits, which
    // would cause a full read on every call.
    FLoaded = FSettings;
    // When LoadPasswords has rewritten the file, the stamp from the start describes the old
    // content and would force another read. The new one belongs to the content that matches
    // memory.
    FLoadedStamp = FMovedPasswords ? Stamp() : stamp;
    FMovedPasswords = false;
}

// Works in two steps: passwords found in the file are handed to FPasswords and blanked in the
// file, then the settings are filled from FPasswords. The second step is thus the same whether a
// password was just moved or has been in the keyring for long. ini must be the content Load has
// read, because it is written back with two keys changed.
void TSettingsManager::LoadPasswords(TIniFile &ini, const QString &filePassword, const QString &fileProxy, TSettings &s)
{
    const TProxyParts proxy = TProxyParts::Split(fileProxy);
    // A password still in the file is moved out of it: into the keyring, or into memory
    // for this run where no keyring answers. The file keeps its layout, an empty value.
    if (!filePassword.isEmpty() || !proxy.Password.isEmpty()) {
        QString error;
        // An empty password would make FPasswords delete the keyring's entry, so each one is
        // passed on only when the file really holds it.
        if (!filePassword.isEmpty())
            FPasswords->SetAccountPassword(s.UserName, filePassword, &error);
        if (!proxy.Password.isEmpty())
            FPasswords->SetProxyPassword(proxy.Host, proxy.Password, &error);
        ini.SetValue(User, QStringLiteral("Password"), QString());
        ini.SetValue(General, QStringLiteral("Proxy"), proxy.WithoutPassword);
        // Registered before the messages below, which may quote an error text of the keyring or of
        // the failed write.
        RememberSecret(filePassword.trimmed());
        RememberSecret(proxy.Password);
        try {
            // If this throws, the file still holds the passwords and FMovedPasswords stays false.
            // FPasswords has them in memory by now, so the run goes on with them, and the next
            // Load that reads the file tries again.
            WriteFile(ini);
            FMovedPasswords = true;
            // error stays empty when no keyring answers, since keeping a password in memory counts
            // as success. That is why KeyringAvailable is asked as well.
            Log(FPasswords->KeyringAvailable() && error.isEmpty()
                    ? QStringLiteral("The passwords of settings.ini were moved into the keyring")
                    : QStringLiteral("The passwords of settings.ini were removed from it; no keyring keeps them (%1)")
                          .arg(error.isEmpty() ? QStringLiteral("no Secret Service answers") : error),
                QStringLiteral("Info"));
        } catch (const std::exception &e) {
            Log(QStringLiteral("Cannot remove the passwords from settings.ini: %1").arg(QString::fromStdString(e.what())),
                QStringLiteral("Error"));
        }
    }
    // A password given for this run goes before the stored one.
    s.Password = FRunPassword.isEmpty() ? FPasswords->AccountPassword(s.UserName) : FRunPassword;
    s.Proxy = proxy.HasUser ? proxy.With(FPasswords->ProxyPassword(proxy.Host)) : fileProxy;
}

// The password reaches the settings through LoadPasswords, so the stamp is dropped to make the
// next full Load pick it up. This call stores it in neither the file nor the keyring. An empty
// text lifts it again, and Save clears it.
void TSettingsManager::KeepPasswordForRun(const QString &password)
{
    FRunPassword = password;
    FLoadedStamp.reset();
}

bool TSettingsManager::KeyringAvailable() const
{
    return FPasswords->KeyringAvailable();
}

// Applies to keyring calls from here on; passwords already in memory stay known.
void TSettingsManager::SetKeyringDisabled(bool disabled)
{
    FPasswords->SetKeyringDisabled(disabled);
}

// Has to read the keys that SaveMedia writes, with the same names. A setting added to one needs
// its line in the other, or its value is lost at the next full Load.
void TSettingsManager::LoadMedia(const TIniFile &ini, TSettings &s) const
{
    const TSettings &d = FDefaultSettings;
    s.NameTemplate = ReadString(ini, General, QStringLiteral("NameTemplate"), d.NameTemplate);
    s.ExactCuts = ReadBool(ini, General, QStringLiteral("ExactCuts"), d.ExactCuts);
    s.WriteMetadata = ReadBool(ini, General, QStringLiteral("WriteMetadata"), d.WriteMetadata);
    s.SplitChapters = ReadBool(ini, General, QStringLiteral("SplitChapters"), d.SplitChapters);
    // Keeps the choice within its three values: 7 gives 2 and -1 gives 0. The same holds for
    // SponsorSegments.
    s.SubtitleFile = qBound(0, ReadInteger(ini, General, QStringLiteral("SubtitleFile"), d.SubtitleFile), 2);
    s.SponsorSegments = qBound(0, ReadInteger(ini, General, QStringLiteral("SponsorSegments"), d.SponsorSegments), 2);
    s.SponsorCategories = ReadString(ini, General, QStringLiteral("SponsorCategories"), d.SponsorCategories);
}

// Changes ini in memory only; nothing reaches the disk until Save calls WriteFile.
void TSettingsManager::SaveMedia(TIniFile &ini, const TSettings &s) const
{
    ini.SetValue(General, QStringLiteral("NameTemplate"), s.NameTemplate);
    ini.SetValue(General, QStringLiteral("ExactCuts"), BoolText(s.ExactCuts));
    ini.SetValue(General, QStringLiteral("WriteMetadata"), BoolText(s.WriteMetadata));
    ini.SetValue(General, QStringLiteral("SplitChapters"), BoolText(s.SplitChapters));
    ini.SetValue(General, QStringLiteral("SubtitleFile"), QString::number(s.SubtitleFile));
    ini.SetValue(General, QStringLiteral("SponsorSegments"), QString::number(s.SponsorSegments));
    ini.SetValue(General, QStringLiteral("SponsorCategories"), s.SponsorCategories);
}

// Throws std::runtime_error when the file cannot be written, so callers must be ready for it. A
// new setting of General or User needs a line here as well as in Load.
void TSettingsManager::Save()
{
    TIniFile ini;
    ini.LoadFromFile(FSettingsFilePath); // keep what we do not own
    const TSettings &s = FSettings;
    ini.SetValue(General, QStringLiteral("OutputFolderPath"), s.OutputFolderPath);
    ini.SetValue(General, QStringLiteral("ProcessCount"), QString::number(s.ProcessCount));
    ini.SetValue(General, QStringLiteral("CheckUpdateAtStart"), BoolText(s.CheckUpdateAtStart));
    ini.SetValue(General, QStringLiteral("CheckBackendAtStart"), BoolText(s.CheckBackendAtStart));
    ini.SetValue(General, QStringLiteral("PreferedSubLang"), s.PreferedSubLang);
    ini.SetValue(General, QStringLiteral("PreferedFormatCode"), s.PreferedFormatCode);
    ini.SetValue(General, QStringLiteral("ShowImage"), BoolText(s.ShowImage));
    ini.SetValue(General, QStringLiteral("Overwrite"), QString::number(s.Overwrite));
    ini.SetValue(General, QStringLiteral("SpeedLimit"), QString::number(s.SpeedLimit));
    ini.SetValue(User, QStringLiteral("UseUserName"), BoolText(s.UseUserName));
    ini.SetValue(User, QStringLiteral("UserName"), s.UserName);
    // The passwords go to the keyring (or stay in memory), never into the file.
    ini.SetValue(User, QStringLiteral("Password"), QString());
    const TProxyParts proxy = TProxyParts::Split(s.Proxy);
    ini.SetValue(General, QStringLiteral("Proxy"), proxy.WithoutPassword);
    QString keyringError;
    // An empty password in the settings deletes the stored one. Both calls share keyringError,
    // which is written only on failure, so a success of the second does not wipe the message of
    // the first. If both fail, the second message is the one logged.
    FPasswords->SetAccountPassword(s.UserName, s.Password, &keyringError);
    // An address without a user carries no password, so the entry kept for its host is left alone
    // instead of being cleared.
    if (proxy.HasUser)
        FPasswords->SetProxyPassword(proxy.Host, proxy.Password, &keyringError);
    FRunPassword.clear(); // the saved password takes its place
    if (!keyringError.isEmpty())
        Log(QStringLiteral("The keyring did not keep the password; it is kept until the program ends: %1").arg(keyringError),
            QStringLiteral("Warning"));
    ini.SetValue(General, QStringLiteral("UseYoutubeDl2"), BoolText(s.UseYoutubeDl));
    ini.SetValue(General, QStringLiteral("SkinIndex"), QString::number(s.SkinIndex));
    ini.SetValue(General, QStringLiteral("UseOnlineCache"), BoolText(s.UseOnlineCache));
    ini.SetValue(General, QStringLiteral("RestoreSession"), BoolText(s.RestoreSession));
    ini.SetValue(General, QStringLiteral("EngineChannel"), QString::number(s.EngineChannel));
    ini.SetValue(General, QStringLiteral("KeepEngineVersion"), BoolText(s.KeepEngineVersion));
    ini.SetValue(General, QStringLiteral("Impersonate"), BoolText(s.Impersonate));
    ini.SetValue(General, QStringLiteral("ExtraEngineArgs"), s.ExtraEngineArgs);
    ini.SetValue(General, QStringLiteral("PlaylistFolders"), BoolText(s.PlaylistFolders));
    ini.SetValue(General, QStringLiteral("SitePacing"), s.SitePacing);
    ini.SetValue(General, QStringLiteral("AutoRetries"), QString::number(s.AutoRetries));
    ini.SetValue(General, QStringLiteral("WatchClipboard"), BoolText(s.WatchClipboard));
    ini.SetValue(General, QStringLiteral("NotifyBatchEnd"), BoolText(s.NotifyBatchEnd));
    ini.SetValue(General, QStringLiteral("NotifyFailure"), BoolText(s.NotifyFailure));
    ini.SetValue(General, QStringLiteral("NotifySubscription"), BoolText(s.NotifySubscription));
    ini.SetValue(General, QStringLiteral("EnginePath"), s.EnginePath);
    ini.SetValue(User, QStringLiteral("CookiesSource"), QString::number(s.CookiesSource));
    ini.SetValue(User, QStringLiteral("CookiesBrowser"), s.CookiesBrowser);
    ini.SetValue(User, QStringLiteral("CookiesBrowserProfile"), s.CookiesBrowserProfile);
    ini.SetValue(User, QStringLiteral("CookiesFile"), s.CookiesFile);
    SaveMedia(ini, s);
    ini.SetValue(General, QStringLiteral("Language"), s.Language);
    WriteFile(ini);
    // Makes the next full Load read the file back, so that the limits applied there, such as 0 to
    // 3 for AutoRetries, also reach the values just saved.
    FLoadedStamp.reset();
}

// Throws std::runtime_error with the path and the reason when the file cannot be opened, written
// or renamed. LoadPasswords only logs that, while Save lets it through.
void TSettingsManager::WriteFile(const TIniFile &ini) const
{
    // Written whole to a temporary file and renamed into place; readable by the user only
    // (it names the account and the cookies).
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QSaveFile f(FSettingsFilePath);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot write " + FSettingsFilePath.toStdString() + ": " + f.errorString().toStdString());
    // Narrowed while the temporary file is still empty, so that others cannot read its content
    // before the rename either.
    f.setPermissions(ownerOnly);
    const QByteArray data = ini.ToText().toUtf8();
    // A short write skips commit, and the destructor of QSaveFile then discards the temporary file
    // and leaves the old settings.ini in place.
    if (f.write(data) != data.size() || !f.commit())
        throw std::runtime_error("Cannot write " + FSettingsFilePath.toStdString() + ": " + f.errorString().toStdString());
    // Repeated on the final path. The result is not looked at, so a failure here does not make the
    // save fail: the content is already in place.
    QFile::setPermissions(FSettingsFilePath, ownerOnly);
}
