#pragma once
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What one entry of a followed playlist is known to be: from its listing first, from its
// own document once learned. Unknown facts stay at their empty values and never make an
// entry fail.
struct TEntryFacts
{
    QString Title;
    QString Link;
    qint64 Duration = 0; // seconds; 0: not known
    QDate Uploaded;      // invalid: not known
    QString LiveStatus;  // the engine's "live_status" ("is_live", "was_live", ...); empty: not known
};

// Which entries of a subscription are downloaded (kinds, length, upload date, words of
// the title) and how many of its files are kept. Saved with the subscription as JSON.
struct TSubscriptionFilter
{
    bool NoShorts = false;
    bool NoLives = false;  // streams that are, were or will be live
    qint64 MinSeconds = 0; // 0: no lower bound
    qint64 MaxSeconds = 0; // 0: no upper bound
    QDate After;           // uploaded on or after; invalid: any date
    // Every word must be in the title, every "-word" must not (case does not count).
    QStringList Words;
    // Retention: only the newest KeepCount files of the subscription, only files of the
    // last KeepDays days; 0: no limit. Older files go to the desktop's trash.
    int KeepCount = 0;
    int KeepDays = 0;

    bool operator==(const TSubscriptionFilter &) const = default;
    bool HasEntryRules() const;
    bool HasRetention() const { return KeepCount > 0 || KeepDays > 0; }

    // Why the entry does not pass ("a Short", "shorter than 2:00"...); empty when it passes
    // on what is known (a rule on a fact not known lets it through).
    QString Rejects(const TEntryFacts &Entry) const;

    QJsonObject ToJson() const;
    static TSubscriptionFilter FromJson(const QJsonObject &Json);
    // One line for lists ("no Shorts, 2:00-1:00:00, after 2025-01-01, keep 5").
    QString Summary() const;

    // The headless program's options: "--no-shorts", "--no-lives" (Value empty),
    // "--min-duration"/"--max-duration" (a clock "2:00"), "--after" (YYYY-MM-DD),
    // "--title-words" (words, "-word" to leave out), "--keep-last" and "--keep-days" (a
    // whole number, 0 for no limit). False with ErrorMsg for a name or value it does not
    // take.
    bool SetOption(const QString &Name, const QString &Value, QString &ErrorMsg);
    static QStringList OptionNames();
    static bool IsSwitch(const QString &Name);
    // "2025-01-01", "20250101"; invalid for anything else.
    static QDate ParseDate(const QString &Text);
};
