#pragma once
#include <QString>

// Passwords in the desktop's keyring (the Secret Service). Every entry carries the attribute
// application=morvane-video-downloader and one more that names it (user=<account user>,
// proxy=<proxy host>), so other keyring tools find and show the same entries.
class TSecretStore
{
public:
    struct TResult
    {
        bool Ok = false;    // the keyring answered
        bool Found = false; // a lookup found an entry
        QString Secret;
        QString Error;      // why the keyring did not answer
    };

    static const char *ApplicationName() { return "morvane-video-downloader"; }

    // Whether a Secret Service answers on this session's bus. Asked once per run: where
    // none is there, the question can cost a bus time-out.
    static bool Available();
    static TResult Lookup(const QString &attribute, const QString &value);
    static TResult Store(const QString &attribute, const QString &value, const QString &label, const QString &secret);
    static TResult Clear(const QString &attribute, const QString &value);

    // Forgets the answer of Available (tests that change the session).
    static void ForgetAvailability();
};
