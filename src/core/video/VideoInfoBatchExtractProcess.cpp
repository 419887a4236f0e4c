#include "core/video/VideoInfoBatchExtractProcess.h"

#include "core/video/JsonReduce.h"

#include "core/engine/EngineOptions.h"
#include "core/util/ItemRanges.h"
#include "core/log/FileLogger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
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
    ResetLinks();
}

void TVideoInfoBatchExtractProcess::ResetLinks()
{
    FOutcomes.fill(ocNone, FLinks.size());
    FErrors.clear();
    FLinkIndex.clear();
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
    FItemIndex.clear();
    for (int i = 0; i < FItems.size(); ++i)
        FItemIndex[FItems.at(i)].append(i);
}

void TVideoInfoBatchExtractProcess::SetPlaylistStride(const QString &PlaylistLink, int First, int Step)
{
    FPlaylistLink = PlaylistLink;
    FStride = true;
    FFirst = std::max(1, First);
    FStep = std::max(1, Step);
    FItems.clear();
    FItemIndex.clear();
}

void TVideoInfoBatchExtractProcess::SetPlaylistPicks(const QString &PlaylistLink, const QList<int> &Places)
{
    SetPlaylistStride(PlaylistLink, 1, 1);
    FPicks = Places;
    std::sort(FPicks.begin(), FPicks.end());
}

bool TVideoInfoBatchExtractProcess::Serves(int Place) const
{
    if (!FStride)
        return false;
    if (!FPicks.isEmpty())
        return std::binary_search(FPicks.cbegin(), FPicks.cend(), Place);
    return Place >= FFirst && (Place - FFirst) % FStep == 0;
}

void TVideoInfoBatchExtractProcess::SetEntries(const QStringList &Links, const QList<int> &Items)
{
    if (!FStride || !FHeld || FDropped || Links.size() != Items.size())
        return;
    FLinks = Links;
    ResetLinks();
    SetPlaylist(FPlaylistLink, Items);
    SetOrder();
    FHeld = false;
    FHeldBytes = 0;
    // From the event loop, as every result: the caller finishes its own set-up first.
    if (!FQueued.empty() || FEnded)
        ScheduleDelivery();
}

bool TVideoInfoBatchExtractProcess::TakesStrides(const TSettings &Settings, const TEngineFacts &Engine)
{
    const QString version = Engine.YtDlpVersion.trimmed();
    return !Settings.UseYoutubeDl
        && (VersionParts(version).isEmpty() || CompareVersions(version, QStringLiteral("2022.06.22")) >= 0);
}

void TVideoInfoBatchExtractProcess::SetOrder()
{
    FOrder.clear();
    for (int i = 0; i < FLinks.size(); ++i)
        FOrder.append(i);
    // The engine asks for a playlist's places in ascending order (see Start).
    if (!FPlaylistLink.isEmpty() && FItems.size() == FLinks.size())
        std::stable_sort(FOrder.begin(), FOrder.end(), [this](int a, int b) { return FItems.at(a) < FItems.at(b); });
    FRank.fill(0, FLinks.size());
    for (int r = 0; r < FOrder.size(); ++r)
        FRank[FOrder.at(r)] = r;
    FSettled = 0;
}

QString TVideoInfoBatchExtractProcess::BatchLinkProblem(const QString &Link)
{
    for (const QChar c : Link) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x85 || c.unicode() == 0x2028
            || c.unicode() == 0x2029)
            return tr("The link holds a line break or another control character; it was not handed to "
                                  "the engine.");
    }
    static const QRegularExpression cut(QStringLiteral("\\s#"), QRegularExpression::UseUnicodePropertiesOption);
    const QString t = Link.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char(']'))
        || cut.match(t).hasMatch())
        return tr("The link holds a blank before \"#\"; it was not handed to the engine.");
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
    return transient.match(ErrorMsg).hasMatch() || ErrorMsg == NoDocumentMessage();
}

QString TVideoInfoBatchExtractProcess::NoDocumentMessage()
{
    return tr("The engine went past this entry without its information.");
}

void TVideoInfoBatchExtractProcess::Start()
{
    FStoppedByUser = false;
    FIsRunning = true;
    FEnded = false;
    FQueued.clear();
    FCursor = 0;
    SetOrder();
    if (FStride) {
        FHeld = true;
        BuildPlaylistArguments(FPlaylistLink,
                               FPicks.isEmpty() ? QStringLiteral("%1::%2").arg(FFirst).arg(FStep) : ItemRanges::Format(FPicks),
                               FSettings, FEngine, FArguments, FCmd);
        Log(QStringLiteral("TVideoInfoBatchExtractProcess.Start stride:") + MaskPassword(FCmd, FSettings.Password.trimmed()),
            QStringLiteral("Info"));
        FProcess->SetProgram(FBackendPath);
        FProcess->SetArguments(FArguments);
        FProcess->SetCommandText(FCmd);
        FProcess->Run();
        return;
    }
    if (!FPlaylistLink.isEmpty()) {
        if (FItems.size() != FLinks.size() || FItems.isEmpty()) {
            FinishWithoutEngine(tr("No entries of the playlist were asked for."));
            return;
        }
        // Ascending ranges keep the engine in the listing's order, which the matching by
        // order below relies on.
        QList<int> items = FItems;
        std::sort(items.begin(), items.end());
        BuildPlaylistArguments(FPlaylistLink, ItemRanges::Format(items), FSettings, FEngine, FArguments, FCmd);
        Log(QStringLiteral("TVideoInfoBatchExtractProcess.Start ") + QString::number(FItems.size())
                + tr(" entries:") + MaskPassword(FCmd, FSettings.Password.trimmed()),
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
        const QString error = tr("Unable to write the list of links for the engine in \"%1\": %2")
                                  .arg(FTempDir, FBatchFile->errorString());
        FBatchFile.reset();
        FinishWithoutEngine(error);
        return;
    }
    FBatchFile->close();
    BuildArguments(FBatchFile->fileName(), FSettings, FEngine, FArguments, FCmd);
    Log(QStringLiteral("TVideoInfoBatchExtractProcess.Start ") + QString::number(written)
            + tr(" links:") + MaskPassword(FCmd, FSettings.Password.trimmed()),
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
    ReportFailuresBefore(int(FLinks.size()), ErrorMsg);
    FIsRunning = false;
    if (OnFinished) {
        const auto handler = OnFinished;
        handler();
    }
}

void TVideoInfoBatchExtractProcess::OnProcessRead(const QString &Text, bool StartsNewLine)
{
    Q_UNUSED(Text);
    // Lines are taken from the runner's console output as they complete. No copy of
    // the line being written is kept here: a second reference to it would make the runner
    // copy the whole line at every piece, and a long document cost the square of its size.
    if (!StartsNewLine)
        return;
    QStringList &kept = FProcess->ConsoleOutput();
    if (kept.size() < 2)
        return;
    QString line = std::move(kept[kept.size() - 2]);
    // Only the line being written stays; the runner need not keep a long list of documents.
    kept.erase(kept.begin(), kept.end() - 1);
    QueueLine(std::move(line));
}

void TVideoInfoBatchExtractProcess::QueueLine(QString Line)
{
    if (FHeld) {
        // Lines of a stride run wait for its entries, within bounds.
        FHeldBytes += Line.size() * qsizetype(sizeof(QChar));
        if (FHeldBytes > MaxHeldBytes) {
            Log(QStringLiteral("TVideoInfoBatchExtractProcess: a stride run waited too long for its entries"),
                QStringLiteral("Warning"));
            FDropped = true;
            FQueued.clear();
            Stop();
            return;
        }
    }
    FQueued.push_back(std::move(Line));
    ScheduleDelivery();
}

void TVideoInfoBatchExtractProcess::ScheduleDelivery()
{
    // Not from inside the runner's read event: a handler that lets the event loop run
    // there would have the runner apply the next piece before the rest of this one.
    if (FHeld || FDelivering || FDeliveryScheduled)
        return;
    FDeliveryScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FDeliveryScheduled = false;
            DeliverQueued();
        },
        Qt::QueuedConnection);
}

void TVideoInfoBatchExtractProcess::DeliverQueued()
{
    // A handler waiting with the event loop running brings more lines (and maybe the end
    // of the run): they wait here, and this loop takes them in order.
    if (FDelivering || FHeld)
        return;
    FDelivering = true;
    const QPointer<TVideoInfoBatchExtractProcess> alive(this);
    while (!FQueued.empty() && !FStoppedByUser) {
        const QString line = std::move(FQueued.front());
        FQueued.pop_front();
        HandleLine(line);
        if (!alive)
            return;
    }
    FDelivering = false;
    if (FStoppedByUser)
        FQueued.clear();
    else if (FEnded && FIsRunning)
        Finish();
}

void TVideoInfoBatchExtractProcess::OnProcessTerminate(quint32 ExitCode)
{
    if (FFreed)
        return;
    if (FStoppedByUser) {
        FQueued.clear();
        FBatchFile.reset();
        FIsRunning = false;
        return;
    }
    {
        QStringList &kept = FProcess->ConsoleOutput();
        QStringList rest = std::move(kept);
        kept.clear();
        for (QString &line : rest)
            FQueued.push_back(std::move(line));
    }
    FEnded = true;
    FExitCode = ExitCode;
    DeliverQueued();
}

void TVideoInfoBatchExtractProcess::Finish()
{
    if (!FProcess->ErrorMsg().isEmpty())
        FLastLine = FProcess->ErrorMsg();
    FBatchFile.reset();
    Log(QStringLiteral("TVideoInfoBatchExtractProcess exit code: ") + QString::number(FExitCode),
        QStringLiteral("Info"));
    // Links left without any outcome: the run ended before them, or went past them.
    ReportFailuresBefore(int(FLinks.size()),
                         FExitCode != 0 && !FLastLine.isEmpty() ? FLastLine : NoDocumentMessage());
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
    const auto open = [this](int i) { return FOutcomes.at(i) != ocDocument && FOutcomes.at(i) != ocReported; };
    // Only top-level members are read here: the streams and captions need no tree.
    const QJsonObject doc = QJsonDocument::fromJson(JsonReduce::ForParsing(Line.toUtf8())).object();
    if (!FItems.isEmpty() || FStride) {
        // Entries of a playlist carry their position in it.
        const int position = doc.value(QLatin1String("playlist_index")).toInt();
        for (int i : FItemIndex.value(position)) {
            if (open(i))
                return i;
        }
        // A stride run goes through entries it was not given, and a place it was given
        // has one document.
        if (FStride && position > 0)
            return -1;
    }
    for (const char *key : {"original_url", "webpage_url"}) {
        const QString url = doc.value(QLatin1String(key)).toString().trimmed();
        if (url.isEmpty())
            continue;
        // Looked up, not searched: a chunk may hold tens of thousands of links.
        for (int i : FLinkIndex.value(url)) {
            if (open(i))
                return i;
        }
    }
    // The engine changed the link (a short link, a redirect): the next one in order.
    for (int r = FCursor; r < FOrder.size(); ++r) {
        if (FOutcomes.at(FOrder.at(r)) == ocNone)
            return FOrder.at(r);
    }
    return -1;
}

void TVideoInfoBatchExtractProcess::HandleDocument(const QString &Line)
{
    const int index = MatchDocument(Line);
    if (index < 0) {
        Log(QStringLiteral("TVideoInfoBatchExtractProcess: a document for no open link was left out"),
            QStringLiteral("Warning"));
        return;
    }
    const int rank = FRank.at(index);
    // The engine works through its links in order: those before this one are done.
    ReportFailuresBefore(rank, NoDocumentMessage());
    FCursor = std::max(FCursor, rank + 1);
    if (Line.size() > MaxDocumentSize) {
        FOutcomes[index] = ocReported;
        if (OnFailure)
            OnFailure(index, tr("The engine's document is larger than %1 MB.").arg(MaxDocumentSize >> 20));
        return;
    }
    FOutcomes[index] = ocDocument;
    if (OnDocument)
        OnDocument(index, Line);
}

void TVideoInfoBatchExtractProcess::HandleError(const QString &Line)
{
    for (int r = FCursor; r < FOrder.size(); ++r) {
        const int i = FOrder.at(r);
        if (FOutcomes.at(i) == ocNone) {
            ReportFailuresBefore(r, NoDocumentMessage());
            SetError(i, Line);
            FCursor = r + 1;
            return;
        }
    }
}

void TVideoInfoBatchExtractProcess::SetError(int Index, const QString &ErrorMsg)
{
    FOutcomes[Index] = ocError;
    FErrors[Index] = ErrorMsg;
}

void TVideoInfoBatchExtractProcess::ReportFailuresBefore(int Rank, const QString &Missing)
{
    const int end = std::min(Rank, int(FOrder.size()));
    const QPointer<TVideoInfoBatchExtractProcess> alive(this);
    while (alive && FSettled < end) {
        const int i = FOrder.at(FSettled++);
        if (FOutcomes.at(i) == ocNone)
            SetError(i, Missing);
        if (FOutcomes.at(i) != ocError)
            continue;
        FOutcomes[i] = ocReported;
        if (OnFailure)
            OnFailure(i, FErrors.at(i));
    }
}
