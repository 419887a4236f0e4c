#include "platform/SleepInhibitor.h"

#include "platform/LazyLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dbus/dbus.h>

#include <unistd.h>

// libdbus is loaded when the machine is first to be kept awake, not at start-up: with the
// libraries it brings it cost the headless program a noticeable part of every start, and most
// runs never download anything.

namespace {

constexpr int CallTimeoutMs = 2000;

struct TDBusApi
{
#define MVD_DBUS_FUNCTIONS(X)                                                                                          \
    X(error_init) X(error_free) X(connection_open_private) X(bus_register) X(connection_set_exit_on_disconnect)                \
    X(bus_name_has_owner) X(message_new_method_call) X(message_append_args) X(connection_send_with_reply_and_block)     \
    X(message_get_args) X(message_unref) X(connection_close) X(connection_unref)
#define MVD_DBUS_POINTER(name) decltype(&dbus_##name) name = nullptr;
    MVD_DBUS_FUNCTIONS(MVD_DBUS_POINTER)
#undef MVD_DBUS_POINTER
    bool Loaded = false;
};

const TDBusApi &DBus()
{
    static const TDBusApi api = [] {
        TDBusApi a;
        QLibrary lib(QStringLiteral("dbus-1"), 3);
        bool all = LazyLibrary::Load(lib);
#define MVD_DBUS_RESOLVE(name) all = all && LazyLibrary::Resolve(lib, "dbus_" #name, a.name);
        MVD_DBUS_FUNCTIONS(MVD_DBUS_RESOLVE)
#undef MVD_DBUS_RESOLVE
        a.Loaded = all;
        return a;
    }();
    return api;
}

// The address of a bus, or empty where none is to be expected. Connecting to an absent bus
// must not start anything (libdbus would otherwise try to autolaunch a session bus) nor
// print anything, so the addresses are worked out here rather than by libdbus.
QByteArray SessionBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = QDir(runtime).filePath(QStringLiteral("bus"));
    return !runtime.isEmpty() && QFileInfo::exists(socket) ? "unix:path=" + QFile::encodeName(socket) : QByteArray();
}

QByteArray SystemBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty()) {
        for (const char *socket : {"/run/dbus/system_bus_socket", "/var/run/dbus/system_bus_socket"})
            if (QFileInfo::exists(QString::fromLatin1(socket)))
                return QByteArray("unix:path=") + socket;
        return QByteArray();
    }
    // A plain socket path that is not there means no bus; other address forms are tried.
    static const QByteArray prefix("unix:path=");
    if (address.startsWith(prefix)) {
        const QByteArray path = address.mid(prefix.size()).split(',').constFirst();
        return QFileInfo::exists(QFile::decodeName(path)) ? address : QByteArray();
    }
    return address;
}

// A connection of our own to one bus, closed when it goes. It never ends the program when
// the bus goes away (libdbus's default for bus connections).
class TBusConnection
{
public:
    explicit TBusConnection(const QByteArray &address)
    {
        DBusError error;
        DBus().error_init(&error);
        FConnection = DBus().connection_open_private(address.constData(), &error);
        if (FConnection) {
            DBus().connection_set_exit_on_disconnect(FConnection, false);
            // A bus answers nothing before it has been greeted.
            if (!DBus().bus_register(FConnection, &error)) {
                DBus().connection_close(FConnection);
                DBus().connection_unref(FConnection);
                FConnection = nullptr;
            }
        }
        DBus().error_free(&error);
    }
    ~TBusConnection()
    {
        if (FConnection) {
            DBus().connection_close(FConnection);
            DBus().connection_unref(FConnection);
        }
    }
    TBusConnection(const TBusConnection &) = delete;
    TBusConnection &operator=(const TBusConnection &) = delete;

    bool HasService(const char *service) const
    {
        if (!FConnection)
            return false;
        DBusError error;
        DBus().error_init(&error);
        const bool owned = DBus().bus_name_has_owner(FConnection, service, &error);
        DBus().error_free(&error);
        return owned;
    }

    // Calls a method with string arguments (or one unsigned one) and reads one reply value
    // of the given type into out; false when the call or the reply fails.
    bool Call(const char *service, const char *path, const char *interface, const char *method,
              const QList<QByteArray> &strings, const dbus_uint32_t *number, int replyType, void *out) const
    {
        if (!FConnection)
            return false;
        DBusMessage *call = DBus().message_new_method_call(service, path, interface, method);
        if (!call)
            return false;
        bool appended = true;
        for (const QByteArray &s : strings) {
            const char *text = s.constData();
            appended = appended && DBus().message_append_args(call, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        }
        if (number)
            appended = appended && DBus().message_append_args(call, DBUS_TYPE_UINT32, number, DBUS_TYPE_INVALID);
        bool ok = false;
        if (appended) {
            DBusError error;
            DBus().error_init(&error);
            DBusMessage *reply = DBus().connection_send_with_reply_and_block(FConnection, call, CallTimeoutMs, &error);
            if (reply) {
                ok = replyType == DBUS_TYPE_INVALID || DBus().message_get_args(reply, &error, replyType, out, DBUS_TYPE_INVALID);
                DBus().message_unref(reply);
            }
            DBus().error_free(&error);
        }
        DBus().message_unref(call);
        return ok;
    }

private:
    DBusConnection *FConnection = nullptr;
};

const char kLoginService[] = "org.freedesktop.login1";
const char kScreenSaverService[] = "org.freedesktop.ScreenSaver";
const char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";

} // namespace

struct TSleepInhibitor::TPrivate
{
    QString Who;
    QString Why;
    int LoginLock = -1; // the block lasts while this descriptor is open
    // The screen saver may tie the request to the connection that made it: it stays open
    // while held.
    std::unique_ptr<TBusConnection> ScreenSaverBus;
    dbus_uint32_t ScreenSaverCookie = 0;
};

TSleepInhibitor::TSleepInhibitor(QString Who, QString Why) : D(std::make_unique<TPrivate>())
{
    D->Who = std::move(Who);
    D->Why = std::move(Why);
}

TSleepInhibitor::~TSleepInhibitor()
{
    Release();
}

bool TSleepInhibitor::IsHeld() const
{
    return D->LoginLock >= 0 || D->ScreenSaverBus;
}

bool TSleepInhibitor::Hold()
{
    if (IsHeld())
        return true;
    const QByteArray system = SystemBusAddress();
    const QByteArray session = SessionBusAddress();
    if ((system.isEmpty() && session.isEmpty()) || !DBus().Loaded)
        return false;
    const QByteArray who = D->Who.toUtf8();
    const QByteArray why = D->Why.toUtf8();
    if (!system.isEmpty()) {
        TBusConnection bus(system);
        int fd = -1;
        if (bus.HasService(kLoginService)
            && bus.Call(kLoginService, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
                        {QByteArrayLiteral("sleep"), who, why, QByteArrayLiteral("block")}, nullptr, DBUS_TYPE_UNIX_FD,
                        &fd)
            && fd >= 0) {
            D->LoginLock = fd;
            return true;
        }
    }
    if (!session.isEmpty()) {
        auto bus = std::make_unique<TBusConnection>(session);
        dbus_uint32_t cookie = 0;
        if (bus->HasService(kScreenSaverService)
            && bus->Call(kScreenSaverService, kScreenSaverPath, kScreenSaverService, "Inhibit", {who, why}, nullptr,
                         DBUS_TYPE_UINT32, &cookie)) {
            D->ScreenSaverCookie = cookie;
            D->ScreenSaverBus = std::move(bus);
            return true;
        }
    }
    return false;
}

void TSleepInhibitor::Release()
{
    // Closing the descriptor ends the login manager's block.
    if (D->LoginLock >= 0) {
        ::close(D->LoginLock);
        D->LoginLock = -1;
    }
    if (D->ScreenSaverBus) {
        const std::unique_ptr<TBusConnection> bus = std::move(D->ScreenSaverBus);
        bus->Call(kScreenSaverService, kScreenSaverPath, kScreenSaverService, "UnInhibit", {}, &D->ScreenSaverCookie,
                  DBUS_TYPE_INVALID, nullptr);
    }
}
