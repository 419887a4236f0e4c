#pragma once
#include "core/settings/Settings.h"

#include <QString>
#include <QStringList>

// How gently the program treats one site: at most Runs engine runs at once, a pause of
// SleepRequests seconds between the engine's requests during a run, and a pause of
// SleepInterval (up to MaxSleepInterval, picked at random by the engine) before each
// download. Sites that limit their visitors hard take whole channels away from users
// who ask too fast.
struct TSitePace
{
    int Runs = 3;
    double SleepRequests = 0;
    double SleepInterval = 0;
    double MaxSleepInterval = 0;

    bool operator==(const TSitePace &) const = default;
};

namespace SitePacing {

// The site a link belongs to, as pacing counts it: the host without "www." and "m.",
// YouTube's short links as youtube.com; empty for a link without a host.
QString SiteOf(const QString &Link);

// The pace for a site from the settings' pacing text: "*: runs=3; youtube.com: runs=2
// requests=0.75 interval=2 max-interval=6". Entries are separated by ";" or new lines;
// "*" gives what every site gets, a site's own entry overrides it key by key (a site also
// takes the entry of a domain it lies in), and "all" overrides every site's own entry (a
// run's command-line options). Unknown keys and malformed values are passed over;
// numbers are kept within sane bounds.
TSitePace PaceFor(const QString &PacingText, const QString &Site);
// The pacing text's problems in plain words (a key or value it cannot read); empty when none.
QString Problem(const QString &PacingText);

// The engine's own pacing options for a run on Link: "--sleep-requests" (yt-dlp only)
// for every run that visits the site, "--sleep-interval"/"--max-sleep-interval" before
// downloads.
void AppendOptions(const TSettings &Settings, const QString &Link, bool Download, QStringList &Args);
// The same for one run over several links: the gentlest pace any of their sites asks for.
void AppendOptions(const TSettings &Settings, const QStringList &Links, bool Download, QStringList &Args);

} // namespace SitePacing
