// The headless program in German (LANGUAGE=de): its own messages, the engine check and a
// usage error come from the translation; with LANGUAGE unset they stay English.
#include "TestEnv.h"

#include <QProcess>
#include <QtTest>

namespace {
struct Run
{
    // Stays -1 for a run that crashed or was killed, which a normal exit code of the program
    // cannot be mistaken for.
    int Exit = -1;
    QString Out;
    QString Err;
};

// An empty language takes LANGUAGE out of the child's environment, so a value set in the tester's
// own shell cannot turn the English run into another language.
Run Cli(const QStringList &args, const QString &language)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (language.isEmpty())
        env.remove(QStringLiteral("LANGUAGE"));
    else
        env.insert(QStringLiteral("LANGUAGE"), language);
    p.setProcessEnvironment(env);
    p.start(mvdtest::AppDir() + QStringLiteral("/morvane"), args);
    Run r;
    // After a minute the child is killed; the second wait lets it really end before its exit
    // status and output are read.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
} // namespace

class TestCliLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("engine check") << QStringList{QStringLiteral("doctor")} << QStringLiteral("FFmpeg: works")
                                      << QStringLiteral("FFmpeg: funktioniert");
        QTest::newRow("usage error") << QStringList{QStringLiteral("download")}
                                     << QStringLiteral("wrong number of arguments for download")
                                     << QStringLiteral("falsche Anzahl von Argumenten für download");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << QStringLiteral("usage: morvane COMMAND")
                              << QStringLiteral("Aufruf: morvane BEFEHL");
        // Holds as long as the environment the child inherits leads it to an empty subscription
        // list.
        QTest::newRow("no subscriptions") << QStringList{QStringLiteral("sync")} << QStringLiteral("No subscriptions.")
                                          << QStringLiteral("Keine Abos.");
    }
    void messages()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, english);
        QFETCH(QString, german);
        // Output and error text are searched together, so a row need not say which stream its
        // message goes to.
        const Run de = Cli(args, QStringLiteral("de"));
        QVERIFY2((de.Out + de.Err).contains(german), qPrintable(de.Out + de.Err));
        // The German text alone would not prove enough: output carrying both languages would pass
        // the check above.
        QVERIFY2(!(de.Out + de.Err).contains(english), qPrintable(de.Out + de.Err));
        const Run en = Cli(args, QString());
        QVERIFY2((en.Out + en.Err).contains(english), qPrintable(en.Out + en.Err));
        // The same outcome in both languages.
        QCOMPARE(de.Exit, en.Exit);
    }
};

MVD_TEST_MAIN(TestCliLanguage)
#include "test_cli_language.moc"
