#include "core/video/VideoInfoExtractProcess.h"
#include "core/engine/SitePacing.h"
#include "core/engine/EngineOptions.h"

#include "core/video/JsonParser.h"
#include "core/video/VideoExtractionProcessThread.h"
#include "core/video/VideoInfoUpload.h"
#include "core/log/FileLogger.h"

#include <QRegularExpression>
#include <QTimer>

#include <exception>
#include <memory>

namespace {

const QString kInfo = QStringLiteral("Info");
const QString kError = QStringLiteral("Error");

// The last line that holds more than blanks: an engine's error output ends with a line
// feed, which leaves an empty last entry behind its message.
QString LastNonBlankLine(const QStringList &lines)
{
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->trimmed().isEmpty())
            return *it;
    }
    return QString();
}

// Console lines of raw output as the line assembly would show them: a carriage return
// starts the line over.
QStringList LinesOf(const QByteArray &output)
{
    QStringList lines;
    for (QString line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype cr = line.lastIndexOf(QLatin1Char('\r'));
        lines.append(cr >= 0 ? line.mid(cr + 1) : line);
    }
    return lines;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

} // namespace

TVideoInfoExtractProcess::TVideoInfoExtractProcess(const QString &VideoLink, const QString &BackendPath,
                                                   const QString &TempDir, const TSettings &Settings,
                                                   const TEngineFacts &Engine,
                                                   const TInterfaceFormatList &Catalogue,
                                                   const TLangCodeList &KnownLangCodes, QObject *Parent)
    : TBaseProcess(Parent)
    , FVideoLink(VideoLink)
    , FBackendPath(BackendPath)
    , FTempDir(TempDir)
    , FSettings(Settings)
    , FEngine(Engine)
    , FCatalogue(Catalogue)
    , FKnownLangCodes(KnownLangCodes)
{
    FProcess->SetProgram(BackendPath);
    // The document is judged whole when the run ends; the lines are in the console output.
    FProcess->SetOutputLimit(MaxDocumentBytes);
    // The document stays the bytes the engine wrote: no text copy of many megabytes.
    FProcess->SetKeepRawOutput(true);
    FProcess->OnTerminate = [this](quint32 ExitCode) { OnProcessTerminate(ExitCode); };
    FIsRunning = false;
    FStoppedByUser = false;
    FVideoInfo = std::make_shared<TVideoInfo>();
    FVideoInfo->Url = VideoLink;
    FVideoInfo->Subtitles.append(NoSubtitlesItem());
}

TVideoInfoExtractProcess::~TVideoInfoExtractProcess()
{
    FFreed = true;
}

void TVideoInfoExtractProcess::BuildArguments(const QString &Link, const TSettings &Settings,
                                              const TEngineFacts &Engine, QStringList &Arguments, QString &Cmd)
{
    Arguments = QStringList{QStringLiteral("--all-subs"), QStringLiteral("-j"),          QStringLiteral("--no-playlist"),
                            QStringLiteral("--playlist-start"), QStringLiteral("1"), QStringLiteral("--playlist-end"),
                            QStringLiteral("1")};
    const QString common = AppendEngineOptions(Settings, Engine, erInformation, Arguments);
    SitePacing::AppendOptions(Settings, Link, false, Arguments);
    // The link is never read as an option, whatever it starts with.
    Arguments << QStringLiteral("--") << Link;
    Cmd = QStringLiteral(" --all-subs -j --no-playlist --playlist-start 1 --playlist-end 1 ") + common
        + QLatin1Char(' ') + QLatin1Char('"') + Link + QLatin1Char('"');
}

void TVideoInfoExtractProcess::Start()
{
    BuildArguments(FVideoLink, FSettings, FEngine, FArguments, FCmd);
    FStoppedByUser = false;
    FIsRunning = true;
    Log(QStringLiteral("TVideoInfoExtractProcess.Start ") + MaskPassword(FCmd, FSettings.Password.trimmed()), kInfo);
    FProcess->SetProgram(FBackendPath);
    FProcess->SetArguments(FArguments);
    FProcess->SetCommandText(FCmd);
    FProcess->Run();
}

QString TVideoInfoExtractProcess::DocumentTooLargeMessage()
{
    return tr("The engine's video information is larger than %1 MB; it was not read.")
        .arg(MaxDocumentBytes / (1024 * 1024));
}

void TVideoInfoExtractProcess::OnProcessTerminate(quint32 ExitCode)
{
    if (FStoppedByUser || FFreed)
        return;
    try {
        if (FProcess->OutputLimitExceeded()) {
            FErrorMsg = DocumentTooLargeMessage();
            Log(QStringLiteral("TVideoInfoExtractProcess ") + FErrorMsg, kError);
        } else {
            QByteArray output = std::move(FProcess->RawOutput());
            FProcess->RawOutput() = QByteArray();
            if (ProcessTerminate(ExitCode, output))
                return; // the second run ends the run
        }
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoInfoExtractProcess.OnProcessTerminate"), e);
    }
    EndRun();
}

void TVideoInfoExtractProcess::EndRun()
{
    // The output is not needed any more; a large one should not stay in memory.
    FProcess->ConsoleOutput().clear();
    FProcess->RawOutput() = QByteArray();
    FIsRunning = false;
}

bool TVideoInfoExtractProcess::ProcessTerminate(quint32 ExitCode, QByteArray &Output)
{
    if (ParseRawOutput(ExitCode, Output))
        return false;
    Output = QByteArray();
    Log(QStringLiteral("ProcessTerminate ParseConsoleOutput failed, trying thread."), kError);

    // The second run goes on a thread of its own; its end is seen from the event loop.
    const QString commandLine = QLatin1Char('"') + FBackendPath + QStringLiteral("\" ") + FCmd;
    FThread = std::make_unique<TVideoExtractionProcessThread>(FBackendPath, FArguments, commandLine);
    FThread->SetOutputLimit(MaxDocumentBytes);
    FThread->Start();
    if (!FThreadPoll) {
        FThreadPoll = new QTimer(this);
        FThreadPoll->setInterval(ThreadPollMs);
        connect(FThreadPoll, &QTimer::timeout, this, &TVideoInfoExtractProcess::PollThread);
    }
    FThreadPoll->start();
    return true;
}

void TVideoInfoExtractProcess::PollThread()
{
    if (!FThread) {
        FThreadPoll->stop();
        return;
    }
    const bool aborted = FAbortFlag && FAbortFlag->load();
    if (!aborted && FThread->IsRunning())
        return;
    FThreadPoll->stop();
    std::unique_ptr<TVideoExtractionProcessThread> thread = std::move(FThread);
    if (aborted) {
        // The caller gave up; the thread's destructor ends the child and waits for it.
        thread->Stop();
        FStoppedByUser = true;
        thread.reset();
        EndRun();
        return;
    }
    try {
        if (thread->OutputLimitExceeded()) {
            FErrorMsg = DocumentTooLargeMessage();
        } else if (!thread->ErrorMsg().isEmpty() && thread->ConsoleOutput().isEmpty()) {
            FErrorMsg = thread->ErrorMsg();
        } else {
            // The thread keeps raw chunks; a document larger than one pipe read spans several
            // of them, so the chunks are joined and cut into lines again before they are judged.
            const QStringList lines =
                thread->ConsoleOutput().join(QString()).split(QRegularExpression(QStringLiteral("\r?\n")));
            ParseConsoleOutput(static_cast<quint32>(thread->ExitCode()), lines);
        }
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoInfoExtractProcess.PollThread"), e);
    }
    thread.reset();
    EndRun();
}

bool TVideoInfoExtractProcess::ParseRawOutput(quint32 ExitCode, QByteArray &Output)
{
    if (ExitCode != 0) {
        // A child that could not start left its reason among the console lines.
        return ParseConsoleOutput(ExitCode, LinesOf(Output) + FProcess->ConsoleOutput());
    }
    Log(QStringLiteral("ParseConsoleOutput invoked."), kInfo);
    Log(QStringLiteral("ParseConsoleOutput exit code: 0"), kInfo);
    // The first line that starts with "{" (after blanks) is the document; warnings of the
    // engine may come before it.
    qsizetype begin = -1;
    qsizetype end = -1;
    for (qsizetype pos = 0; pos < Output.size();) {
        qsizetype lineEnd = Output.indexOf('\n', pos);
        if (lineEnd < 0)
            lineEnd = Output.size();
        qsizetype first = pos;
        while (first < lineEnd && IsBlank(Output.at(first)))
            ++first;
        if (first < lineEnd && Output.at(first) == '{') {
            begin = first;
            end = lineEnd;
            break;
        }
        pos = lineEnd + 1;
    }
    if (begin < 0) {
        Output = QByteArray();
    } else {
        while (end > begin && IsBlank(Output.at(end - 1)))
            --end;
        // In place: the buffer is not shared, so neither step copies it.
        Output.truncate(end);
        Output.remove(0, begin);
    }
    FErrorMsg = ParseDocument(Output);
    return FErrorMsg.isEmpty();
}

bool TVideoInfoExtractProcess::ParseConsoleOutput(quint32 ExitCode, const QStringList &Lines)
{
    Log(QStringLiteral("ParseConsoleOutput invoked."), kInfo);
    Log(QStringLiteral("ParseConsoleOutput exit code: ") + QString::number(ExitCode), kInfo);
    QString err;
    if (ExitCode == 0) {
        QByteArray json;
        for (const QString &line : Lines) {
            const QString t = line.trimmed();
            if (t.startsWith(QLatin1Char('{'))) {
                json = t.toUtf8();
                break;
            }
        }
        err = ParseDocument(json);
    } else {
        err = LastNonBlankLine(Lines);
    }
    FErrorMsg = err;
    return err.isEmpty();
}

QString TVideoInfoExtractProcess::ParseDocument(const QByteArray &json)
{
    QString err;
    try {
        // A second attempt starts from a clean video, not from what the first one left.
        auto fresh = std::make_shared<TVideoInfo>();
        fresh->Url = FVideoLink;
        fresh->Subtitles.append(NoSubtitlesItem());
        FVideoInfo = fresh;
        TJsonParser parser(FCatalogue, FKnownLangCodes);
        parser.ParseJson(json, *FVideoInfo);
        if (FVideoInfo->Title.isEmpty())
            err = tr("Unable to get video title");
    } catch (const std::exception &e) {
        err = tr("Error when getting video title.");
        LogException(QStringLiteral("TVideoInfoExtractProcess.ProcessTerminate"), e);
    }
    if (err.isEmpty() && FSettings.UseOnlineCache)
        UploadVideoInfoPayload(QString::fromUtf8(json));
    if (err.isEmpty())
        FJson = json;
    return err;
}

void TVideoInfoExtractProcess::UploadVideoInfoPayload(const QString &Json)
{
    QString base = FSettings.Services.VideoInfoCacheUrl.trimmed();
    if (base.isEmpty())
        return; // the cache service is switched off
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    TVideoInfoUpload::Start(base + QStringLiteral("/SingleVideo"), FSettings.Services.VideoInfoCacheClientId,
                            FSettings.Services.VideoInfoCacheClientSecret, FVideoLink, Json);
}
