#pragma once
#include "core/engine/BaseProcess.h"
#include "core/video/PlaylistEntry.h"
#include "core/engine/EngineFacts.h"
#include "core/settings/Settings.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

// Asks the engine for the entries of a playlist, channel or feed of any site, one JSON
// document per entry on its standard output (its flat listing). Warnings and errors on
// its error output go to the log and never count as entries.
// Use: create, Start, poll IsRunning / IdCount, read Ids and Titles.
class TPlaylistExtractProcess : public TBaseProcess
{
    Q_OBJECT
public:
    // settings and engine (the core's engine facts) must outlive the object.
    TPlaylistExtractProcess(const QString &VideoLink, const QString &BackendPath, const TSettings &Settings,
                            const TEngineFacts &Engine, QObject *Parent = nullptr);
    ~TPlaylistExtractProcess() override;

    // Runs the engine and returns at once.
    void Start();
    // Lists these links too, in the same engine run (yt-dlp only); LinesByLink then tells
    // whose entries are whose. Extra arguments go before the links.
    void SetMoreLinks(const QStringList &Links) { FMoreLinks = Links; }
    void SetExtraArguments(const QStringList &Arguments) { FExtraArguments = Arguments; }
    // The output lines of each link of a run over several, by the link as given; a link
    // the engine could not list has no element.
    QHash<QString, QStringList> LinesByLink() const;
    // The same for the output lines of a run over Links.
    static QHash<QString, QStringList> GroupByLink(const QStringList &Lines, const QStringList &Links);
    // The entries of lines of a listing, as Entries, Ids, Titles and Keys give them.
    static TPlaylistEntryList EntriesOf(const QStringList &Lines);
    static QList<QPair<QString, QString>> KeysOf(const QStringList &Lines);
    // Argument list and text of a run over several links.
    static void BuildListArguments(const QStringList &Links, const TSettings &Settings, const TEngineFacts &Engine,
                                   const QStringList &Extra, QStringList &Arguments, QString &Cmd);

    bool IsRunning() const { return FIsRunning; }
    // Last error line of a failed run; informational only.
    QString ErrorMsg() const { return FErrorMsg; }
    // One element per entry listed so far, in the playlist's order: the entry's own
    // address ("url", else "webpage_url") when the engine gives one, else its id.
    QStringList Ids() const;
    // The entries' titles, parallel to Ids (empty where the engine gives none).
    QStringList Titles() const;
    // The entries listed so far with what the listing says of each, in its order; an
    // entry without an index of the engine's gets its position.
    TPlaylistEntryList Entries() const;
    // The entries' extractor ("ie_key") and id, parallel to Ids (empty where the engine
    // gives none); they let a check tell downloaded entries without learning them.
    QList<QPair<QString, QString>> Keys() const;
    // Number of entries listed so far (the "Found" counter).
    int IdCount() const;
    // The engine's error lines ("ERROR: ...") of the run.
    const QStringList &ErrorLines() const { return FErrorLines; }

    QString Cmd() const { return FCmd; }
    QStringList Arguments() const { return FArguments; }

    // Argument list and argument text for a link; no proxy is passed for listings.
    static void BuildArguments(const QString &Link, const TSettings &Settings, const TEngineFacts &Engine,
                               QStringList &Arguments, QString &Cmd);

    // Reads one line of the flat listing: the entry's address or id, and its title.
    // False for a line that is not an entry.
    static bool ReadEntry(const QString &Line, QString &LinkOrId, QString &Title);
    // The same, with everything the listing says of the entry.
    static bool ReadEntry(const QString &Line, TPlaylistEntry &Entry);

private:
    void OnErrorLine(const QString &Line);
    void OnProcessTerminate(quint32 ExitCode);
    void ReadEntries(QStringList *Links, QStringList *Titles) const;

    QString FVideoLink;
    QString FBackendPath;
    bool FIsRunning = false;
    QString FErrorMsg;
    QStringList FErrorLines;
    const TSettings &FSettings;
    const TEngineFacts &FEngine;
    QString FCmd;
    QStringList FArguments;
    QStringList FMoreLinks;
    QStringList FExtraArguments;
};
