#pragma once
#include "core/engine/BaseProcess.h"
#include "core/video/InterfaceFormat.h"
#include "core/video/LangCode.h"
#include "core/engine/EngineFacts.h"
#include "core/settings/Settings.h"
#include "core/video/VideoInfo.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class TVideoExtractionProcessThread;

// Asks the engine for one video's information document (-j), judges its exit code and
// output, parses the document into a TVideoInfo and, when the cache is allowed, uploads
// the document to the video information cache.
//
// Use: create, Start, poll IsRunning (the end of the run is handled from the event loop),
// then take VideoInfo when ErrorMsg is empty. After Stop the object is abandoned: its end
// event is ignored and IsRunning stays true.
class TVideoInfoExtractProcess : public TBaseProcess
{
    Q_OBJECT
public:
    // settings and engine must outlive the object (the settings manager's live object and
    // the core's engine facts; read at Start and when the run ends). catalogue and
    // knownLangCodes feed the parser.
    TVideoInfoExtractProcess(const QString &VideoLink, const QString &BackendPath, const QString &TempDir,
                             const TSettings &Settings, const TEngineFacts &Engine,
                             const TInterfaceFormatList &Catalogue, const TLangCodeList &KnownLangCodes,
                             QObject *Parent = nullptr);
    ~TVideoInfoExtractProcess() override;

    // Runs the engine and returns at once. A program that cannot be started ends the run
    // like a failed one (its reason becomes ErrorMsg).
    void Start();

    bool IsRunning() const { return FIsRunning; }
    QString ErrorMsg() const { return FErrorMsg; }
    // The result; the caller takes it (shared ownership) once ErrorMsg is empty.
    TVideoInfoPtr VideoInfo() const { return FVideoInfo; }
    // The engine's document the result was read from (empty until a run succeeded), as
    // the UTF-8 the engine wrote, and as text.
    const QByteArray &JsonBytes() const { return FJson; }
    QString Json() const { return QString::fromUtf8(FJson); }

    // The argument text for logs (as the engine's command line reads, password included:
    // pass it through MaskPassword before it is logged).
    QString Cmd() const { return FCmd; }
    // The engine's arguments: each outside value is one element, the link follows "--".
    QStringList Arguments() const { return FArguments; }

    // Documents larger than this are refused: the engine is ended and ErrorMsg says why.
    static constexpr qint64 MaxDocumentBytes = 64 * 1024 * 1024;
    static QString DocumentTooLargeMessage();

    // Lets the second (blocking) engine run be abandoned by the caller's abort flag.
    void SetAbortFlag(const std::atomic<bool> *Flag) { FAbortFlag = Flag; }

    // Judges one run: exit code and console lines. Public for tests.
    bool ParseConsoleOutput(quint32 ExitCode, const QStringList &Lines);

    // Builds the argument list and the argument text for a link and settings.
    static void BuildArguments(const QString &Link, const TSettings &Settings, const TEngineFacts &Engine,
                               QStringList &Arguments, QString &Cmd);

private:
    void OnProcessTerminate(quint32 ExitCode);
    // True when a second run (on a thread) was started to read the document again.
    bool ProcessTerminate(quint32 ExitCode, QByteArray &Output);
    void PollThread();
    void EndRun();
    // Judges a run from the bytes the engine wrote; the document is cut out of Output in
    // place, so a large one is never held twice.
    bool ParseRawOutput(quint32 ExitCode, QByteArray &Output);
    // Reads a successful run's document (UTF-8 JSON) and keeps it.
    QString ParseDocument(const QByteArray &Json);
    void UploadVideoInfoPayload(const QString &Json);

    QString FVideoLink;
    QString FBackendPath;
    bool FIsRunning = false;
    QString FErrorMsg;
    TVideoInfoPtr FVideoInfo;
    QString FTempDir;
    const TSettings &FSettings;
    const TEngineFacts &FEngine;
    QByteArray FJson;
    QString FCmd;
    QStringList FArguments;
    TInterfaceFormatList FCatalogue;
    TLangCodeList FKnownLangCodes;
    const std::atomic<bool> *FAbortFlag = nullptr;
    std::unique_ptr<TVideoExtractionProcessThread> FThread;
    QTimer *FThreadPoll = nullptr;
    static constexpr int ThreadPollMs = 200;
};
