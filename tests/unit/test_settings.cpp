/*
 * Checks how the settings manager turns an ini file into a settings struct and back. The tests
 * follow one path: write a file or leave it absent, build a manager on that path with a default
 * output folder, call Load, then compare the live settings or the text that Save wrote. Load has
 * to come first, because the live settings are empty until then. The test functions share one
 * temporary directory and one file path in it, and that file is removed after each of them.
 */
#include "TestEnv.h"
#include "core/settings/SettingsManager.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <stdexcept>

#include <sys/stat.h>

namespace {

// Puts the exact bytes on disk, without text mode, so line ends and a byte-order mark reach the
// parser as given. The file is closed when f goes out of scope, so a manager built afterwards sees
// the whole content.
void WriteText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A file that cannot be opened gives a null string, which compares equal to an empty one; a test
// that expects text therefore fails on a missing file.
QString ReadText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Gives the permission bits, or -1 when stat fails, a value no real mode can equal. The mask drops
// the file type: a regular file with st_mode 0100600 comes back as 0600.
int Mode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// One field of the settings as text, so a single data table covers every type.
QString Field(const TSettings &s, const QString &name)
{
    // Booleans become words while numbers stay digits, so the expected column says "true" for
    // ShowImage but "1" for SkinIndex.
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    if (name == u"OutputFolderPath") return s.OutputFolderPath;
    if (name == u"ProcessCount") return QString::number(s.ProcessCount);
    if (name == u"CheckUpdateAtStart") return b(s.CheckUpdateAtStart);
    if (name == u"CheckBackendAtStart") return b(s.CheckBackendAtStart);
    if (name == u"PreferedSubLang") return s.PreferedSubLang;
    if (name == u"PreferedFormatCode") return s.PreferedFormatCode;
    if (name == u"ShowImage") return b(s.ShowImage);
    if (name == u"Overwrite") return QString::number(s.Overwrite);
    if (name == u"SpeedLimit") return QString::number(s.SpeedLimit);
    if (name == u"UseUserName") return b(s.UseUserName);
    if (name == u"UserName") return s.UserName;
    if (name == u"Password") return s.Password;
    if (name == u"Proxy") return s.Proxy;
    if (name == u"UseYoutubeDl") return b(s.UseYoutubeDl);
    if (name == u"SkinIndex") return QString::number(s.SkinIndex);
    if (name == u"UseOnlineCache") return b(s.UseOnlineCache);
    if (name == u"RestoreSession") return b(s.RestoreSession);
    if (name == u"WatchClipboard") return b(s.WatchClipboard);
    // A misspelt field name in a data row gives this text, which matches no expected value, so the
    // row fails instead of passing against an empty string.
    return QStringLiteral("<unknown field>");
}

} // namespace

// The temporary directory lives as long as the test object, so it is shared by the test functions;
// what keeps them apart is cleanup, not a new directory.
class TestSettings : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path() const { return FDir.filePath(QStringLiteral("settings.ini")); }
    // The fallback for an unreadable ProcessCount is the machine's thread count, so the expected
    // text has to be worked out at run time.
    QString Cpus() const { return QString::number(QThread::idealThreadCount()); }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, so no row can read a file
    // that an earlier one left behind. When a test wrote nothing, remove returns false and that is
    // ignored.
    void cleanup() { QFile::remove(Path()); }

    void missingFileGivesDefaults()
    {
        // The second argument is the default output folder; it comes back as OutputFolderPath
        // below because no file overrides it.
        TSettingsManager m(Path(), QStringLiteral("/home/u/Documents/MorvaneVideoDownloader"));
        // Before Load the live settings are empty, not the defaults.
        QCOMPARE(m.Settings().PreferedSubLang, QString());
        QCOMPARE(m.Settings().ProcessCount, 0);
        m.Load();
        const TSettings &s = m.Settings();
        QCOMPARE(s.OutputFolderPath, QStringLiteral("/home/u/Documents/MorvaneVideoDownloader"));
        QCOMPARE(s.ProcessCount, QThread::idealThreadCount());
        QVERIFY(s.CheckUpdateAtStart);
        QVERIFY(s.CheckBackendAtStart);
        QCOMPARE(s.PreferedSubLang, QStringLiteral("en"));
        QCOMPARE(s.PreferedFormatCode, QStringLiteral("140"));
        QVERIFY(s.ShowImage);
        QCOMPARE(s.Overwrite, 1); // "Add index to file name": no file replaced unasked
        QCOMPARE(s.SpeedLimit, 0);
        QVERIFY(!s.UseUserName);
        QVERIFY(s.UserName.isEmpty() && s.Password.isEmpty() && s.Proxy.isEmpty());
        QVERIFY(!s.UseYoutubeDl);
        QCOMPARE(s.SkinIndex, 0);
        QVERIFY(s.UseOnlineCache);
        QCOMPARE(s.Services, TServiceSettings());
        // The struct comparison also covers fields that are not checked by name above, such as
        // those for the engine and the cookies.
        QCOMPARE(s, m.DefaultSettings());
        QVERIFY(!QFile::exists(Path())); // only Save creates the file
    }

    // Each row holds a whole ini file, the name of one field as Field() knows it, and that field's
    // text after Load. The default output folder for the rows is "/out", set in parsing().
    void parsing_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // A 0x prefix switches to base 16: 0x10 is 16, and 0X1f in the next row is 1 * 16 + 15 =
        // 31.
        QTest::newRow("hex") << QByteArray("[General]\nProcessCount=0x10\n") << "ProcessCount" << "16";
        QTest::newRow("hex upper X") << QByteArray("[General]\nProcessCount=0X1f\n") << "ProcessCount" << "31";
        // A prefix without digits counts as unreadable, not as zero, so the default applies just
        // as it does for letters or an empty value.
        QTest::newRow("bare 0x") << QByteArray("[General]\nProcessCount=0x\n") << "ProcessCount" << Cpus();
        QTest::newRow("bad hex") << QByteArray("[General]\nProcessCount=0xZZ\n") << "ProcessCount" << Cpus();
        QTest::newRow("not a number") << QByteArray("[General]\nProcessCount=abc\n") << "ProcessCount" << Cpus();
        QTest::newRow("empty number") << QByteArray("[General]\nProcessCount=\n") << "ProcessCount" << Cpus();
        // 99999999999 is beyond 2147483647, the largest 32-bit int. The default is taken rather
        // than a wrapped or clamped number.
        QTest::newRow("overflow") << QByteArray("[General]\nProcessCount=99999999999\n") << "ProcessCount" << Cpus();
        // A number that parses is kept even when it is not one of the values 0 to 2 used elsewhere
        // in these tests, so code that uses the setting cannot count on a range.
        QTest::newRow("no range check") << QByteArray("[General]\nProcessCount=0\nOverwrite=7\n") << "Overwrite" << "7";
        QTest::newRow("zero kept") << QByteArray("[General]\nProcessCount=0\n") << "ProcessCount" << "0";
        // A user's own file keeps what it says, and an older one without the key the
        // value it had then; only a new installation adds an index.
        QTest::newRow("overwrite chosen") << QByteArray("[General]\nOverwrite=0\n") << "Overwrite" << "0";
        QTest::newRow("skip chosen") << QByteArray("[General]\nOverwrite=2\n") << "Overwrite" << "2";
        QTest::newRow("older file without the key") << QByteArray("[General]\nProcessCount=3\n") << "Overwrite" << "0";
        // With a file present, an unreadable value falls back to 0, not to the 1 that a start
        // without a file gives. The two fallbacks differ on purpose and must be kept apart.
        QTest::newRow("bad overwrite value") << QByteArray("[General]\nOverwrite=x\n") << "Overwrite" << "0";
        QTest::newRow("negative") << QByteArray("[General]\nSpeedLimit=-3\n") << "SpeedLimit" << "-3";
        QTest::newRow("bool yes") << QByteArray("[General]\nShowImage=yes\n") << "ShowImage" << "true";
        QTest::newRow("bool 0") << QByteArray("[General]\nShowImage=0\n") << "ShowImage" << "false";
        // A number other than 0 or 1 still counts as true when it is not zero.
        QTest::newRow("bool 5") << QByteArray("[General]\nShowImage=5\n") << "ShowImage" << "true";
        // UseOnlineCache is true by default, so "false" here shows that 0x0 was really read as
        // zero and not rejected.
        QTest::newRow("bool hex") << QByteArray("[General]\nUseOnlineCache=0x0\n") << "UseOnlineCache" << "false";
        QTest::newRow("bool false default kept") << QByteArray("[General]\nUseYoutubeDl2=no\n") << "UseYoutubeDl" << "false";
        // The field UseYoutubeDl is stored under the key UseYoutubeDl2. The key without the 2 has
        // no effect, so a 1 left there does not select that engine.
        QTest::newRow("old engine key ignored") << QByteArray("[General]\nUseYoutubeDl=1\n") << "UseYoutubeDl" << "false";
        QTest::newRow("engine key") << QByteArray("[General]\nUseYoutubeDl2=1\n") << "UseYoutubeDl" << "true";
        // Text differs from numbers here: an empty value is a value and replaces the default "en",
        // while an empty number falls back to its default.
        QTest::newRow("empty text stays empty") << QByteArray("[General]\nPreferedSubLang=\n") << "PreferedSubLang" << "";
        QTest::newRow("empty proxy") << QByteArray("[General]\nProxy=\n") << "Proxy" << "";
        QTest::newRow("proxy") << QByteArray("[General]\nProxy=http://u:p@host:8080\n") << "Proxy" << "http://u:p@host:8080";
        // Proxy loses blanks and tabs at both ends. This is particular to the field: the Password
        // row at the end of the table keeps its outer spaces.
        QTest::newRow("proxy trimmed") << QByteArray("[General]\nProxy= http://p:8080 \t\n") << "Proxy" << "http://p:8080";
        QTest::newRow("output folder") << QByteArray("[General]\nOutputFolderPath=/media/x\n") << "OutputFolderPath"
                                       << "/media/x";
        QTest::newRow("empty output folder") << QByteArray("[General]\nOutputFolderPath=\n") << "OutputFolderPath"
                                             << "/out";
        QTest::newRow("blank output folder") << QByteArray("[General]\nOutputFolderPath=   \n") << "OutputFolderPath"
                                             << "/out";
        // A relative folder would depend on the directory the program was started from, so
        // "videos" and "." are both replaced by the default folder.
        QTest::newRow("relative output folder") << QByteArray("[General]\nOutputFolderPath=videos\n")
                                                << "OutputFolderPath" << "/out";
        QTest::newRow("dot output folder") << QByteArray("[General]\nOutputFolderPath=.\n") << "OutputFolderPath"
                                           << "/out";
        QTest::newRow("user section") << QByteArray("[User]\nUseUserName=1\nUserName=bob\n") << "UseUserName" << "true";
        // The login keys count only under [User]; the same key under [General] leaves the default
        // false in place.
        QTest::newRow("user key in wrong section")
            << QByteArray("[General]\nUseUserName=1\nPassword=x\n") << "UseUserName" << "false";
        QTest::newRow("names ignore case") << QByteArray("[general]\nprocesscount=3\n") << "ProcessCount" << "3";
        // When a key is repeated the earlier line decides, so SkinIndex is 1 and the 2 is ignored.
        QTest::newRow("first key wins") << QByteArray("[General]\nSkinIndex=1\nSkinIndex=2\n") << "SkinIndex" << "1";
        QTest::newRow("crlf") << QByteArray("[User]\r\nUserName=bob\r\n") << "UserName" << "bob";
        // The three bytes EF BB BF stand before the bracket. If they were taken as part of the
        // line, "[User]" would not be seen as a section and UserName would stay empty.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[User]\nUserName=bob\n") << "UserName" << "bob";
        // C3 BC is the UTF-8 form of U+00FC, so the two bytes must come back as one character.
        QTest::newRow("utf-8") << QByteArray("[User]\nUserName=J\xC3\xBCrgen\n") << "UserName" << QStringLiteral("J\u00fcrgen");
        QTest::newRow("comment line") << QByteArray("[User]\n;UserName=x\nUserName=y\n") << "UserName" << "y";
        // Spaces and quotes can be part of a password, so nothing is trimmed or unquoted: the
        // value runs from right after the first equals sign to the end of the line.
        QTest::newRow("value kept verbatim") << QByteArray("[User]\nPassword= a=b \"c\" \n") << "Password" << " a=b \"c\" ";
    }
    void parsing()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        WriteText(Path(), ini);
        TSettingsManager m(Path(), QStringLiteral("/out"));
        m.Load();
        QCOMPARE(Field(m.Settings(), field), expected);
    }

    void longValuesAreCut()
    {
        // The value is 3001 characters long, the slash and 3000 letters. Load keeps the first 2047
        // of them, the slash and 2046 letters, and drops the rest without an error.
        WriteText(Path(), "[General]\nOutputFolderPath=/" + QByteArray(3000, 'a') + "\n");
        TSettingsManager m(Path(), QStringLiteral("/out"));
        m.Load();
        QCOMPARE(m.Settings().OutputFolderPath, QLatin1Char('/') + QString(2046, QLatin1Char('a')));
    }

    void loadReplacesUnsavedChanges()
    {
        // There is no file here, so the second Load has nothing to read from disk and must still
        // put the default 0 back over the 55.
        TSettingsManager m(Path(), QStringLiteral("/out"));
        m.Load();
        m.Settings().SpeedLimit = 55;
        m.Load();
        QCOMPARE(m.Settings().SpeedLimit, 0);
    }

    // The file is parsed again only when it may differ from what was read last; each way
    // it can differ is seen by the next Load even when the file's time is long past.
    void reloadsWhenTheSettingsMayDiffer()
    {
        // Moves the file's modification time one hour back, so that a fresh timestamp cannot be
        // what makes the next Load read again. ReadWrite is used because it leaves the content as
        // it is.
        const auto age = [this] {
            QFile f(Path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        };
        WriteText(Path(), "[General]\nProcessCount=3\nPreferedSubLang=de\n");
        age();
        TSettingsManager m(Path(), QStringLiteral("/out"));
        m.Load();
        // Nothing changed between these two calls; the second one must give the same values
        // whether or not it parses the file again.
        m.Load();
        QCOMPARE(m.Settings().ProcessCount, 3);

        // Changed in memory and not saved: the file's value comes back.
        m.Settings().ProcessCount = 9;
        m.Load();
        QCOMPARE(m.Settings().ProcessCount, 3);

        // Values for this run only apply from the next Load on.
        m.SetOnLoaded([](TSettings &s) { s.PreferedSubLang = QStringLiteral("fr"); });
        // Neither the file nor the live settings changed since the last Load. Setting the callback
        // alone must be enough for this call to apply it.
        m.Load();
        QCOMPARE(m.Settings().PreferedSubLang, QStringLiteral("fr"));
        QCOMPARE(m.Settings().ProcessCount, 3);

        // Another program rewrites the file with a value of the same length.
        WriteText(Path(), "[General]\nProcessCount=5\nPreferedSubLang=de\n");
        // Going from 3 to 5 leaves the file's size the same, so a check by size alone would miss
        // the change.
        m.Load();
        QCOMPARE(m.Settings().ProcessCount, 5);
        // The file still says "de", so "fr" shows that the callback runs again on freshly parsed
        // values.
        QCOMPARE(m.Settings().PreferedSubLang, QStringLiteral("fr"));

        // Saved here, then gone: the next Loads read what is on disk.
        age();
        m.Settings().ProcessCount = 7;
        m.Save();
        // The saved file is made to look an hour old, so the 7 has to come back without help from
        // a recent time.
        age();
        m.Load();
        QCOMPARE(m.Settings().ProcessCount, 7);
        QFile::remove(Path());
        m.Load();
        QCOMPARE(m.Settings().ProcessCount, m.DefaultSettings().ProcessCount);
    }

    // Compares the complete text of a first save, so a new key, another order or another default
    // has to be entered here too. The long SitePacing value is one line in the file; only its
    // literal is split in two.
    void firstSaveWritesAllKeysInOrder()
    {
        TSettingsManager m(Path(), QStringLiteral("/out dir"));
        m.Load();
        m.Settings().ProcessCount = 4;
        // The expected text has "Password=" with nothing after it: a password set in memory must
        // not be written to the file as plain text.
        m.Settings().Password = QStringLiteral("secret");
        m.Settings().UseYoutubeDl = true;
        m.Save();
        QCOMPARE(ReadText(Path()), QStringLiteral("[General]\n"
                                                  "OutputFolderPath=/out dir\n"
                                                  "ProcessCount=4\n"
                                                  "CheckUpdateAtStart=1\n"
                                                  "CheckBackendAtStart=1\n"
                                                  "PreferedSubLang=en\n"
                                                  "PreferedFormatCode=140\n"
                                                  "ShowImage=1\n"
                                                  "Overwrite=1\n"
                                                  "SpeedLimit=0\n"
                                                  "Proxy=\n"
                                                  "UseYoutubeDl2=1\n"
                                                  "SkinIndex=0\n"
                                                  "UseOnlineCache=1\n"
                                                  "RestoreSession=1\n"
                                                  "EngineChannel=0\n"
                                                  "KeepEngineVersion=0\n"
                                                  "Impersonate=0\n"
                                                  "ExtraEngineArgs=\n"
                                                  "PlaylistFolders=0\n"
                                                  "SitePacing=*: runs=3; youtube.com: runs=2 requests=0.75 "
                                                  "interval=2 max-interval=6\n"
                                                  "AutoRetries=3\n"
                                                  "WatchClipboard=0\n"
                                                  "NotifyBatchEnd=1\n"
                                                  "NotifyFailure=1\n"
                                                  "NotifySubscription=1\n"
                                                  "EnginePath=\n"
                                                  "NameTemplate=\n"
                                                  "ExactCuts=0\n"
                                                  "WriteMetadata=1\n"
                                                  "SplitChapters=0\n"
                                                  "SubtitleFile=0\n"
                                                  "SponsorSegments=0\n"
                                                  "SponsorCategories=sponsor\n"
                                                  "Language=\n"
                                                  "\n"
                                                  "[User]\n"
                                                  "UseUserName=0\n"
                                                  "UserName=\n"
                                                  "Password=\n"
                                                  "CookiesSource=0\n"
                                                  "CookiesBrowser=\n"
                                                  "CookiesBrowserProfile=\n"
                                                  "CookiesFile=\n"));
        // Only the owner may read or write the file, whatever the umask of the process allows.
        QCOMPARE(Mode(Path()), 0600);
    }

    void saveKeepsWhatItDoesNotOwn()
    {
        // The sections are in an unusual order, [User] is absent, and there are a comment, an
        // unknown key and an unknown section. Save has to work around all of these.
        WriteText(Path(), "; written by hand\n"
                          "[Services]\n"
                          "FeedbackUrl=http://127.0.0.1:9/fb\n"
                          "[General]\n"
                          "Extra=keep me\n"
                          "SkinIndex=1\n"
                          "UseYoutubeDl=1\n"
                          "[Other]\n"
                          "A=b\n");
        // Starts from mode 0644, so that the mode check further down shows Save tightening a file
        // that already exists.
        QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther);
        TSettingsManager m(Path(), QStringLiteral("/out"));
        m.Load();
        QCOMPARE(m.Settings().SkinIndex, 1);
        m.Settings().SkinIndex = 0;
        m.Save();
        const QStringList lines = ReadText(Path()).split(QLatin1Char('\n'));
        // The first six lines keep their places; only the value of SkinIndex changes, on the line
        // where it already stood.
        QCOMPARE(lines.mid(0, 6), QStringList({QStringLiteral("; written by hand"), QStringLiteral("[Services]"),
                                               QStringLiteral("FeedbackUrl=http://127.0.0.1:9/fb"),
                                               QStringLiteral("[General]"), QStringLiteral("Extra=keep me"),
                                               QStringLiteral("SkinIndex=0")}));
        QCOMPARE(lines[6], QStringLiteral("UseYoutubeDl=1"));
        // Keys that [General] lacks are added after its last existing line, starting with
        // OutputFolderPath, so they stay inside the section instead of landing in [Other].
        QCOMPARE(lines[7], QStringLiteral("OutputFolderPath=/out"));
        QVERIFY(lines.indexOf(QStringLiteral("[Other]")) > lines.indexOf(QStringLiteral("UseOnlineCache=1")));
        QVERIFY(lines.indexOf(QStringLiteral("A=b")) > lines.indexOf(QStringLiteral("[Other]")));
        // A section the file does not have yet goes after the existing ones.
        QVERIFY(lines.indexOf(QStringLiteral("[User]")) > lines.indexOf(QStringLiteral("A=b")));
        QCOMPARE(lines.count(QStringLiteral("SkinIndex=0")), 1);
        // An existing world-readable file becomes private too.
        QCOMPARE(Mode(Path()), 0600);
        // And the services still read back.
        m.Load();
        QCOMPARE(m.Settings().Services.FeedbackUrl, QStringLiteral("http://127.0.0.1:9/fb"));
    }

    void roundTrip()
    {
        TSettingsManager m(Path(), QStringLiteral("/out"));
        m.Load();
        TSettings s = m.Settings();
        // Brackets, an equals sign, a semicolon and a hash all have a meaning in ini files; inside
        // a value they must come back unchanged.
        s.OutputFolderPath = QStringLiteral("/home/u/V\u00eddeos [2024]/a=b; #c");
        s.ProcessCount = -1;
        s.CheckUpdateAtStart = false;
        s.CheckBackendAtStart = false;
        s.PreferedSubLang = QStringLiteral("zh-Hans");
        s.PreferedFormatCode = QStringLiteral("137");
        s.ShowImage = false;
        s.Overwrite = 2;
        s.SpeedLimit = 2048;
        s.UseUserName = true;
        s.UserName = QStringLiteral("\u65e5\u672c\u8a9e user");
        s.Password = QStringLiteral(" p@ss=\"w;rd\" ");
        s.Proxy = QStringLiteral("socks5://u:p@127.0.0.1:1080");
        s.UseYoutubeDl = true;
        s.SkinIndex = 1;
        s.UseOnlineCache = false;
        s.EngineChannel = 1;
        s.KeepEngineVersion = true;
        s.ExtraEngineArgs = QStringLiteral("--extractor-args \"youtube:player_client=default,-tv\" ; #x");
        s.CookiesSource = csFile;
        s.CookiesBrowser = QStringLiteral("chromium");
        s.CookiesBrowserProfile = QStringLiteral("Profile 1");
        s.CookiesFile = QStringLiteral("/home/u/cöokies [1].txt");
        m.SetSettings(s);
        m.Save();
        // A second manager stands for a later start of the program. Its default folder is
        // different, so a folder that was not read from the file would show up as "/elsewhere".
        TSettingsManager other(Path(), QStringLiteral("/elsewhere"));
        other.Load();
        // The passwords live in the keyring, and the tests have none: a later start lacks them.
        TSettings expected = s;
        expected.Password.clear();
        // Only the password is cut out of the proxy address; the user name, host and port are
        // still saved in the file.
        expected.Proxy = QStringLiteral("socks5://u@127.0.0.1:1080");
        QCOMPARE(other.Settings(), expected);
        // The manager that did the saving still has both passwords after a Load, although the
        // second manager could not get them from the file.
        m.Load();
        QCOMPARE(m.Settings(), s);
    }

    void services()
    {
        WriteText(Path(), "[Services]\n"
                          "VideoInfoCacheUrl=http://127.0.0.1:8123/cache\n"
                          "VideoInfoCacheClientId=id1\n"
                          "YtDlpLatestUrl=\n"
                          "WatchHost=m.example.org\n");
        TSettingsManager m(Path(), QStringLiteral("/out"));
        m.Load();
        const TServiceSettings &svc = m.Settings().Services;
        // A default-constructed struct carries the built-in addresses; the checks below compare
        // the loaded ones against it and then pin down the values themselves.
        const TServiceSettings def;
        QCOMPARE(svc.VideoInfoCacheUrl, QStringLiteral("http://127.0.0.1:8123/cache"));
        QCOMPARE(svc.VideoInfoCacheClientId, QStringLiteral("id1"));
        QCOMPARE(svc.YtDlpLatestUrl, QString()); // present and empty: the service is off
        QCOMPARE(svc.WatchHost, QStringLiteral("m.example.org"));
        // Keys that the file does not mention keep the built-in address, unlike YtDlpLatestUrl,
        // which is present but empty.
        QCOMPARE(svc.YtDlpDownloadUrl, def.YtDlpDownloadUrl);
        QCOMPARE(svc.YoutubeDlChecksumUrl, def.YoutubeDlChecksumUrl);
        QCOMPARE(svc.FeedbackUrl, QString());
        QCOMPARE(def.WatchHost, QStringLiteral("www.youtube.com"));
        QCOMPARE(def.YtDlpLatestUrl, QStringLiteral("https://api.github.com/repos/yt-dlp/yt-dlp/releases/latest"));
        QCOMPARE(def.YoutubeDlLatestUrl, QStringLiteral("https://youtube-dl.org/update/LATEST_VERSION"));
        QCOMPARE(def.YtDlpNightlyLatestUrl,
                 QStringLiteral("https://api.github.com/repos/yt-dlp/yt-dlp-nightly-builds/releases/latest"));
        QCOMPARE(def.JsRuntimeLatestUrl, QStringLiteral("https://api.github.com/repos/denoland/deno/releases/latest"));
        QVERIFY(def.JsRuntimeChecksumUrl.endsWith(QStringLiteral("-unknown-linux-gnu.zip.sha256sum")));
    }

    void saveFailureReachesCaller()
    {
        // The parent folders do not exist. Load accepts that and gives defaults, while Save does
        // not create them and must throw instead of losing the settings silently.
        TSettingsManager m(FDir.filePath(QStringLiteral("missing/folder/settings.ini")), QStringLiteral("/out"));
        m.Load();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m.Save());
    }
};

// The Q_OBJECT class is defined in this source file, so the code moc generates for it has to be
// included below; without it the program does not link.
MVD_TEST_MAIN(TestSettings)
#include "test_settings.moc"
