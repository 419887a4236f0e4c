#include "core/app/RowTemplates.h"

#include "core/app/AppCore.h"
#include "core/rows/VideoItem.h"
#include "core/catalogue/EncodingTemplateDataAccess.h"

namespace {

// The two lists rows get, made once per catalogue list. Holding a copy of the catalogue's
// list keeps its buffer alive, so the same buffer means the same templates.
struct TKindLists
{
    TEncodingTemplateList Source;
    TEncodingTemplateList Audio; // kind 0: the kind-0 templates and "Do not convert"
};

const TKindLists &KindLists(const TEncodingTemplateList &catalogue)
{
    // The core and its rows live on one thread.
    static TKindLists lists;
    if (lists.Source.constData() != catalogue.constData() || lists.Source.size() != catalogue.size()) {
        lists.Source = catalogue;
        lists.Audio.clear();
        for (const TEncodingTemplate &t : catalogue)
            if (t.InterfaceFormatType == 0 || t.InterfaceFormatType == -1)
                lists.Audio.append(t);
    }
    return lists;
}

} // namespace

void FillRowEncodingTemplates(TAppCore &Core, int Index)
{
    if (Index < 0 || Index >= Core.Rows.Count())
        return;
    const TVideoItemPtr &item = Core.Rows.At(Index);
    const TVideoInfoPtr &video = Core.Rows.At(Index)->Video();
    if (!item || !video)
        return;
    item->EncodingTemplates.clear();

    const TInterfaceFormatPtr selected = video->SelectedFormat();
    if (!selected) {
        item->NotifyChanged();
        return;
    }
    const int8_t kind = selected->InterfaceFormatType;
    if (Core.EncodingTemplateDataAccess && (kind == 0 || kind == 1)) {
        const TKindLists &lists = KindLists(Core.EncodingTemplateDataAccess->Templates());
        item->EncodingTemplates = kind == 1 ? lists.Source : lists.Audio;
    }
    if (!item->EncodingTemplates.isEmpty()) {
        item->SelectedEncodingIndex = 0;
        if (item->PendingEncodingId) {
            for (int i = 0; i < item->EncodingTemplates.size(); ++i)
                if (item->EncodingTemplates.at(i).Id == *item->PendingEncodingId) {
                    item->SelectedEncodingIndex = i;
                    break;
                }
            item->PendingEncodingId.reset();
        }
        if (item->View())
            item->View()->ShowChoices();
    }
    item->NotifyChanged();
}
