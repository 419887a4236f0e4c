// The keyring through libsecret, loaded at its first use: a program without an account
// never loads it, and a machine without it only loses the keyring.
#include "platform/SecretStore.h"
#include "platform/LazyLibrary.h"

#include <libsecret/secret.h>

#include <QByteArray>
#include <QLibrary>

#include <atomic>
#include <mutex>

namespace {

using LookupFn = gchar *(*)(const SecretSchema *, GCancellable *, GError **, ...);
using StoreFn = gboolean (*)(const SecretSchema *, const gchar *, const gchar *, const gchar *, GCancellable *,
                             GError **, ...);
using ClearFn = gboolean (*)(const SecretSchema *, GCancellable *, GError **, ...);
using FreeFn = void (*)(gchar *);
using ErrorFreeFn = void (*)(GError *);

// The function pointers may be called only while Loaded is true. Otherwise some or all of them are
// null and Error holds the reason, which the store's methods pass on as their own error.
struct TLibSecret
{
    bool Loaded = false;
    QString Error;
    LookupFn Lookup = nullptr;
    StoreFn Store = nullptr;
    ClearFn Clear = nullptr;
    FreeFn Free = nullptr;
    ErrorFreeFn ErrorFree = nullptr;
};

// The first caller loads both libraries while other threads wait in call_once, so nobody sees a
// half-filled table. The outcome lasts for the life of the process: after a failed load every
// later call returns the same Error without trying again.
const TLibSecret &Lib()
{
    static TLibSecret lib;
    static std::once_flag once;
    std::call_once(once, [] {
        // The 0 is the library's major version: Qt then looks for libsecret-1.so.0, the name
        // present without development packages.
        static QLibrary secret(QStringLiteral("secret-1"), 0);
        static QLibrary glib(QStringLiteral("glib-2.0"), 0);
        if (!LazyLibrary::Load(secret) || !LazyLibrary::Load(glib)) {
            lib.Error = QStringLiteral("libsecret is not installed");
            return;
        }
        // The chain stops at the first missing symbol and leaves the later pointers null, so one
        // gap makes the whole table unusable.
        lib.Loaded = LazyLibrary::Resolve(secret, "secret_password_lookup_sync", lib.Lookup)
                     && LazyLibrary::Resolve(secret, "secret_password_store_sync", lib.Store)
                     && LazyLibrary::Resolve(secret, "secret_password_clear_sync", lib.Clear)
                     && LazyLibrary::Resolve(secret, "secret_password_free", lib.Free)
                     && LazyLibrary::Resolve(glib, "g_error_free", lib.ErrorFree);
        if (!lib.Loaded)
            lib.Error = QStringLiteral("libsecret lacks the functions it should have");
    });
    return lib;
}

// Entries are found by their attributes, not by the schema's name, so that entries other
// tools made with the same attributes count as ours.
const SecretSchema *Schema()
{
    // The list ends at the null name. A call names "application" and one further attribute, so the
    // attribute passed to Lookup, Store or Clear has to be "user" or "proxy".
    static const SecretSchema schema = {
        "org.morvane.VideoDownloader.Password",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"proxy", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Takes ownership of the error: it is freed here and must not be used afterwards. No error gives
// an empty string, which the callers read as success.
QString TakeError(const TLibSecret &lib, GError *error)
{
    if (!error)
        return QString();
    const QString text = QString::fromUtf8(error->message ? error->message : "keyring error");
    lib.ErrorFree(error);
    return text;
}

std::atomic<int> gAvailable{-1}; // -1 not asked yet, 0 no, 1 yes

} // namespace

// Ok and Found answer different questions: a keyring that replies but has no such entry gives Ok
// true, Found false and an empty Secret.
TSecretStore::TResult TSecretStore::Lookup(const QString &attribute, const QString &value)
{
    TResult r;
    const TLibSecret &lib = Lib();
    if (!lib.Loaded) {
        r.Error = lib.Error;
        return r;
    }
    const QByteArray name = attribute.toUtf8();
    const QByteArray v = value.toUtf8();
    GError *error = nullptr;
    // The attributes are variadic name and value pairs, and the null pointer at the end is what
    // stops the library from reading further arguments.
    gchar *secret = lib.Lookup(Schema(), nullptr, &error, "application", ApplicationName(), name.constData(),
                               v.constData(), static_cast<char *>(nullptr));
    r.Error = TakeError(lib, error);
    r.Ok = r.Error.isEmpty();
    if (secret) {
        r.Found = true;
        r.Secret = QString::fromUtf8(secret);
        lib.Free(secret); // wipes the copy
    }
    return r;
}

TSecretStore::TResult TSecretStore::Store(const QString &attribute, const QString &value, const QString &label,
                                          const QString &secret)
{
    TResult r;
    const TLibSecret &lib = Lib();
    if (!lib.Loaded) {
        r.Error = lib.Error;
        return r;
    }
    const QByteArray name = attribute.toUtf8();
    const QByteArray v = value.toUtf8();
    const QByteArray l = label.toUtf8();
    QByteArray s = secret.toUtf8();
    GError *error = nullptr;
    const gboolean ok = lib.Store(Schema(), SECRET_COLLECTION_DEFAULT, l.constData(), s.constData(), nullptr, &error,
                                  "application", ApplicationName(), name.constData(), v.constData(),
                                  static_cast<char *>(nullptr));
    // Overwrites the UTF-8 copy of the password before its memory is released; the caller's
    // QString is not touched.
    s.fill('\0');
    r.Error = TakeError(lib, error);
    // A refusal can come without a GError, so the text below makes sure a failed result still
    // carries a message.
    r.Ok = ok && r.Error.isEmpty();
    if (!r.Ok && r.Error.isEmpty())
        r.Error = QStringLiteral("the keyring did not keep the password");
    return r;
}

// Found tells whether an entry was removed. Having nothing to remove is no failure: Ok is true and
// Found false.
TSecretStore::TResult TSecretStore::Clear(const QString &attribute, const QString &value)
{
    TResult r;
    const TLibSecret &lib = Lib();
    if (!lib.Loaded) {
        r.Error = lib.Error;
        return r;
    }
    const QByteArray name = attribute.toUtf8();
    const QByteArray v = value.toUtf8();
    GError *error = nullptr;
    r.Found = lib.Clear(Schema(), nullptr, &error, "application", ApplicationName(), name.constData(), v.constData(),
                        static_cast<char *>(nullptr));
    r.Error = TakeError(lib, error);
    r.Ok = r.Error.isEmpty();
    return r;
}

// The first answer is cached, so later calls cost no keyring traffic. Threads that both see -1
// each run the probe, which only reads.
bool TSecretStore::Available()
{
    int known = gAvailable.load();
    if (known < 0) {
        // A lookup no entry answers: it needs no unlocking, so it never raises a prompt.
        known = Lookup(QStringLiteral("user"), QStringLiteral("\x01probe")).Ok ? 1 : 0;
        gAvailable.store(known);
    }
    return known == 1;
}

// Makes the next Available() probe again. It does not reload the library, so a failed load in
// Lib() still gives no.
void TSecretStore::ForgetAvailability()
{
    gAvailable.store(-1);
}
