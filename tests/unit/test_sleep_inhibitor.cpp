#include "app/KeepAwake.h"
#include "platform/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList GMessages;

void Collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    GMessages.append(text);
}

} // namespace

// Stands in for the desktop's screen saver service and records what it was asked.
class TScreenSaverStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList Calls;
    uint NextCookie = 41;

public Q_SLOTS:
    uint Inhibit(const QString &who, const QString &why)
    {
        Calls.append(QStringLiteral("Inhibit %1 %2").arg(who.isEmpty() ? QStringLiteral("-") : QStringLiteral("who"), why));
        return ++NextCookie;
    }
    void UnInhibit(uint cookie) { Calls.append(QStringLiteral("UnInhibit %1").arg(cookie)); }
};

class TestSleepInhibitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        FRuntime.reset(new QTemporaryDir);
        QVERIFY(FRuntime->isValid());
        // No system bus in these tests; the session bus is the test's own or none.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + FRuntime->filePath(QStringLiteral("no-bus")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", FRuntime->path().toUtf8());
    }

    void cleanupTestCase()
    {
        if (FDaemon.state() != QProcess::NotRunning) {
            FDaemon.terminate();
            FDaemon.waitForFinished(3000);
        }
    }

    // Runs first: the session bus connection, once made, lasts for the whole process.
    void holdsAndReleasesThroughTheScreenSaver()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        FDaemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--print-address"),
                                                      QStringLiteral("--nofork")});
        QVERIFY(FDaemon.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(FDaemon.canReadLine(), 5000);
        const QByteArray address = FDaemon.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        TScreenSaverStandIn standIn;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &standIn,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        {
            TSleepInhibitor inhibitor(QStringLiteral("who"), QStringLiteral("busy"));
            QVERIFY(inhibitor.Hold());
            QVERIFY(inhibitor.IsHeld());
            QVERIFY(inhibitor.Hold()); // a second hold keeps the one request
            QCOMPARE(standIn.Calls, QStringList{QStringLiteral("Inhibit who busy")});
            inhibitor.Release();
            QVERIFY(!inhibitor.IsHeld());
            QCOMPARE(standIn.Calls.last(), QStringLiteral("UnInhibit 42"));
            inhibitor.Release(); // nothing more to let go
            QCOMPARE(standIn.Calls.size(), 2);
            QVERIFY(inhibitor.Hold());
        } // ending while held lets go as well
        QCOMPARE(standIn.Calls.size(), 4);
        QCOMPARE(standIn.Calls.last(), QStringLiteral("UnInhibit 43"));

        // Downloads counted: held from the first running download to the last one's end.
        standIn.Calls.clear();
        {
            TKeepAwake awake;
            awake.SetActiveCount(0);
            QVERIFY(standIn.Calls.isEmpty());
            awake.SetActiveCount(1);
            awake.SetActiveCount(3);
            QVERIFY(awake.IsHeld());
            QCOMPARE(standIn.Calls.size(), 1);
            QVERIFY(standIn.Calls.first().startsWith(QLatin1String("Inhibit who")));
            awake.SetActiveCount(0);
            QVERIFY(!awake.IsHeld());
            QCOMPARE(standIn.Calls, (QStringList{standIn.Calls.first(), QStringLiteral("UnInhibit 44")}));
            awake.SetActiveCount(2);
            QVERIFY(awake.IsHeld());
        } // quitting while downloads run lets go
        QCOMPARE(standIn.Calls.last(), QStringLiteral("UnInhibit 45"));

        bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        // A session without the service: nothing held, nothing said.
        GMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(Collect);
        TSleepInhibitor inhibitor(QStringLiteral("who"), QStringLiteral("busy"));
        const bool held = inhibitor.Hold();
        qInstallMessageHandler(previous);
        QVERIFY(!held);
        QVERIFY2(GMessages.isEmpty(), qPrintable(GMessages.join(QLatin1Char('\n'))));
    }

    void withoutBusDoesNothingAndSaysNothing_data()
    {
        QTest::addColumn<QByteArray>("systemAddress");
        QTest::newRow("missing socket") << QByteArray("unix:path=/nonexistent/mvd-test/system_bus_socket");
        QTest::newRow("unreachable address") << QByteArray("tcp:host=127.0.0.1,port=1");
        QTest::newRow("malformed address") << QByteArray("nonsense");
    }
    void withoutBusDoesNothingAndSaysNothing()
    {
        QFETCH(QByteArray, systemAddress);
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", systemAddress);
        GMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(Collect);
        bool held = true;
        bool awakeHeld = true;
        {
            TSleepInhibitor inhibitor(QStringLiteral("who"), QStringLiteral("busy"));
            held = inhibitor.Hold() || inhibitor.IsHeld();
            inhibitor.Release();
            TKeepAwake awake;
            awake.SetActiveCount(2);
            awakeHeld = awake.IsHeld();
            awake.SetActiveCount(0);
        }
        qInstallMessageHandler(previous);
        QVERIFY(!held);
        QVERIFY(!awakeHeld);
        QVERIFY2(GMessages.isEmpty(), qPrintable(GMessages.join(QLatin1Char('\n'))));
    }

private:
    std::unique_ptr<QTemporaryDir> FRuntime;
    QProcess FDaemon;
};

QTEST_GUILESS_MAIN(TestSleepInhibitor)
#include "test_sleep_inhibitor.moc"
