#include "core/engine/EngineOptions.h"

#include "core/engine/EngineAccount.h"
#include "core/util/Methods.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The first yt-dlp release that takes its JavaScript runtime as an option.
const QString JsRuntimesSince = QStringLiteral("2025.11.12");
// The first yt-dlp release that takes "--no-update".
const QString NoUpdateSince = QStringLiteral("2022.06.22");

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool UsesCookies(const TSettings &settings)
{
    return settings.CookiesSource == csBrowser || settings.CookiesSource == csFile;
}

} // namespace

QStringList CookieBrowsers()
{
    return {QStringLiteral("firefox"), QStringLiteral("chromium"), QStringLiteral("chrome"), QStringLiteral("brave"),
            QStringLiteral("edge"),    QStringLiteral("opera"),    QStringLiteral("vivaldi")};
}

QList<int> VersionParts(const QString &version)
{
    QString text = version.trimmed();
    if (text.startsWith(QLatin1Char('v')) || text.startsWith(QLatin1Char('V')))
        text.remove(0, 1);
    static const QRegularExpression leading(QStringLiteral("^\\d+(\\.\\d+)*"));
    const QRegularExpressionMatch m = leading.match(text);
    QList<int> parts;
    if (!m.hasMatch())
        return parts;
    for (const QString &piece : m.captured(0).split(QLatin1Char('.')))
        parts.append(piece.left(9).toInt());
    return parts;
}

int CompareVersions(const QString &a, const QString &b)
{
    const QList<int> pa = VersionParts(a);
    const QList<int> pb = VersionParts(b);
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const int x = pa.value(i);
        const int y = pb.value(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool EngineKnowsJsRuntimes(const QString &version)
{
    return !VersionParts(version).isEmpty() && CompareVersions(version, JsRuntimesSince) >= 0;
}

bool EngineKnowsImpersonation(const QString &version)
{
    return !VersionParts(version).isEmpty() && CompareVersions(version, QStringLiteral("2024.03.10")) >= 0;
}

bool EngineKnowsNoUpdate(const QString &version)
{
    return VersionParts(version).isEmpty() || CompareVersions(version, NoUpdateSince) >= 0;
}

QString EngineOptionsProblem(const TSettings &settings)
{
    if (settings.CookiesSource == csBrowser) {
        if (settings.UseYoutubeDl)
            return QStringLiteral("youtube-dl cannot read cookies from a browser; choose a cookies file on the "
                                  "Account page of the settings, or yt-dlp as the download engine.");
        if (!CookieBrowsers().contains(settings.CookiesBrowser))
            return QStringLiteral("No browser is chosen for the cookies on the Account page of the settings.");
    } else if (settings.CookiesSource == csFile) {
        const QString path = settings.CookiesFile.trimmed();
        if (path.isEmpty())
            return QStringLiteral("No cookies file is chosen on the Account page of the settings.");
        const QFileInfo fi(path);
        if (!fi.isFile() || !fi.isReadable())
            return QStringLiteral("The cookies file \"%1\" does not exist or cannot be read; choose it again on "
                                  "the Account page of the settings.")
                .arg(path);
    }
    return QString();
}

QString AppendEngineOptions(const TSettings &settings, const TEngineFacts &engine, TEngineRun run, QStringList &args)
{
    if (run == erVersion)
        return QString();
    QString text;
    // A current yt-dlp warns on every run that it is old unless told not to check.
    if (!settings.UseYoutubeDl && EngineKnowsNoUpdate(engine.YtDlpVersion)) {
        args << QStringLiteral("--no-update");
        text += QStringLiteral(" --no-update ");
    }

    text += AppendEngineAccount(settings, args);

    // The proxy exactly as stored.
    if (!settings.Proxy.isEmpty()) {
        args << QStringLiteral("--proxy") << settings.Proxy;
        text += QStringLiteral(" --proxy ") + settings.Proxy + QLatin1Char(' ');
    }

    if (UsesCookies(settings) && EngineOptionsProblem(settings).isEmpty()) {
        if (settings.CookiesSource == csBrowser) {
            QString browser = settings.CookiesBrowser;
            const QString profile = settings.CookiesBrowserProfile.trimmed();
            if (!profile.isEmpty())
                browser += QLatin1Char(':') + profile;
            args << QStringLiteral("--cookies-from-browser") << browser;
            text += QStringLiteral(" --cookies-from-browser ") + Quoted(browser) + QLatin1Char(' ');
        } else {
            const QString path = settings.CookiesFile.trimmed();
            args << QStringLiteral("--cookies") << path;
            text += QStringLiteral(" --cookies ") + Quoted(path) + QLatin1Char(' ');
        }
    }

    // Only yt-dlp takes its JavaScript runtime as an option, and only from the release that
    // introduced it: an older engine stops at an option it does not know.
    if (!settings.UseYoutubeDl && !engine.JsRuntimePath.isEmpty() && EngineKnowsJsRuntimes(engine.YtDlpVersion)) {
        const QString runtime = QStringLiteral("deno:") + engine.JsRuntimePath;
        args << QStringLiteral("--js-runtimes") << runtime;
        text += QStringLiteral(" --js-runtimes ") + Quoted(runtime) + QLatin1Char(' ');
    }

    // Any browser the engine can pass for ("" lets it choose); an engine too old for the
    // option would stop at it, one without the library says why in its error.
    if (!settings.UseYoutubeDl && settings.Impersonate && EngineKnowsImpersonation(engine.YtDlpVersion)) {
        args << QStringLiteral("--impersonate=");
        text += QStringLiteral(" --impersonate= ");
    }

    // The user's own words last, so they have the final say. Split like a conversion
    // template: blanks separate, double quotes group; each word is one argument and never
    // passes through a shell.
    const QStringList extra = SplitCommandWords(settings.ExtraEngineArgs);
    if (!extra.isEmpty()) {
        args << extra;
        text += QLatin1Char(' ') + settings.ExtraEngineArgs.trimmed() + QLatin1Char(' ');
    }
    return text;
}

QString ExplainEngineError(const QString &engineText)
{
    static const QStringList signs{
        QStringLiteral("sign in to confirm"),
        QStringLiteral("not a bot"),
        QStringLiteral("--cookies-from-browser"),
        QStringLiteral("use --cookies"),
        QStringLiteral("login required"),
        QStringLiteral("account authentication is required"),
        QStringLiteral("available for registered users"),
        QStringLiteral("requires authentication"),
    };
    // Only the engine's error lines count: its verbose output repeats the command line,
    // which may itself name the cookie options.
    for (const QString &line : engineText.split(QLatin1Char('\n'))) {
        const QString lower = line.trimmed().toLower();
        if (!lower.startsWith(QLatin1String("error:")))
            continue;
        for (const QString &sign : signs) {
            if (!lower.contains(sign))
                continue;
            return QStringLiteral("The site wants a sign-in or a check that you are not a bot. Choose \"Cookies from "
                                  "a browser\" (a browser where you are signed in to the site) or a cookies file on "
                                  "the Account page of the settings, then try again.");
        }
    }
    return QString();
}

QString JsRuntimeVersion(const QString &VersionLine)
{
    const QString line = VersionLine.trimmed();
    const QString rest = line.startsWith(QLatin1String("deno "), Qt::CaseInsensitive) ? line.mid(5) : line;
    if (rest == line && VersionParts(line).isEmpty())
        return QString();
    return rest.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}
