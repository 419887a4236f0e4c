/*
 * Turns the user's pacing text into pause options for the engine's command line. The text is cut
 * into entries of a site and its key=value pairs, and the entries that fit a link's host are laid
 * over one another into one pace, from which the arguments are made. Problem runs the same reading
 * over a scratch pace, so what it reports is what the pace calculation passes over. Nothing is
 * kept between calls: the text is parsed afresh each time.
 */
#include "core/engine/SitePacing.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

// Seconds beyond this are a typing slip rather than politeness.
constexpr double MaxSeconds = 3600;
// A larger count is lowered to this rather than reported: runs=100 gives 32.
constexpr int MaxRuns = 32;

QString Number(double Seconds)
{
    return QString::number(Seconds, 'g', 6);
}

struct TEntry
{
    QString Site;
    QStringList Pairs;
};

// The first colon ends the site name; a piece without a colon, or with nothing before it, is
// dropped silently, so Problem does not report it either.
QList<TEntry> Entries(const QString &Text)
{
    QList<TEntry> entries;
    static const QRegularExpression separators(QStringLiteral("[;\\r\\n]"));
    for (const QString &raw : Text.split(separators, Qt::SkipEmptyParts)) {
        const qsizetype colon = raw.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        TEntry e;
        e.Site = raw.left(colon).trimmed().toLower();
        e.Pairs = raw.mid(colon + 1).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!e.Site.isEmpty())
            entries.append(e);
    }
    return entries;
}

// Applies one entry's pairs; returns the first pair it cannot read, if any.
QString Apply(const QStringList &Pairs, TSitePace &Pace)
{
    // A bad pair does not stop the loop: the good pairs around it still take effect, and only the
    // first bad one is returned.
    QString problem;
    for (const QString &pair : Pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = pair.left(eq).toLower();
        bool ok = false;
        // Without an equals sign, or with nothing before it, ok stays false and the pair counts as
        // unreadable.
        const double value = eq > 0 ? pair.mid(eq + 1).toDouble(&ok) : 0;
        if (!ok || value < 0 || value > MaxSeconds) {
            if (problem.isEmpty())
                problem = pair;
            continue;
        }
        // Fractions are cut off, so runs=2.9 gives 2; runs=0.5 fails the test here, matches no
        // other key and ends up as the problem.
        if (key == QLatin1String("runs") && value >= 1)
            Pace.Runs = std::min(MaxRuns, int(value));
        else if (key == QLatin1String("requests"))
            Pace.SleepRequests = value;
        else if (key == QLatin1String("interval"))
            Pace.SleepInterval = value;
        else if (key == QLatin1String("max-interval"))
            Pace.MaxSleepInterval = value;
        else if (problem.isEmpty())
            problem = pair;
    }
    return problem;
}

bool SiteMatches(const QString &Site, const QString &EntrySite)
{
    // The added dot keeps notexample.com from matching example.com, while media.example.com does.
    return Site == EntrySite || Site.endsWith(QLatin1Char('.') + EntrySite);
}

} // namespace

namespace SitePacing {

QString SiteOf(const QString &Link)
{
    // A link without a scheme has no host for QUrl, so the result is empty and only the "*" and
    // "all" entries can apply.
    QString host = QUrl(Link.trimmed()).host().toLower();
    for (const QLatin1String prefix : {QLatin1String("www."), QLatin1String("m.")})
        if (host.startsWith(prefix))
            host = host.mid(prefix.size());
    if (host == QLatin1String("youtu.be") || host == QLatin1String("youtube-nocookie.com"))
        return QStringLiteral("youtube.com");
    return host;
}

// Later entries overwrite only the keys they name. With "*: interval=5; example.com: interval=2;
// all: requests=1", example.com gets interval 2 and requests 1.
TSitePace PaceFor(const QString &PacingText, const QString &Site)
{
    TSitePace pace;
    const QList<TEntry> entries = Entries(PacingText);
    for (const TEntry &e : entries)
        if (e.Site == QLatin1String("*"))
            Apply(e.Pairs, pace);
    // The wider domain first, so that a site's own entry has the last word.
    QList<TEntry> matching;
    for (const TEntry &e : entries)
        if (e.Site != QLatin1String("*") && e.Site != QLatin1String("all") && SiteMatches(Site, e.Site))
            matching.append(e);
    // Matching names of equal length are the same site, so the stable sort lets the later one in
    // the text win.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const TEntry &a, const TEntry &b) { return a.Site.size() < b.Site.size(); });
    for (const TEntry &e : matching)
        Apply(e.Pairs, pace);
    for (const TEntry &e : entries)
        if (e.Site == QLatin1String("all"))
            Apply(e.Pairs, pace);
    return pace;
}

QString Problem(const QString &PacingText)
{
    for (const TEntry &e : Entries(PacingText)) {
        TSitePace scratch;
        const QString bad = Apply(e.Pairs, scratch);
        if (!bad.isEmpty())
            return QStringLiteral("The pacing of \"%1\" has \"%2\", which is not one of runs, requests, interval or "
                                  "max-interval with a number of seconds up to an hour")
                .arg(e.Site, bad);
    }
    return QString();
}

namespace {

void AppendPace(const TSettings &Settings, const TSitePace &pace, bool Download, QStringList &Args)
{
    // youtube-dl has no pause between requests.
    if (pace.SleepRequests > 0 && !Settings.UseYoutubeDl)
        Args << QStringLiteral("--sleep-requests") << Number(pace.SleepRequests);
    if (!Download || pace.SleepInterval <= 0)
        return;
    // A maximum counts only beside a minimum: interval=5 with max-interval=3 passes just the 5.
    Args << QStringLiteral("--sleep-interval") << Number(pace.SleepInterval);
    // The engine refuses a maximum below the minimum.
    if (pace.MaxSleepInterval > pace.SleepInterval)
        Args << QStringLiteral("--max-sleep-interval") << Number(pace.MaxSleepInterval);
}

} // namespace

void AppendOptions(const TSettings &Settings, const QString &Link, bool Download, QStringList &Args)
{
    AppendPace(Settings, PaceFor(Settings.SitePacing, SiteOf(Link)), Download, Args);
}

void AppendOptions(const TSettings &Settings, const QStringList &Links, bool Download, QStringList &Args)
{
    // Each pause is maximised on its own, so the result may mix links: 5 to 10 seconds and a plain
    // 8 become 8 to 10.
    TSitePace gentlest;
    for (const QString &link : Links) {
        const TSitePace pace = PaceFor(Settings.SitePacing, SiteOf(link));
        gentlest.SleepRequests = std::max(gentlest.SleepRequests, pace.SleepRequests);
        gentlest.SleepInterval = std::max(gentlest.SleepInterval, pace.SleepInterval);
        gentlest.MaxSleepInterval = std::max(gentlest.MaxSleepInterval, pace.MaxSleepInterval);
    }
    AppendPace(Settings, gentlest, Download, Args);
}

} // namespace SitePacing
