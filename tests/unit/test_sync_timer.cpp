/*
 * Checks the text of the service unit and the refusal of paths that cannot go into it. Each test
 * is a pair: the _data method fills a table of paths, and Qt runs the test method of the same name
 * once for each row. Accepted paths are compared as generated text only, while refused ones go
 * through Install, which must fail with a message and leave no unit behind.
 */
#include "TestEnv.h"
#include "core/collections/SyncTimer.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// The daily timer's service names the program in a unit file that systemd runs: the path
// must reach systemd as the one word it is.
class TestSyncTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathIsOneWord_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "/opt/m/morvane" << "ExecStart=\"/opt/m/morvane\" sync";
        QTest::newRow("blank") << "/opt/my apps/morvane" << "ExecStart=\"/opt/my apps/morvane\" sync";
        // systemd expands % specifiers and $ variables inside quotes too, so each sign is doubled
        // to stay literal: 100%h becomes 100%%h.
        QTest::newRow("specifier") << "/opt/100%h/morvane" << "ExecStart=\"/opt/100%%h/morvane\" sync";
        QTest::newRow("variable") << "/opt/$HOME/morvane" << "ExecStart=\"/opt/$$HOME/morvane\" sync";
        QTest::newRow("quote and backslash") << "/opt/a\"b\\c/morvane" << "ExecStart=\"/opt/a\\\"b\\\\c/morvane\" sync";
        QTest::newRow("separator") << "/opt/a ; rm/morvane" << "ExecStart=\"/opt/a ; rm/morvane\" sync";
    }
    void pathIsOneWord()
    {
        QFETCH(QString, path);
        QFETCH(QString, line);
        // Comparing whole lines also catches stray text before or after the command, which a
        // substring search would let through.
        const QStringList lines = SyncTimer::ServiceText(path).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(line), qPrintable(SyncTimer::ServiceText(path)));
    }

    // A folder whose name holds a line break would plant lines of its own in the unit.
    void lineBreakIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("line feed") << QStringLiteral("/tmp/x\nExecStart=/bin/sh -c evil\n/morvane");
        QTest::newRow("carriage return") << QStringLiteral("/tmp/x\rExecStart=/bin/true/morvane");
        QTest::newRow("next line") << QStringLiteral("/tmp/x\u0085y/morvane");
        QTest::newRow("line separator") << QStringLiteral("/tmp/x\u2028y/morvane");
        QTest::newRow("tab") << QStringLiteral("/tmp/x\ty/morvane");
        // Holds no control character: a path that is not absolute must be refused as well.
        QTest::newRow("relative") << QStringLiteral("bin/morvane");
    }
    void lineBreakIsRefused()
    {
        QFETCH(QString, path);
        QString message;
        QString error;
        QVERIFY(!SyncTimer::Install(path, message, error));
        QVERIFY(!error.isEmpty());
        // A message that quoted the line feed row's path unchanged would fail here.
        QVERIFY(!error.contains(QLatin1Char('\n')));
        QVERIFY(!QFileInfo::exists(SyncTimer::UnitFolder() + QStringLiteral("/morvane-sync.service")));
        QVERIFY(!QFileInfo::exists(SyncTimer::UnitFolder() + QStringLiteral("/morvane-sync.timer")));
    }
};

MVD_TEST_MAIN(TestSyncTimer)
#include "test_sync_timer.moc"
