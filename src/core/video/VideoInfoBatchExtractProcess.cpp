#include "core/video/VideoInfoBatchExtractProcess.h"

#include "core/video/JsonReduce.h"

#include "core/engine/EngineOptions.h"
#include "core/util/ItemRanges.h"
#include "core/log/FileLogger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

TVideoInfoBatchExtractProcess::TVideoInfoBatchExtractProcess(const QStringList &Links, const QString &BackendPath,
                                                             const QString &TempDir, const TSettings &Settings,
                                                             const TEngineFacts &Engine, QObject *Parent)
    : TBaseProcess(Parent)
    , FLinks(Links)
    , FBackendPath(BackendPath)
    , FTempDir(TempDir)
    , FSettings(Settings)
    , FEngine(Engine)
{
    FProcess->SetProgram(BackendPath);
    FProcess->OnRead = [this](const QString &Text, bool StartsNewLine) { OnProcessRead(Text, StartsNewLine); };
    FProcess->OnTerminate = [this](quint32 ExitCode) { OnProcessTerminate(ExitCode); };
    FOutcomes.fill(ocNone, FLinks.size());
    for (int i = 0; i < FLinks.size(); ++i) {
        FErrors.append(QString());
        FLinkIndex[FLinks.at(i).trimmed()].append(i);
    }
}

TVideoInfoBatchExtractProcess::~TVideoInfoBatchExtractProcess()
{
    FFreed = true;
    FProcess->OnRead = nullptr;
    FProcess->OnTerminate = nullptr;
}

void TVideoInfoBatchExtractProcess::BuildArguments(const QString &BatchFile, const TSettings &Settings,
                                                   const TEngineFacts &Engine, QStringList &Arguments, QString &Cmd)
{
    // -i: an engine that would stop at the first failed link goes on with the next one.
    Arguments = QStringList{QStringLiteral("-i"), QStringLiteral("--all-subs"), QStringLiteral("-j"),
                            QStringLiteral("--no-playlist"), QStringLiteral("--playlist-start"), QStringLiteral("1"),
                            QStringLiteral("--playlist-end"), QStringLiteral("1")};
    const QString common = AppendEngineOptions(Settings, Engine, erChunk, Arguments);
    // Lines of a batch file are links, never options, whatever they start with.
    Arguments << QStringLiteral("-a") << BatchFile;
    Cmd = QStringLiteral(" -i --all-subs -j --no-playlist --playlist-start 1 --playlist-end 1 ") + common
        + QStringLiteral(" -a \"") + BatchFile + QLatin1Char('"');
}

void TVideoInfoBatchExtractProcess::BuildPlaylistArguments(const QString &PlaylistLink, const QString &Items,
                                                           const TSettings &Settings, const TEngineFacts &Engine,
                                                           QStringList &Arguments, QString &Cmd)
{
    Arguments = QStringList{QStringLiteral("-i"), QStringLiteral("--all-subs"), QStringLiteral("-j"),
                            QStringLiteral("--yes-playlist"), QStringLiteral("--playlist-items"), Items};
    const QString common = AppendEngineOptions(Settings, Engine, erChunk, Arguments);
    Arguments << QStringLiteral("--") << PlaylistLink;
    Cmd = QStringLiteral(" -i --all-subs -j --yes-playlist --playlist-items ") + Items + QLatin1Char(' ') + common
        + QStringLiteral(" \"") + PlaylistLink + QLatin1Char('"');
}

void TVideoInfoBatchExtractProcess::SetPlaylist(const QString &PlaylistLink, const QList<int> &Items)
{
    FPlaylistLink = PlaylistLink;
    FItems = Items;
}

QString TVideoInfoBatchExtractProcess::BatchLinkProblem(const QString &Link)
{
    for (const QChar c : Link) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x85 || c.unicode() == 0x2028
            || c.unicode() == 0x2029)
            return QStringLiteral("The link holds a line break or another control character; it was not handed to "
                                  "the engine.");
    }
    static const QRegularExpression cut(QStringLiteral("\\s#"), QRegularExpression::UseUnicodePropertiesOption);
    const QString t = Link.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char(']'))
        || cut.match(t).hasMatch())
        return QStringLiteral("The link holds a blank before \"#\"; it was not handed to the engine.");
    return QString();
}

QString TVideoInfoBatchExtractProcess::BatchFilePath() const
{
    return FBatchFile ? FBatchFile->fileName() : QString();
}

bool TVideoInfoBatchExtractProcess::IsRetryableError(const QString &ErrorMsg)
{
    if (ErrorMsg.trimmed().isEmpty())
        return true;
    static const QRegularExpression transient(
        QStringLiteral("timed? ?out|temporar|connection (?:reset|refused|aborted)|reset by peer|remote end closed|"
                       "network is unreachable|incompleteread|HTTP Error (?:429|5\\d\\d)|\\[Errno|"
                       "unable to download (?:json metadata|webpage)(?!: HTTP Error 4)|Unable to get video title"),
        QRegularExpression::CaseInsensitiveOption);
    return transient.match(ErrorMsg).hasMatch();
}

void TVideoInfoBatchExtractProcess::Start()
{
    FStoppedByUser = false;
    FIsRunning = true;
    FCursor = 0;
    if (!FPlaylistLink.isEmpty()) {
        if (FItems.size() != FLinks.size() || FItems.isEmpty()) {
            FinishWithoutEngine(QStringLiteral("No entries of the playlist were asked for."));
            return;
        }
        // Ascending ranges keep the engine in the listing's order, which the matching by
        // order below relies on.
        QList<int> items = FItems;
        std::sort(items.begin(), items.end());
        BuildPlaylistArguments(FPlaylistLink, ItemRanges::Format(items), FSettings, FEngine, FArguments, FCmd);
        Log(QStringLiteral("TVideoInfoBatchExtractProcess.Start ") + QString::number(FItems.size())
                + QStringLiteral(" entries:") + MaskPassword(FCmd, FSettings.Password.trimmed()),
            QStringLiteral("Info"));
        FProcess->SetProgram(FBackendPath);
        FProcess->SetArguments(FArguments);
        FProcess->SetCommandText(FCmd);
        FProcess->Run();
        return;
    }
    // A link the batch file cannot carry fails alone; the others go on.
    QByteArray lines;
    int written = 0;
    for (int i = 0; i < FLinks.size(); ++i) {
        const QString problem = BatchLinkProblem(FLinks.at(i));
        if (!problem.isEmpty()) {
            SetError(i, problem);
            continue;
        }
        lines += FLinks.at(i).trimmed().toUtf8() + '\n';
        ++written;
    }
    if (written == 0) {
        FinishWithoutEngine(QString());
        return;
    }
    // The links may carry what the user would rather keep (signed addresses): the file is
    // created readable by the user only, in the program's own folder.
    FBatchFile = std::make_unique<QTemporaryFile>(FTempDir + QStringLiteral("/links-XXXXXX.txt"));
    if (FTempDir.isEmpty() || !FBatchFile->open() || FBatchFile->write(lines) != lines.size() || !FBatchFile->flush()) {
        const QString error = QStringLiteral("Unable to write the list of links for the engine in \"%1\": %2")
                                  .arg(FTempDir, FBatchFile->errorString());
        FBatchFile.reset();
        FinishWithoutEngine(error);
        return;
    }
    FBatchFile->close();
    BuildArguments(FBatchFile->fileName(), FSettings, FEngine, FArguments, FCmd);
    Log(QStringLiteral("TVideoInfoBatchExtractProcess.Start ") + QString::number(written)
            + QStringLiteral(" links:") + MaskPassword(FCmd, FSettings.Password.trimmed()),
        QStringLiteral("Info"));
    FProcess->SetProgram(FBackendPath);
    FProcess->SetArguments(FArguments);
    FProcess->SetCommandText(FCmd);
    FProcess->Run();
}

void TVideoInfoBatchExtractProcess::FinishWithoutEngine(const QString &ErrorMsg)
{
    for (int i = 0; i < FLinks.size(); ++i) {
        if (FOutcomes.at(i) == ocNone)
            SetError(i, ErrorMsg);
    }
    ReportFailuresBefore(int(FLinks.size()));
    FIsRunning = false;
    if (OnFinished) {
        const auto handler = OnFinished;
        handler();
    }
}

void TVideoInfoBatchExtractProcess::OnProcessRead(const QString &Text, bool StartsNewLine)
{
    Q_UNUSED(Text);
    // Lines are handled from the runner's console output as they complete. No copy of
    // the line being written is kept here: a second reference to it would make the runner
    // copy the whole line at every piece, and a long document cost the square of its size.
    if (!StartsNewLine)
        return;
    QStringList &kept = FProcess->ConsoleOutput();
    if (kept.size() < 2)
        return;
    const QString line = std::move(kept[kept.size() - 2]);
    // Only the line being written stays; the runner need not keep a long list of documents.
    kept.erase(kept.begin(), kept.end() - 1);
    HandleLine(line);
}

void TVideoInfoBatchExtractProcess::OnProcessTerminate(quint32 ExitCode)
{
    if (FFreed)
        return;
    if (FStoppedByUser) {
        FBatchFile.reset();
        FIsRunning = false;
        return;
    }
    {
        QStringList &kept = FProcess->ConsoleOutput();
        const QStringList rest = std::move(kept);
        kept.clear();
        for (const QString &line : rest)
            HandleLine(line);
    }
    if (!FProcess->ErrorMsg().isEmpty())
        FLastLine = FProcess->ErrorMsg();
    FBatchFile.reset();
    Log(QStringLiteral("TVideoInfoBatchExtractProcess exit code: ") + QString::number(ExitCode),
        QStringLiteral("Info"));
    // Links left without any outcome: the run ended before them.
    for (int i = 0; i < FLinks.size(); ++i) {
        if (FOutcomes.at(i) == ocNone)
            SetError(i, ExitCode != 0 && !FLastLine.isEmpty() ? FLastLine : QStringLiteral("Unable to get video title"));
    }
    ReportFailuresBefore(int(FLinks.size()));
    FProcess->ConsoleOutput().clear();
    FIsRunning = false;
    if (OnFinished) {
        const auto handler = OnFinished;
        handler();
    }
}

void TVideoInfoBatchExtractProcess::HandleLine(const QString &Line)
{
    const QString t = Line.trimmed();
    if (t.isEmpty())
        return;
    if (t.startsWith(QLatin1Char('{'))) {
        HandleDocument(t);
        return;
    }
    // The engine's words as they came (a message may end in blanks).
    FLastLine = Line;
    if (t.startsWith(QLatin1String("ERROR:")))
        HandleError(Line);
}

int TVideoInfoBatchExtractProcess::MatchDocument(const QString &Line) const
{
    // Only top-level members are read here: the streams and captions need no tree.
    const QJsonObject doc = QJsonDocument::fromJson(JsonReduce::ForParsing(Line.toUtf8())).object();
    if (!FItems.isEmpty()) {
        // Entries of a playlist carry their position in it.
        const int position = doc.value(QLatin1String("playlist_index")).toInt();
        for (int i = 0; position > 0 && i < FItems.size(); ++i)
            if (FItems.at(i) == position && FOutcomes.at(i) != ocDocument && FOutcomes.at(i) != ocReported)
                return i;
    }
    for (const char *key : {"original_url", "webpage_url"}) {
        const QString url = doc.value(QLatin1String(key)).toString().trimmed();
        if (url.isEmpty())
            continue;
        // Looked up, not searched: a chunk may hold tens of thousands of links.
        for (int i : FLinkIndex.value(url)) {
            if (FOutcomes.at(i) != ocDocument && FOutcomes.at(i) != ocReported)
                return i;
        }
    }
    // The engine changed the link (a short link, a redirect): the next one in order.
    for (int i = FCursor; i < FLinks.size(); ++i) {
        if (FOutcomes.at(i) == ocNone)
            return i;
    }
    return -1;
}

void TVideoInfoBatchExtractProcess::HandleDocument(const QString &Line)
{
    const int index = MatchDocument(Line);
    if (index < 0)
        return;
    ReportFailuresBefore(index);
    FCursor = std::max(FCursor, index + 1);
    if (Line.size() > MaxDocumentSize) {
        FOutcomes[index] = ocReported;
        if (OnFailure)
            OnFailure(index, QStringLiteral("The engine's document is larger than %1 MB.").arg(MaxDocumentSize >> 20));
        return;
    }
    FOutcomes[index] = ocDocument;
    if (OnDocument)
        OnDocument(index, Line);
}

void TVideoInfoBatchExtractProcess::HandleError(const QString &Line)
{
    for (int i = FCursor; i < FLinks.size(); ++i) {
        if (FOutcomes.at(i) == ocNone) {
            ReportFailuresBefore(i);
            SetError(i, Line);
            FCursor = i + 1;
            return;
        }
    }
}

void TVideoInfoBatchExtractProcess::SetError(int Index, const QString &ErrorMsg)
{
    FOutcomes[Index] = ocError;
    FErrors[Index] = ErrorMsg;
    FPendingErrors.insert(Index);
}

void TVideoInfoBatchExtractProcess::ReportFailuresBefore(int Index)
{
    while (!FPendingErrors.empty() && *FPendingErrors.begin() < Index) {
        const int i = *FPendingErrors.begin();
        FPendingErrors.erase(FPendingErrors.begin());
        if (FOutcomes.at(i) != ocError)
            continue;
        FOutcomes[i] = ocReported;
        if (OnFailure)
            OnFailure(i, FErrors.at(i));
    }
}
