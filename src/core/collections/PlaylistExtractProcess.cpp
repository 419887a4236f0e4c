/*
 * Runs the engine's flat listing of one or several links and turns its console lines into entries.
 * Start picks the argument form from FMoreLinks and FExtraArguments, so both must be set before
 * it. No parsed results are stored: the accessors read ConsoleOutput again through ReadEntry, so
 * they can be called during a run and their results stay parallel. A run over several links also
 * prints a mark line after each playlist, which GroupByLink uses to split the output.
 * OnProcessTerminate settles ErrorMsg before it clears FIsRunning, the flag that callers poll.
 */
#include "core/collections/PlaylistExtractProcess.h"
#include "core/engine/SitePacing.h"
#include "core/engine/EngineOptions.h"

#include "core/log/FileLogger.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The line the engine prints when it has listed one playlist of a run over several
// (after its entries), followed by the link as it was given.
const QString kListedMark = QStringLiteral("MVD-LISTED ");

bool IsWebAddress(const QString &text)
{
    return text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

} // namespace

TPlaylistExtractProcess::TPlaylistExtractProcess(const QString &VideoLink, const QString &BackendPath,
                                                 const TSettings &Settings, const TEngineFacts &Engine,
                                                 QObject *Parent)
    : TBaseProcess(Parent), FVideoLink(VideoLink), FBackendPath(BackendPath), FSettings(Settings), FEngine(Engine)
{
    FProcess->SetProgram(BackendPath);
    FProcess->OnErrorLine = [this](const QString &Line) { OnErrorLine(Line); };
    FProcess->OnTerminate = [this](quint32 ExitCode) { OnProcessTerminate(ExitCode); };
    FIsRunning = false;
    FStoppedByUser = false;
}

TPlaylistExtractProcess::~TPlaylistExtractProcess()
{
    // Set while the members still exist, so that a termination reported during the rest of the
    // destruction returns at once from OnProcessTerminate.
    FFreed = true;
}

void TPlaylistExtractProcess::BuildArguments(const QString &Link, const TSettings &Settings,
                                             const TEngineFacts &Engine, QStringList &Arguments, QString &Cmd)
{
    // With -i the engine goes on after an entry it cannot read instead of ending the listing
    // there.
    Arguments = QStringList{QStringLiteral("-i"), QStringLiteral("-s"), QStringLiteral("--skip-download")};
    const QString common = AppendEngineOptions(Settings, Engine, erListing, Arguments);
    SitePacing::AppendOptions(Settings, Link, false, Arguments);
    // The link is never read as an option, whatever it starts with.
    Arguments << QStringLiteral("--flat-playlist") << QStringLiteral("-j") << QStringLiteral("--") << Link;
    // Cmd is put together separately from Arguments, so an option changed in one has to be changed
    // in the other as well.
    Cmd = QStringLiteral(" -i -s --skip-download ") + common + QStringLiteral(" --flat-playlist -j \"") + Link
        + QLatin1Char('"');
}

void TPlaylistExtractProcess::BuildListArguments(const QStringList &Links, const TSettings &Settings,
                                                 const TEngineFacts &Engine, const QStringList &Extra,
                                                 QStringList &Arguments, QString &Cmd)
{
    Arguments = QStringList{QStringLiteral("-i"), QStringLiteral("-s"), QStringLiteral("--skip-download")};
    const QString common = AppendEngineOptions(Settings, Engine, erListing, Arguments);
    SitePacing::AppendOptions(Settings, Links, false, Arguments);
    Arguments << Extra;
    // The "playlist:" prefix makes the engine print the template once per playlist, after its
    // entries. A link X then ends its block with the line "MVD-LISTED X", the text GroupByLink
    // looks for.
    Arguments << QStringLiteral("--flat-playlist") << QStringLiteral("-j") << QStringLiteral("--print")
              << QStringLiteral("playlist:") + kListedMark + QStringLiteral("%(original_url)s");
    Cmd = QStringLiteral(" -i -s --skip-download ") + common + QLatin1Char(' ') + Extra.join(QLatin1Char(' '))
        + QStringLiteral(" --flat-playlist -j --print \"playlist:") + kListedMark + QStringLiteral("%(original_url)s\"");
    // The links are never read as options, whatever they start with.
    Arguments << QStringLiteral("--");
    for (const QString &link : Links) {
        Arguments << link;
        Cmd += QStringLiteral(" \"") + link + QLatin1Char('"');
    }
}

// Gives entries only for a run in the several-links form, since the single form prints no marks.
QHash<QString, QStringList> TPlaylistExtractProcess::LinesByLink() const
{
    return GroupByLink(FProcess->ConsoleOutput(), QStringList{FVideoLink} + FMoreLinks);
}

// Collects entry lines until a mark names their link. The lines {a}, {b}, mark X, {c}, mark Y, {d}
// give X two lines and Y one, and {d} is dropped because no mark follows it.
QHash<QString, QStringList> TPlaylistExtractProcess::GroupByLink(const QStringList &Lines, const QStringList &Links)
{
    // A playlist's entries come before its mark; what follows the last mark belongs to
    // no link that was listed whole.
    QHash<QString, QStringList> byLink;
    QStringList pending;
    for (const QString &line : Lines) {
        if (!line.startsWith(kListedMark)) {
            if (line.startsWith(QLatin1Char('{')))
                pending.append(line);
            continue;
        }
        // The comparison below is exact, so Links must hold the links trimmed and otherwise just
        // as they were passed to the engine.
        const QString link = line.mid(kListedMark.size()).trimmed();
        // The element is created even when nothing is pending, so a playlist that was listed but
        // is empty has an empty element rather than none.
        if (Links.contains(link))
            byLink[link] += pending;
        // Cleared for an unknown link too, or its entries would be counted to the next one.
        pending.clear();
    }
    return byLink;
}

// Fills Entry from one JSON line. A refused line leaves Entry as it was, because the link is
// settled before any other field is written.
bool TPlaylistExtractProcess::ReadEntry(const QString &Line, TPlaylistEntry &Entry)
{
    const QString t = Line.trimmed();
    if (!t.startsWith(QLatin1Char('{')))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8());
    // A line that is cut off does not parse and is refused here, so a reader during the run skips
    // it until it is whole.
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    const QString url = o.value(QLatin1String("url")).toString().trimmed();
    const QString page = o.value(QLatin1String("webpage_url")).toString().trimmed();
    const QString id = o.value(QLatin1String("id")).toString().trimmed();
    // The entry's own address is added as the engine gives it; only without one does
    // the id stand for the entry.
    if (IsWebAddress(url))
        Entry.Link = url;
    else if (IsWebAddress(page))
        Entry.Link = page;
    else if (!id.isEmpty())
        Entry.Link = id;
    else if (!url.isEmpty())
        Entry.Link = url;
    else
        return false;
    const auto text = [&o](const char *key) { return o.value(QLatin1String(key)).toString().trimmed(); };
    Entry.Title = o.value(QLatin1String("title")).toString();
    const double duration = o.value(QLatin1String("duration")).toDouble();
    // 0 stands for an unknown length; a missing, negative or absurdly large value ends up there
    // too.
    Entry.Duration = duration > 0 && duration < 1e9 ? duration : 0;
    Entry.Thumbnail = text("thumbnail");
    if (Entry.Thumbnail.isEmpty()) {
        // Channels list their pictures as a list of sizes, the largest last.
        const QJsonArray thumbs = o.value(QLatin1String("thumbnails")).toArray();
        // Walks from the end and stops at the first element that has an address, passing over
        // those without one.
        for (qsizetype i = thumbs.size() - 1; i >= 0 && Entry.Thumbnail.isEmpty(); --i)
            Entry.Thumbnail = thumbs.at(i).toObject().value(QLatin1String("url")).toString().trimmed();
    }
    if (!IsWebAddress(Entry.Thumbnail))
        Entry.Thumbnail.clear();
    Entry.Uploader = text("uploader");
    if (Entry.Uploader.isEmpty())
        Entry.Uploader = text("channel");
    Entry.Episode = text("episode");
    // Missing or not a whole number gives 0, which EntriesOf takes as "not numbered".
    Entry.Index = o.value(QLatin1String("playlist_index")).toInt();
    Entry.PlaylistTitle = text("playlist_title");
    if (Entry.PlaylistTitle.isEmpty())
        Entry.PlaylistTitle = text("playlist");
    Entry.PlaylistCount = o.value(QLatin1String("playlist_count")).toInt();
    Entry.Uploaded = QDate::fromString(text("upload_date"), QStringLiteral("yyyyMMdd"));
    const double timestamp = o.value(QLatin1String("timestamp")).toDouble();
    // The time stamp is used only when upload_date gave no date. The upper bound refuses values in
    // milliseconds: 1735689600 gives 2025-01-01, 1735689600000 is ignored. UTC keeps the day the
    // same in every time zone.
    if (!Entry.Uploaded.isValid() && timestamp > 0 && timestamp < 1e11)
        Entry.Uploaded = QDateTime::fromSecsSinceEpoch(qint64(timestamp), Qt::UTC).date();
    Entry.LiveStatus = text("live_status");
    if (Entry.LiveStatus.isEmpty() && o.value(QLatin1String("is_live")).toBool())
        Entry.LiveStatus = QStringLiteral("is_live");
    return true;
}

bool TPlaylistExtractProcess::ReadEntry(const QString &Line, QString &LinkOrId, QString &Title)
{
    TPlaylistEntry entry;
    if (!ReadEntry(Line, entry))
        return false;
    LinkOrId = entry.Link;
    Title = entry.Title;
    return true;
}

TPlaylistEntryList TPlaylistExtractProcess::Entries() const
{
    return EntriesOf(FProcess->ConsoleOutput());
}

// Skips lines that are no entries and numbers those without an index from the one before: indexes
// 0, 0 become 1, 2, and 5, 0 become 5, 6.
TPlaylistEntryList TPlaylistExtractProcess::EntriesOf(const QStringList &Lines)
{
    TPlaylistEntryList entries;
    for (const QString &line : Lines) {
        TPlaylistEntry entry;
        if (!ReadEntry(line, entry))
            continue;
        // Older engines number nothing; the listing's order is the number then.
        if (entry.Index <= 0)
            entry.Index = entries.isEmpty() ? 1 : entries.last().Index + 1;
        entries.append(entry);
    }
    // The count is never below the number of entries at hand: three entries with a count of 0 all
    // get 3, while a count of 200 stays.
    for (TPlaylistEntry &entry : entries)
        if (entry.PlaylistCount < entries.size())
            entry.PlaylistCount = int(entries.size());
    return entries;
}

// Either list may be null; a caller that passes both gets them parallel.
void TPlaylistExtractProcess::ReadEntries(QStringList *Links, QStringList *Titles) const
{
    const QStringList &lines = FProcess->ConsoleOutput();
    for (const QString &line : lines) {
        QString link;
        QString title;
        if (!ReadEntry(line, link, title))
            continue;
        if (Links)
            Links->append(link);
        if (Titles)
            Titles->append(title);
    }
}

QStringList TPlaylistExtractProcess::Ids() const
{
    QStringList links;
    ReadEntries(&links, nullptr);
    return links;
}

QStringList TPlaylistExtractProcess::Titles() const
{
    QStringList titles;
    ReadEntries(nullptr, &titles);
    return titles;
}

QList<QPair<QString, QString>> TPlaylistExtractProcess::Keys() const
{
    return KeysOf(FProcess->ConsoleOutput());
}

QList<QPair<QString, QString>> TPlaylistExtractProcess::KeysOf(const QStringList &Lines)
{
    QList<QPair<QString, QString>> keys;
    for (const QString &line : Lines) {
        QString link;
        QString title;
        // The same test as in ReadEntries and EntriesOf, so that a key keeps the position of its
        // link.
        if (!ReadEntry(line, link, title))
            continue;
        // Parsed a second time because ReadEntry does not hand out ie_key or the plain id.
        const QJsonObject o = QJsonDocument::fromJson(line.trimmed().toUtf8()).object();
        keys.append({o.value(QLatin1String("ie_key")).toString(), o.value(QLatin1String("id")).toString()});
    }
    return keys;
}

// Counts without parsing, which keeps frequent polling cheap; the number can be ahead of Ids for a
// moment.
int TPlaylistExtractProcess::IdCount() const
{
    // Each entry is one line beginning with "{"; the last may still be arriving.
    int n = 0;
    for (const QString &line : FProcess->ConsoleOutput())
        if (line.startsWith(QLatin1Char('{')))
            ++n;
    return n;
}

void TPlaylistExtractProcess::Start()
{
    // Extra arguments alone also lead to the several-links form, since the single form has no
    // place for them.
    if (FMoreLinks.isEmpty() && FExtraArguments.isEmpty())
        BuildArguments(FVideoLink, FSettings, FEngine, FArguments, FCmd);
    else
        BuildListArguments(QStringList{FVideoLink} + FMoreLinks, FSettings, FEngine, FExtraArguments, FArguments, FCmd);
    FStoppedByUser = false;
    // Must be set before Run: a poll right after Start has to see a running process, and a
    // termination reported early must not be overwritten.
    FIsRunning = true;
    FErrorLines.clear();
    Log(QStringLiteral("TPlaylistExtractProcess.Start ") + MaskPassword(FCmd, FSettings.Password.trimmed()),
        QStringLiteral("Info"));
    FProcess->SetProgram(FBackendPath);
    FProcess->SetArguments(FArguments);
    FProcess->SetCommandText(FCmd);
    FProcess->Run();
}

void TPlaylistExtractProcess::OnErrorLine(const QString &Line)
{
    const QString line = Line.trimmed();
    if (line.isEmpty())
        return;
    Log(QStringLiteral("TPlaylistExtractProcess engine: ") + line, QStringLiteral("Warning"));
    // Only errors are kept for ErrorMsg and ErrorLines; warnings end in the log.
    if (line.startsWith(QLatin1String("ERROR:")))
        FErrorLines.append(line);
}

void TPlaylistExtractProcess::OnProcessTerminate(quint32 ExitCode)
{
    if (FFreed)
        return;
    // Goes from the most telling reason to the least: the engine's last error line, the process's
    // own message, then the bare exit code. Because of -i, a run may list entries and still end
    // with a code other than 0, so a message does not mean that nothing was listed.
    if (!FStoppedByUser) {
        if (ExitCode == 0)
            FErrorMsg.clear();
        else if (!FErrorLines.isEmpty())
            FErrorMsg = FErrorLines.last();
        else if (!FProcess->ErrorMsg().isEmpty())
            FErrorMsg = FProcess->ErrorMsg();
        else
            FErrorMsg = tr("The engine ended with exit code ") + QString::number(ExitCode);
    }
    // Stays last, as whoever waits for IsRunning to turn false reads ErrorMsg right after.
    FIsRunning = false;
}
