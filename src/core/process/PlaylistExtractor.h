#pragma once
#include "process/Base.h"
#include "types/Settings.h"

#include <QStringList>

// Asks the engine for the ids of the videos behind a playlist or channel link, one per
// output line. Use: create, Start, poll IsRunning / IdCount, read Ids.
class TPlaylistExtractProcess : public TBaseProcess
{
    Q_OBJECT
public:
    // settings must outlive the object.
    TPlaylistExtractProcess(const QString &VideoLink, const QString &BackendPath, const TSettings &Settings,
                            QObject *Parent = nullptr);
    ~TPlaylistExtractProcess() override;

    // Runs the engine and returns at once.
    void Start();

    bool IsRunning() const { return FIsRunning; }
    // Last output line of a failed run; informational only.
    QString ErrorMsg() const { return FErrorMsg; }
    const QStringList &Ids() const { return FIds; }
    // Number of console lines collected so far (the "Found" counter).
    int IdCount() const;

    QString Cmd() const { return FCmd; }
    QStringList Arguments() const { return FArguments; }

    // Argument list and argument text for a link; no proxy is passed for id listings.
    static void BuildArguments(const QString &Link, const TSettings &Settings, QStringList &Arguments, QString &Cmd);

private:
    void OnProcessRead(const QString &Text, bool StartsNewLine);
    void OnProcessTerminate(quint32 ExitCode);

    QString FVideoLink;
    QString FBackendPath;
    bool FIsRunning = false;
    QString FErrorMsg;
    QStringList FIds;
    const TSettings &FSettings;
    QString FCmd;
    QStringList FArguments;
    // Whether the last read event added an id, so that the rest of a line that arrived in
    // two pieces replaces its beginning instead of becoming a second id.
    bool FLastReadAdded = false;
};
