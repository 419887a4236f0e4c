#pragma once
#include "core/project/EximData.h"
#include "core/video/PlaylistEntry.h"
#include "core/settings/Settings.h"
#include "core/video/VideoInfo.h"
#include "core/util/Task.h"
#include "core/video/PictureFetch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TAppCore;
class TPlaylistDetails;
class TVideoInfoBatchExtractProcess;
class TVideoItem;

// Engine runs over a playlist begun beside its listing, the k-th (from 0) for every n-th
// entry from entry k + 1, n being their number (TVideoInfoBatchExtractProcess strides).
using TPlaylistStrides = std::vector<std::unique_ptr<TVideoInfoBatchExtractProcess>>;

// The playlist a list of links came from: its address and, parallel to the links, what
// its listing says of each entry; and the runs over it already going, if any, which the
// learning of the entries takes over (it leaves Strides empty).
struct TPlaylistSource
{
    QString Link;
    TPlaylistEntryList Entries;
    TPlaylistStrides *Strides = nullptr;
};

// What a saved list brings back for a row beside its video: the conversion it had
// chosen and whether it had been downloaded.
struct TRowRestore
{
    std::optional<int> EncodingId;
    bool Done = false;
};

// The ways a link becomes a row of the video list: single links, pasted and dropped
// links, batches, playlists and channels, and the videos of an imported project. It
// obtains a video's information from the online cache when allowed, else from the
// engine, picks the default format and subtitle, and appends the video and its row to the
// core's lists. It reaches the screen only through the core's IAppView, so the window,
// the headless program and the tests share it.
class TVideoAdder
{
public:
    explicit TVideoAdder(TAppCore &Core);
    ~TVideoAdder();

    // ---- entry points (the window shows its input boxes and forwards the answer)

    // "Add Single Link": the typed answer, used as entered once its trimmed text is a link.
    TTask<void> AddSingleLink(QString Answer);
    // "Paste Link": the clipboard text, trimmed. Ignored while the progress window is up.
    TTask<void> PasteLink(QString ClipboardText);
    // "Paste Playlist": the clipboard text, trimmed. Ignored while the progress window is up.
    TTask<void> PastePlaylist(QString ClipboardText);
    // "Add Playlist / User": the typed answer.
    TTask<void> AddPlaylistLink(QString Answer);
    // A link dropped on the list, once the drop menu's choice has settled.
    TTask<void> AddDroppedLink(QString DroppedUrl, bool AsSingleVideo);

    // ---- links added without waiting (the window)

    // Each link becomes a row at once, saying GettingDetailsText(), whose details are then
    // learned in the background (several links in few engine runs); a link that cannot be
    // learned stays as a failed row with the reason. Nothing is shown in a progress window
    // and nothing is held busy. Links already in the list are left out. Gives the rows made.
    int AddLinksAsRows(const QStringList &Links);
    // One typed, pasted or dropped text: refused with a message when it is no link or is in
    // the list already, else added as AddLinksAsRows does. True when a row was made.
    bool AddLinkAsRow(const QString &Text);
    // A row whose details could not be learned learns them again. False when the row is
    // not such a row.
    bool RetryDetails(const TVideoInfoPtr &Video);
    // True for a row whose details could not be learned: it has nothing to download yet.
    static bool DetailsFailedFor(const TVideoInfoPtr &Video);
    static QString GettingDetailsText() { return QCoreApplication::translate("TVideoAdder", "Getting details..."); }

    // ---- operations (tasks: the adder outlives them; each holds the core busy while it runs)

    // Adds one video for Link; gives the reason when it could not, empty exactly when a row
    // was added.
    TTask<QString> ExtractVideoInfo(QString Link);
    // Adds the videos of many links with few engine starts: the links are dealt out to
    // at most ProcessCount engine runs working side by side, each learning its share in
    // one run, and each video becomes a row as soon as it and the links before it are
    // known, so rows keep the order of Links. Failed(Index, ErrorMsg) is called, in
    // order, for every link that could not be added. A failed link is tried once more
    // only when its error is one a second run can mend. Returns false when Abort ended
    // it; every engine has ended by then and the rows added so far stay.
    // With Source the links are entries of that playlist: each run learns a range of it
    // ("-j PLAYLIST --playlist-items"), and what the listing says of an entry stands over
    // what its own address gives.
    TTask<bool> ExtractVideoInfos(QStringList Links, std::function<void(int Index, const QString &ErrorMsg)> Failed,
                                  const TPlaylistSource *Source = nullptr);
    // Adds every line as it is (not trimmed, not tested); failures go to the log.
    TTask<void> AddVideosInBatch(QStringList Lines);
    // Adds a video that arrives complete from a project file; its choices stay as they are.
    void AddImportedVideo(const TEximData &Record);
    // Lists the entries behind a playlist, channel or feed link and adds each of them.
    // Gives the number of problems logged.
    TTask<int> AddPlaylistOrUser(QString Link);
    // Adds each entry of a listing: an address as it is, a bare id as its watch page.
    // Gives the number of entries that could not be added; each is reported with its
    // title (Titles, parallel to Ids, may be shorter) or its address.
    TTask<int> AddVideoIds(QStringList Ids, QStringList Titles = QStringList());
    // Adds the entries of a listing that PickEntries lets through. With ListingFirst each
    // becomes a row at once from what the listing says, its details learned in the
    // background; else each is learned before its row. Gives the number of failures.
    TTask<int> AddPlaylistEntries(QString PlaylistLink, TPlaylistEntryList Entries);
    // What the listing says of an entry stands over what its own address gave.
    static void ApplyListing(TVideoInfo &Video, const TPlaylistEntry &Entry);
    // A video made from its listing entry alone, its details still to be learned.
    static TVideoInfoPtr ListedVideo(const TPlaylistEntry &Entry, const QString &Link);

    // Rows of listing-first playlists whose details are still being learned.
    TPlaylistDetails &Details();
    // Fills a listed video's details from its engine document (and its row, when it has
    // one). False with ErrorMsg when the document is of no use.
    bool ApplyDetails(const TVideoInfoPtr &Video, const TPlaylistEntry &Entry, const QString &Json, QString &ErrorMsg);
    // The details of a listed video could not be learned: the log and its row say so.
    void DetailsFailed(const TVideoInfoPtr &Video, const QString &ErrorMsg);

    // Appends the video and a row for it to the core's lists and tells the view.
    // ImageData: a picture handed over with the video (project import), else empty.
    // InfoJsonPath: the engine's document saved for the video; the row takes it over.
    // Restore: the row's saved conversion and state (project import), else nothing.
    TVideoItem *CreateVideoRow(const TVideoInfoPtr &Video, const QByteArray &ImageData = QByteArray(),
                               const QString &InfoJsonPath = QString(), const TRowRestore &Restore = TRowRestore());

    // Picks the defaults of a new video: the subtitle of the preferred language (else
    // "No subtitles") and the interface format that comes first in the catalogue's order.
    void ChooseDefaults(TVideoInfo &Video) const;

    // "Not a link: <text>" with the text shortened to fit a message.
    static QString NotALinkMessage(const QString &Text);
    // True when a video of this link is in the list already.
    // What makes two links the same video for adding: the trimmed address without the
    // data the engine attaches to the entries of a feed or page.
    static QString SameLinkKey(const QString &Link);
    bool IsInList(const QString &Link) const;

    // "https://<host>/watch?v=<id>", the id percent-encoded as a query value.
    static QString WatchPageLink(const QString &Host, const QString &Id);
    // How a log line names an entry: "Title (link)", or the link alone, shown without the
    // data the engine attaches to a feed's entries.
    static QString EntryName(const QString &Title, const QString &Link);

    // Fills the conversion templates of the row at an index. Unset: the catalogue's rule
    // (FillRowEncodingTemplates).
    std::function<void(int Index)> UpdateItemTemplates;
    // A row was appended and is complete (templates filled, saved state applied); the
    // downloads controller lets it join a running batch.
    std::function<void(int Index)> RowAdded;
    // Chooses the entries of a listing before any row is made (the window's picker, the
    // headless program's --items). False: the user cancelled, nothing is added. Unset:
    // every entry.
    std::function<bool(const TPlaylistEntryList &Entries, TPlaylistEntryList &Chosen)> PickEntries;
    // The places PickEntries picks, as --playlist-items takes them ("2,5-6"), when it picks
    // by place alone. Closed ranges are learned by one run that starts beside the listing,
    // so the playlist is read once for them and nothing waits for the listing.
    QString PickItems;
    // Rows of a playlist straight from its listing, details later (the window).
    bool ListingFirst = false;
    // An entry of a playlist (or a line of a batch) could not be added; Name as EntryName
    // gives it. For a summary at the end (the headless program's last line).
    std::function<void(const QString &Name)> EntryFailed;
    // Rows show their videos' pictures (the settings' "show image" allowing); the headless
    // program shows none and fetches none.
    bool WantPictures = true;
    // Pictures asked for and not yet there (the headless program waits for them before it
    // ends; tests look at them).
    int PicturesPending();
    // A task that ends once every picture asked for so far is there (or given up).
    TTask<void> AwaitPictures();
    // Replaces the thumbnail download (tests). Unset: the HTTP downloader.
    std::function<void(const QString &url, const QString &userAgent, const QString &filePath, QString &errorMsg)>
        FileFetcher;

private:
    const TSettings &Settings() const;
    // AddPlaylistEntries with the runs over the playlist begun beside its listing.
    TTask<int> AddPlaylistEntries(QString PlaylistLink, TPlaylistEntryList Entries, TPlaylistStrides *Strides);
    // Runs over the playlist to begin beside its listing (none where they cannot help).
    TPlaylistStrides StartStrides(const QString &Link);
    // Text that is no link gets an error box; a link already listed gets a note. True
    // when the text is refused.
    bool RefuseLink(const QString &Text);
    // A link that could not be added: plain words in the log, the engine's line below.
    void LogAddFailure(const QString &ErrorMsg, const QString &Link);
    TTask<void> ExtractAndReport(QString Link, QString ShownLink);
    // Asks the cache service for the video; false when Abort ended the wait. Video has a
    // title on a hit.
    TTask<bool> LookUpCache(QString Link, TInterfaceFormatList Catalogue, TVideoInfoPtr Video);
    // Reads one engine document into a new video; null with ErrorMsg when it is of no
    // use. Retry tells whether the document looked cut short.
    TVideoInfoPtr ParseDocument(const QString &Link, const QString &Json, const TInterfaceFormatList &Catalogue,
                                QString &ErrorMsg, bool &Retry);
    // Keeps an engine document for the downloads of its row; returns its path (empty
    // when it could not be written).
    QString SaveDocument(const QString &Json) const;
    QString SaveDocument(const QByteArray &Json) const;

    TAppCore &FCore;
    TSettings FFallbackSettings;
    std::unique_ptr<TPlaylistDetails> FDetails;
    // The video's picture, fetched beside the adding: the row shows it once it is there.
    TPictureFetch &Pictures();
    void FetchPicture(const TVideoInfoPtr &Video);
    TTask<void> ShowPicture(TVideoInfoPtr Video);

    // Pictures fetched for the documents read so far are kept by address.
    TPictureFetch FPictures{QString(), QString()};
    std::vector<std::unique_ptr<TVoidJob>> FPictureJobs;
};
