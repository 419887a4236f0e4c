#include "core/app/KeepAwake.h"
#include "platform/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

QStringList GMessages;

void Collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    GMessages.append(text);
}

// Runs what asks the bus on a thread of its own while this thread's event loop runs: the
// stand-in service below answers on this thread, and the program's calls wait for the answer.
template <typename F>
bool Answered(F ask)
{
    std::atomic<bool> done = false;
    bool result = false;
    std::thread caller([&] {
        result = ask();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    caller.join();
    return result;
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

// Stands in for the login manager: every block it grants is the write end of a pipe whose
// read end it keeps, so the test sees when the program has let go of the block (the read end
// then ends).
class TLoginStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList Calls;
    int ReadEnd = -1;

    ~TLoginStandIn() override
    {
        if (ReadEnd >= 0)
            ::close(ReadEnd);
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        Calls.append(QStringList{what, who, why, mode}.join(u' '));
        int fds[2];
        if (::pipe(fds) != 0)
            return QDBusUnixFileDescriptor();
        ReadEnd = fds[0];
        QDBusUnixFileDescriptor block(fds[1]); // holds a copy of its own
        ::close(fds[1]);
        return block;
    }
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
            std::optional<TSleepInhibitor> inhibitor(std::in_place, QStringLiteral("who"), QStringLiteral("busy"));
            const auto hold = [&inhibitor] { return Answered([&inhibitor] { return inhibitor->Hold(); }); };
            const auto release = [&inhibitor] { Answered([&inhibitor] { inhibitor->Release(); return true; }); };
            QVERIFY(hold());
            QVERIFY(inhibitor->IsHeld());
            QVERIFY(hold()); // a second hold keeps the one request
            QCOMPARE(standIn.Calls, QStringList{QStringLiteral("Inhibit who busy")});
            release();
            QVERIFY(!inhibitor->IsHeld());
            QCOMPARE(standIn.Calls.last(), QStringLiteral("UnInhibit 42"));
            release(); // nothing more to let go
            QCOMPARE(standIn.Calls.size(), 2);
            QVERIFY(hold());
            // Ending while held lets go as well.
            Answered([&inhibitor] { inhibitor.reset(); return true; });
        }
        QCOMPARE(standIn.Calls.size(), 4);
        QCOMPARE(standIn.Calls.last(), QStringLiteral("UnInhibit 43"));

        // Downloads counted: held from the first running download to the last one's end.
        standIn.Calls.clear();
        {
            std::optional<TKeepAwake> awake(std::in_place);
            const auto count = [&awake](int n) { Answered([&awake, n] { awake->SetActiveCount(n); return true; }); };
            count(0);
            QVERIFY(standIn.Calls.isEmpty());
            count(1);
            count(3);
            QVERIFY(awake->IsHeld());
            QCOMPARE(standIn.Calls.size(), 1);
            QVERIFY(standIn.Calls.first().startsWith(QLatin1String("Inhibit who")));
            count(0);
            QVERIFY(!awake->IsHeld());
            QCOMPARE(standIn.Calls, (QStringList{standIn.Calls.first(), QStringLiteral("UnInhibit 44")}));
            count(2);
            QVERIFY(awake->IsHeld());
            // Quitting while downloads run lets go.
            Answered([&awake] { awake.reset(); return true; });
        }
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

    // The login manager on the system bus comes first; its block lasts while the program
    // keeps the descriptor it got, and ends when the program lets go.
    void holdsAndReleasesThroughTheLoginManager()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        QVERIFY(daemon.waitForStarted(5000));
        const auto stop = qScopeGuard([&daemon] {
            daemon.terminate();
            daemon.waitForFinished(3000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 5000);
        const QByteArray address = daemon.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        const QByteArray previousSystem = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        const auto restore = qScopeGuard([&previousSystem] { qputenv("DBUS_SYSTEM_BUS_ADDRESS", previousSystem); });

        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("login-stand-in"));
        QVERIFY(bus.isConnected());
        TLoginStandIn standIn;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &standIn, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.login1")));

        std::optional<TSleepInhibitor> inhibitor(std::in_place, QStringLiteral("who"), QStringLiteral("busy"));
        QVERIFY(Answered([&inhibitor] { return inhibitor->Hold(); }));
        QVERIFY(inhibitor->IsHeld());
        QCOMPARE(standIn.Calls, QStringList{QStringLiteral("sleep who busy block")});
        // Held: nobody has closed the block yet.
        QVERIFY(standIn.ReadEnd >= 0);
        pollfd p{standIn.ReadEnd, POLLIN, 0};
        QCOMPARE(::poll(&p, 1, 0), 0);
        inhibitor->Release();
        QVERIFY(!inhibitor->IsHeld());
        QCOMPARE(::poll(&p, 1, 2000), 1);
        char c = 0;
        QCOMPARE(::read(standIn.ReadEnd, &c, 1), ssize_t(0)); // the block's end: no writer left

        // A block still held when the program ends is let go as well.
        QVERIFY(Answered([&inhibitor] { return inhibitor->Hold(); }));
        QCOMPARE(standIn.Calls.size(), 2);
        p = pollfd{standIn.ReadEnd, POLLIN, 0};
        QCOMPARE(::poll(&p, 1, 0), 0);
        inhibitor.reset();
        QCOMPARE(::poll(&p, 1, 2000), 1);
        QCOMPARE(::read(standIn.ReadEnd, &c, 1), ssize_t(0));

        bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("login-stand-in"));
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
