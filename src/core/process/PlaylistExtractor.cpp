/*
 * Runs the engine once over a playlist or channel link and turns its console output into lists of
 * links, titles and keys. Start builds the arguments and launches the process; the runner keeps
 * the output lines, and the getters parse them anew on each call, so no parsed list is stored.
 * ReadEntry decides which lines count as entries, which keeps Ids, Titles and Keys aligned by
 * position. Error lines are gathered separately and supply the message when the run ends with a
 * nonzero exit code.
 */
#include "process/PlaylistExtractor.h"
#include "commandline/EngineOptions.h"

#include "utils/Logger.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool IsWebAddress(const QString &text)
{
    return text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

} // namespace

// No read callback is set, because entries are taken from the runner's ConsoleOutput on demand;
// only error lines and the end of the process call back.
TPlaylistExtractProcess::TPlaylistExtractProcess(const QString &VideoLink, const QString &BackendPath,
                                                 const TSettings &Settings, QObject *Parent)
    : TBaseProcess(Parent), FVideoLink(VideoLink), FBackendPath(BackendPath), FSettings(Settings)
{
    FProcess->SetProgram(BackendPath);
    FProcess->OnErrorLine = [this](const QString &Line) { OnErrorLine(Line); };
    FProcess->OnTerminate = [this](quint32 ExitCode) { OnProcessTerminate(ExitCode); };
    FIsRunning = false;
    FStoppedByUser = false;
}

TPlaylistExtractProcess::~TPlaylistExtractProcess()
{
    // OnProcessTerminate tests this flag first and then leaves the object alone.
    FFreed = true;
}

// Arguments and Cmd describe the same call twice, as a list and as text for the log, so an option
// added to one belongs in the other too.
void TPlaylistExtractProcess::BuildArguments(const QString &Link, const TSettings &Settings, QStringList &Arguments,
                                             QString &Cmd)
{
    Arguments = QStringList{QStringLiteral("-i"), QStringLiteral("-s"), QStringLiteral("--skip-download")};
    const QString common = AppendEngineOptions(Settings, erListing, Arguments);
    // The link is never read as an option, whatever it starts with.
    Arguments << QStringLiteral("--flat-playlist") << QStringLiteral("-j") << QStringLiteral("--") << Link;
    Cmd = QStringLiteral(" -i -s --skip-download ") + common + QStringLiteral(" --flat-playlist -j \"") + Link
        + QLatin1Char('"');
}

bool TPlaylistExtractProcess::ReadEntry(const QString &Line, QString &LinkOrId, QString &Title)
{
    const QString t = Line.trimmed();
    if (!t.startsWith(QLatin1Char('{')))
        return false;
    // A line that has only partly arrived does not parse, so it is skipped now and found by a
    // later call once it is complete.
    const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    const QString url = o.value(QLatin1String("url")).toString().trimmed();
    const QString page = o.value(QLatin1String("webpage_url")).toString().trimmed();
    const QString id = o.value(QLatin1String("id")).toString().trimmed();
    // The entry's own address is added as the engine gives it; only without one does
    // the id stand for the entry.
    if (IsWebAddress(url))
        LinkOrId = url;
    else if (IsWebAddress(page))
        LinkOrId = page;
    else if (!id.isEmpty())
        LinkOrId = id;
    else if (!url.isEmpty())
        LinkOrId = url;
    else
        return false;
    Title = o.value(QLatin1String("title")).toString();
    return true;
}

// Either pointer may be null when the caller wants just the other list.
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
    QList<QPair<QString, QString>> keys;
    for (const QString &line : FProcess->ConsoleOutput()) {
        QString link;
        QString title;
        if (!ReadEntry(line, link, title))
            continue;
        // ReadEntry has already accepted this line, so the second parse yields an object; a
        // missing field becomes an empty string, which keeps the positions in step with Ids.
        const QJsonObject o = QJsonDocument::fromJson(line.trimmed().toUtf8()).object();
        keys.append({o.value(QLatin1String("ie_key")).toString(), o.value(QLatin1String("id")).toString()});
    }
    return keys;
}

int TPlaylistExtractProcess::IdCount() const
{
    // Each entry is one line beginning with "{"; the last may still be arriving.
    int n = 0;
    // Counts without parsing, so it is cheap to poll, but it can run ahead of Ids by a line that
    // is not complete JSON yet.
    for (const QString &line : FProcess->ConsoleOutput())
        if (line.startsWith(QLatin1Char('{')))
            ++n;
    return n;
}

void TPlaylistExtractProcess::Start()
{
    BuildArguments(FVideoLink, FSettings, FArguments, FCmd);
    FStoppedByUser = false;
    // Set before Run, so that a termination reported from within Run is not overwritten
    // afterwards.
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
    // Other lines, such as warnings, are logged but never become the error message.
    if (line.startsWith(QLatin1String("ERROR:")))
        FErrorLines.append(line);
}

void TPlaylistExtractProcess::OnProcessTerminate(quint32 ExitCode)
{
    if (FFreed)
        return;
    // A stop by the user leaves the message as it was. Otherwise exit code 0 clears it, even if
    // ERROR lines were collected; a failed run takes the last ERROR line, then the runner's own
    // message, then the bare exit code.
    if (!FStoppedByUser) {
        if (ExitCode == 0)
            FErrorMsg.clear();
        else if (!FErrorLines.isEmpty())
            FErrorMsg = FErrorLines.last();
        else if (!FProcess->ErrorMsg().isEmpty())
            FErrorMsg = FProcess->ErrorMsg();
        else
            FErrorMsg = QStringLiteral("The engine ended with exit code ") + QString::number(ExitCode);
    }
    // Cleared last, so a caller that polls IsRunning finds the message already settled.
    FIsRunning = false;
}
