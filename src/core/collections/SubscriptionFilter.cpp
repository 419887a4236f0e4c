/*
 * Holds the rules of a subscription and decides whether an entry passes them. A rule is off at
 * false, 0, an invalid date or an empty word list, and the methods share that convention. Rules
 * come from SetOption, one command-line option at a time, or from FromJson, which reads what
 * ToJson wrote. Rejects applies them and returns a reason, empty for an accepted entry. KeepCount
 * and KeepDays are stored and shown with the rest but play no part in judging an entry.
 */
#include "core/collections/SubscriptionFilter.h"

#include "core/video/TimeRange.h"

#include <QJsonArray>

namespace {

// Goes by the address alone, so an entry known only by its id is not taken for a Short.
bool IsShort(const TEntryFacts &Entry)
{
    return Entry.Link.contains(QLatin1String("/shorts/"), Qt::CaseInsensitive);
}

// Streams that are over or still to come count as live too; an empty or other status does not.
bool IsLive(const TEntryFacts &Entry)
{
    return Entry.LiveStatus == QLatin1String("is_live") || Entry.LiveStatus == QLatin1String("was_live")
           || Entry.LiveStatus == QLatin1String("is_upcoming") || Entry.LiveStatus == QLatin1String("post_live");
}

// A title of words is matched on whole text, case not counting; a word needs no spaces
// around it ("news" is in "Newsroom").
bool TitleHas(const QString &Title, const QString &Word)
{
    return Title.contains(Word, Qt::CaseInsensitive);
}

// Outside text: a cap keeps a stored filter small.
constexpr int kMaxWords = 50;
// SetOption and FromJson cut longer words to this length, so a word set by option reads back
// unchanged.
constexpr int kMaxWordLength = 200;

} // namespace

// KeepCount and KeepDays are left out on purpose of the test: they reject no entry, so a filter
// with only those returns false.
bool TSubscriptionFilter::HasEntryRules() const
{
    return NoShorts || NoLives || MinSeconds > 0 || MaxSeconds > 0 || After.isValid() || !Words.isEmpty();
}

// Returns the first rule that fails, in the order below. A length or date the listing does not
// give never rejects an entry.
QString TSubscriptionFilter::Rejects(const TEntryFacts &Entry) const
{
    if (NoShorts && IsShort(Entry))
        return QStringLiteral("a Short");
    if (NoLives && IsLive(Entry))
        return QStringLiteral("a live stream");
    // With a minimum of 120, an entry of 90 seconds is rejected, one of 120 passes, and so does
    // one of 0, whose length is unknown.
    if (MinSeconds > 0 && Entry.Duration > 0 && Entry.Duration < MinSeconds)
        return QStringLiteral("shorter than ") + TimeRange::ClockText(MinSeconds);
    // An unknown length of 0 needs no test of its own here, as it never exceeds the maximum.
    if (MaxSeconds > 0 && Entry.Duration > MaxSeconds)
        return QStringLiteral("longer than ") + TimeRange::ClockText(MaxSeconds);
    // The day itself is still accepted: with 2025-01-31, an entry of that day passes and one of
    // 2025-01-30 does not.
    if (After.isValid() && Entry.Uploaded.isValid() && Entry.Uploaded < After)
        return QStringLiteral("uploaded before ") + After.toString(Qt::ISODate);
    // All words must hold. "news -trailer" accepts "Evening News" and rejects "News trailer". A
    // "-" by itself is searched for as text, and an empty title fails every word without a leading
    // "-".
    for (const QString &word : Words) {
        if (word.startsWith(QLatin1Char('-')) && word.size() > 1) {
            if (TitleHas(Entry.Title, word.mid(1)))
                return QStringLiteral("its title has \"%1\"").arg(word.mid(1));
        } else if (!TitleHas(Entry.Title, word)) {
            return QStringLiteral("its title lacks \"%1\"").arg(word);
        }
    }
    return QString();
}

// Writes only the rules that are on, so a filter without rules gives an empty object.
QJsonObject TSubscriptionFilter::ToJson() const
{
    QJsonObject o;
    if (NoShorts)
        o.insert(QStringLiteral("no_shorts"), true);
    if (NoLives)
        o.insert(QStringLiteral("no_lives"), true);
    if (MinSeconds > 0)
        o.insert(QStringLiteral("min_seconds"), MinSeconds);
    if (MaxSeconds > 0)
        o.insert(QStringLiteral("max_seconds"), MaxSeconds);
    if (After.isValid())
        o.insert(QStringLiteral("after"), After.toString(Qt::ISODate));
    if (!Words.isEmpty())
        o.insert(QStringLiteral("words"), QJsonArray::fromStringList(Words));
    if (KeepCount > 0)
        o.insert(QStringLiteral("keep_count"), KeepCount);
    if (KeepDays > 0)
        o.insert(QStringLiteral("keep_days"), KeepDays);
    return o;
}

// A missing key or one of the wrong type turns its rule off. Values out of range are corrected
// rather than refused, since there is no way to report an error here.
TSubscriptionFilter TSubscriptionFilter::FromJson(const QJsonObject &Json)
{
    TSubscriptionFilter f;
    f.NoShorts = Json.value(QLatin1String("no_shorts")).toBool();
    f.NoLives = Json.value(QLatin1String("no_lives")).toBool();
    // The type is spelled out because the literal 0 is an int and toInteger gives a qint64, from
    // which std::max could not deduce one type.
    f.MinSeconds = std::max<qint64>(0, Json.value(QLatin1String("min_seconds")).toInteger());
    f.MaxSeconds = std::max<qint64>(0, Json.value(QLatin1String("max_seconds")).toInteger());
    f.After = QDate::fromString(Json.value(QLatin1String("after")).toString(), Qt::ISODate);
    // Blank words are skipped without using up a place, and words beyond the cap are dropped
    // silently, whereas SetOption refuses them.
    for (const QJsonValue &v : Json.value(QLatin1String("words")).toArray())
        if (f.Words.size() < kMaxWords && !v.toString().trimmed().isEmpty())
            f.Words.append(v.toString().trimmed().left(kMaxWordLength));
    f.KeepCount = std::max(0, Json.value(QLatin1String("keep_count")).toInt());
    f.KeepDays = std::max(0, Json.value(QLatin1String("keep_days")).toInt());
    return f;
}

QString TSubscriptionFilter::Summary() const
{
    QStringList parts;
    if (NoShorts)
        parts << QStringLiteral("no Shorts");
    if (NoLives)
        parts << QStringLiteral("no lives");
    // Both limits share one part: a minimum alone ends with the dash, a maximum alone begins with
    // it.
    if (MinSeconds > 0 || MaxSeconds > 0)
        parts << (MinSeconds > 0 ? TimeRange::ClockText(MinSeconds) : QString()) + QLatin1Char('-')
                     + (MaxSeconds > 0 ? TimeRange::ClockText(MaxSeconds) : QString());
    if (After.isValid())
        parts << QStringLiteral("after ") + After.toString(Qt::ISODate);
    if (!Words.isEmpty())
        parts << QLatin1Char('"') + Words.join(QLatin1Char(' ')) + QLatin1Char('"');
    if (KeepCount > 0)
        parts << QStringLiteral("keep %1").arg(KeepCount);
    if (KeepDays > 0)
        parts << QStringLiteral("keep %1 days").arg(KeepDays);
    return parts.join(QStringLiteral(", "));
}

// Must be kept in step with the names SetOption compares, which answers any other name with an
// error.
QStringList TSubscriptionFilter::OptionNames()
{
    return {QStringLiteral("--no-shorts"),    QStringLiteral("--no-lives"), QStringLiteral("--min-duration"),
            QStringLiteral("--max-duration"), QStringLiteral("--after"),    QStringLiteral("--title-words"),
            QStringLiteral("--keep-last"),    QStringLiteral("--keep-days")};
}

// These options stand without a value; SetOption ignores Value for them.
bool TSubscriptionFilter::IsSwitch(const QString &Name)
{
    return Name == QLatin1String("--no-shorts") || Name == QLatin1String("--no-lives");
}

// Accepts 2025-01-31 and, when that form does not fit, eight digits such as 20250131. Anything
// else gives an invalid date, which the caller has to test.
QDate TSubscriptionFilter::ParseDate(const QString &Text)
{
    const QString t = Text.trimmed();
    QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid() && t.size() == 8)
        d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    return d;
}

// Sets the one rule that Name stands for. On false ErrorMsg has the reason; on success it is left
// as it was.
bool TSubscriptionFilter::SetOption(const QString &Name, const QString &Value, QString &ErrorMsg)
{
    // Writes Target only when the value is good: " 10 " gives 10, while "-1", "1.5" and 1000001
    // are refused.
    const auto count = [&](int &Target) {
        bool ok = false;
        const int n = Value.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 1000000) {
            ErrorMsg = Name + QStringLiteral(" needs a whole number (0 for no limit)");
            return false;
        }
        Target = n;
        return true;
    };
    const auto clock = [&](qint64 &Target) {
        const qint64 s = TimeRange::ParseClock(Value);
        // A negative result is taken as unreadable text, so 0 remains usable for switching the
        // limit off.
        if (s < 0) {
            ErrorMsg = Name + QStringLiteral(" needs a length such as \"2:00\" or \"1:30:00\"");
            return false;
        }
        Target = s;
        return true;
    };
    if (Name == QLatin1String("--no-shorts"))
        NoShorts = true;
    else if (Name == QLatin1String("--no-lives"))
        NoLives = true;
    else if (Name == QLatin1String("--min-duration")) {
        if (!clock(MinSeconds))
            return false;
    } else if (Name == QLatin1String("--max-duration")) {
        if (!clock(MaxSeconds))
            return false;
    } else if (Name == QLatin1String("--after")) {
        After = ParseDate(Value);
        if (!After.isValid()) {
            ErrorMsg = QStringLiteral("--after needs a date such as 2025-01-31");
            return false;
        }
    } else if (Name == QLatin1String("--title-words")) {
        const QStringList words = Value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() > kMaxWords) {
            ErrorMsg = QStringLiteral("--title-words takes at most %1 words").arg(kMaxWords);
            return false;
        }
        // The new words replace the earlier ones; an empty value therefore removes the rule.
        Words.clear();
        for (const QString &w : words)
            Words.append(w.left(kMaxWordLength));
    } else if (Name == QLatin1String("--keep-last")) {
        if (!count(KeepCount))
            return false;
    } else if (Name == QLatin1String("--keep-days")) {
        if (!count(KeepDays))
            return false;
    } else {
        ErrorMsg = QStringLiteral("unknown filter ") + Name;
        return false;
    }
    // Tested after every option, so the order of the two does not matter: a maximum of 60 followed
    // by a minimum of 120 fails at the second. Equal limits are allowed, and a limit of 0 is not
    // compared.
    if (MinSeconds > 0 && MaxSeconds > 0 && MinSeconds > MaxSeconds) {
        ErrorMsg = QStringLiteral("--min-duration is longer than --max-duration");
        return false;
    }
    return true;
}
