/*
 * Fetches the documents of many links in one engine run and reports a result for each link by its
 * index. Output lines are held until the next one begins, then sorted into JSON documents and
 * errors; a document is matched to its link by address or, failing that, by order. FOutcomes
 * records the state of each link and FCursor the place from which unmatched output is assigned. A
 * failure is held back as ocError and passed to OnFailure only when later output or the end of the
 * run settles it, and OnFinished comes last.
 */
#include "process/VideoInfoBatchExtractor.h"

#include "commandline/EngineAccount.h"
#include "utils/Logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

TVideoInfoBatchExtractProcess::TVideoInfoBatchExtractProcess(const QStringList &Links, const QString &BackendPath,
                                                             const TSettings &Settings, QObject *Parent)
    : TBaseProcess(Parent)
    , FLinks(Links)
    , FBackendPath(BackendPath)
    , FSettings(Settings)
{
    FProcess->SetProgram(BackendPath);
    FProcess->OnRead = [this](const QString &Text, bool StartsNewLine) { OnProcessRead(Text, StartsNewLine); };
    FProcess->OnTerminate = [this](quint32 ExitCode) { OnProcessTerminate(ExitCode); };
    // FOutcomes and FErrors run parallel to FLinks and are indexed without further checks, so all
    // three must keep the same length. Start does not reset them.
    FOutcomes.fill(ocNone, FLinks.size());
    for (int i = 0; i < FLinks.size(); ++i)
        FErrors.append(QString());
}

TVideoInfoBatchExtractProcess::~TVideoInfoBatchExtractProcess()
{
    FFreed = true;
    // Both callbacks capture this, so they are removed before the object goes away.
    FProcess->OnRead = nullptr;
    FProcess->OnTerminate = nullptr;
}

// The playlist options hold each link to at most one document, even where it leads to a list.
void TVideoInfoBatchExtractProcess::BuildArguments(const QStringList &Links, const TSettings &Settings,
                                                   QStringList &Arguments, QString &Cmd)
{
    // -i: an engine that would stop at the first failed link goes on with the next one.
    Arguments = QStringList{QStringLiteral("-i"), QStringLiteral("--all-subs"), QStringLiteral("-j"),
                            QStringLiteral("--no-playlist"), QStringLiteral("--playlist-start"), QStringLiteral("1"),
                            QStringLiteral("--playlist-end"), QStringLiteral("1")};
    const QString cred = AppendEngineAccount(Settings, Arguments);
    QString proxyOpt;
    if (!Settings.Proxy.isEmpty()) {
        proxyOpt = QStringLiteral(" --proxy ") + Settings.Proxy + QLatin1Char(' ');
        Arguments << QStringLiteral("--proxy") << Settings.Proxy;
    }
    // No link is ever read as an option, whatever it starts with.
    Arguments << QStringLiteral("--");
    Cmd = QStringLiteral(" -i --all-subs -j --no-playlist --playlist-start 1 --playlist-end 1 ") + cred + proxyOpt;
    for (const QString &link : Links) {
        Arguments << link;
        Cmd += QStringLiteral(" \"") + link + QLatin1Char('"');
    }
}

// An empty message counts as retryable. "Unable to download webpage: HTTP Error 404" does not
// match, since the lookahead rules out 4xx codes there, while the same text with 429 matches
// through the HTTP Error alternative.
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
    BuildArguments(FLinks, FSettings, FArguments, FCmd);
    FStoppedByUser = false;
    FIsRunning = true;
    FCursor = 0;
    Log(QStringLiteral("TVideoInfoBatchExtractProcess.Start ") + QString::number(FLinks.size())
            + QStringLiteral(" links:") + MaskPassword(FCmd, FSettings.Password.trimmed()),
        QStringLiteral("Info"));
    FProcess->SetProgram(FBackendPath);
    FProcess->SetArguments(FArguments);
    FProcess->SetCommandText(FCmd);
    FProcess->Run();
}

void TVideoInfoBatchExtractProcess::OnProcessRead(const QString &Text, bool StartsNewLine)
{
    // A line may arrive in several reads, so it is handled only once the next one starts. A read
    // that continues a line replaces the held text rather than adding to it.
    if (StartsNewLine && FHaveLine)
        HandleLine(FLine);
    FLine = Text;
    FHaveLine = true;
    // Lines are handled here as they complete; the runner need not keep a long list of
    // documents (only the line being written).
    QStringList &kept = FProcess->ConsoleOutput();
    if (kept.size() > 1)
        kept.erase(kept.begin(), kept.end() - 1);
}

void TVideoInfoBatchExtractProcess::OnProcessTerminate(quint32 ExitCode)
{
    if (FFreed)
        return;
    // A stopped run reports neither the open links nor OnFinished.
    if (FStoppedByUser) {
        FIsRunning = false;
        return;
    }
    // No further line will come to push out the last one, so it is handled here, before open links
    // are marked as failed.
    if (FHaveLine) {
        HandleLine(FLine);
        FLine.clear();
        FHaveLine = false;
    }
    if (!FProcess->ErrorMsg().isEmpty())
        FLastLine = FProcess->ErrorMsg();
    Log(QStringLiteral("TVideoInfoBatchExtractProcess exit code: ") + QString::number(ExitCode),
        QStringLiteral("Info"));
    // Links left without any outcome: the run ended before them.
    for (int i = 0; i < FLinks.size(); ++i) {
        if (FOutcomes.at(i) == ocNone) {
            FOutcomes[i] = ocError;
            // The fallback text is one that IsRetryableError accepts.
            FErrors[i] = ExitCode != 0 && !FLastLine.isEmpty() ? FLastLine : QStringLiteral("Unable to get video title");
        }
    }
    ReportFailuresBefore(int(FLinks.size()));
    FProcess->ConsoleOutput().clear();
    FIsRunning = false;
    if (OnFinished) {
        // Calls a copy, so the handler may replace OnFinished or delete this object; nothing here
        // touches a member afterwards.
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

// Returns the link a document belongs to, or -1. A link in state ocError can still be claimed by
// address, as its failure has not been reported yet. With the same link given twice, the first
// document takes the first copy and the second takes the next, because finished links are passed
// over.
int TVideoInfoBatchExtractProcess::MatchDocument(const QString &Line) const
{
    const QJsonObject doc = QJsonDocument::fromJson(Line.toUtf8()).object();
    for (const char *key : {"original_url", "webpage_url"}) {
        const QString url = doc.value(QLatin1String(key)).toString().trimmed();
        if (url.isEmpty())
            continue;
        for (int i = 0; i < FLinks.size(); ++i) {
            if (FOutcomes.at(i) != ocDocument && FOutcomes.at(i) != ocReported && FLinks.at(i).trimmed() == url)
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
    // Earlier failures go out first. With links 0, 1 and 2, an error held for link 1 is reported
    // when the document of link 2 arrives.
    ReportFailuresBefore(index);
    // A document matched by address may belong to an earlier link, so the cursor must not move
    // back.
    FCursor = std::max(FCursor, index + 1);
    if (Line.size() > MaxDocumentSize) {
        // Marked as reported directly, so ReportFailuresBefore does not report the link a second
        // time.
        FOutcomes[index] = ocReported;
        if (OnFailure)
            OnFailure(index, QStringLiteral("The engine's document is larger than %1 MB.").arg(MaxDocumentSize >> 20));
        return;
    }
    FOutcomes[index] = ocDocument;
    if (OnDocument)
        OnDocument(index, Line);
}

// An error line is not matched by address; it goes to the first link from the cursor on that has
// no outcome, and is dropped if there is none.
void TVideoInfoBatchExtractProcess::HandleError(const QString &Line)
{
    for (int i = FCursor; i < FLinks.size(); ++i) {
        if (FOutcomes.at(i) == ocNone) {
            ReportFailuresBefore(i);
            FOutcomes[i] = ocError;
            FErrors[i] = Line;
            FCursor = i + 1;
            return;
        }
    }
}

void TVideoInfoBatchExtractProcess::ReportFailuresBefore(int Index)
{
    for (int i = 0; i < Index && i < FLinks.size(); ++i) {
        if (FOutcomes.at(i) != ocError)
            continue;
        // Changed before the callback, so each failure is reported once even if the handler leads
        // back here.
        FOutcomes[i] = ocReported;
        if (OnFailure)
            OnFailure(i, FErrors.at(i));
    }
}
