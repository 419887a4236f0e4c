#include "core/adding/VideoAdder.h"

#include "core/adding/PlaylistDetails.h"
#include "core/app/AppCore.h"
#include "core/rows/VideoItem.h"
#include "core/util/Methods.h"

// Links that become rows before anything is known of them: the window never waits for the
// engine, and what cannot be learned stays where the user looks, as a failed row.

namespace {

void ShowGettingDetails(TAppCore &Core, const TVideoInfoPtr &Video)
{
    const qsizetype index = Core.Rows.IndexOfVideo(Video);
    if (index < 0 || index >= Core.Rows.Count())
        return;
    if (IVideoRowView *view = Core.Rows.At(index)->View()) {
        view->UpdateStateImg(siIdle);
        view->UpdateState(TVideoAdder::GettingDetailsText());
    }
}

} // namespace

int TVideoAdder::AddLinksAsRows(const QStringList &Links)
{
    QList<TPlaylistDetails::TWanted> wanted;
    for (const QString &text : Links) {
        const QString link = text.trimmed();
        if (link.isEmpty() || IsInList(link))
            continue;
        TPlaylistEntry entry;
        entry.Link = link;
        // Known by its address alone until the engine has told its title.
        const TVideoInfoPtr video = ListedVideo(entry, link);
        ChooseDefaults(*video);
        CreateVideoRow(video);
        ShowGettingDetails(FCore, video);
        wanted.append({video, entry});
    }
    if (!wanted.isEmpty())
        // No playlist: each is learned by its own address.
        Details().Add(QString(), wanted);
    return int(wanted.size());
}

bool TVideoAdder::AddLinkAsRow(const QString &Text)
{
    if (Text.trimmed().isEmpty() || RefuseLink(Text))
        return false;
    return AddLinksAsRows({Text}) > 0;
}

bool TVideoAdder::DetailsFailedFor(const TVideoInfoPtr &Video)
{
    return Video && !Video->DetailsPending && Video->InterfaceFormats.isEmpty();
}

bool TVideoAdder::RetryDetails(const TVideoInfoPtr &Video)
{
    if (!DetailsFailedFor(Video) || !FCore.Rows.ContainsVideo(Video))
        return false;
    TPlaylistEntry entry = Video->Listing;
    entry.Link = Video->Url;
    Video->DetailsPending = true;
    ShowGettingDetails(FCore, Video);
    Details().Add(QString(), {{Video, entry}});
    return true;
}
