#pragma once
#include "core/batch/DownloadsController.h"
#include "core/project/ProjectController.h"
#include "core/adding/VideoAdder.h"
#include "core/rows/VideoItem.h"

#include <memory>

class TAppCore;

// The operations of one run over one core, wired to each other: imports add their videos
// through the adder, new rows get their conversion templates from the project rules, and
// "Clear List" stops a row through the row itself. The window and the headless program
// both own one, so a command behaves the same from either.
class TAppOperations
{
public:
    explicit TAppOperations(TAppCore &core)
        : Downloads(std::make_unique<TDownloadsController>(core)),
          Adder(std::make_unique<TVideoAdder>(core)),
          Project(std::make_unique<TProjectController>(core))
    {
        Project->AddVideosInBatch = [this](const QStringList &lines) { return Adder->AddVideosInBatch(lines); };
        Project->AddImportedVideo = [this](const TEximData &record) { Adder->AddImportedVideo(record); };
        Project->StopRow = [](TVideoItem &item) { item.Stop(); };
        Adder->UpdateItemTemplates = [this](int index) { Project->UpdateUIItemEncodingTemplates(index); };
        // Rows that arrive while "Download All" runs join its queue.
        Adder->RowAdded = [this](int index) { Downloads->JoinBatch(index); };
    }

    std::unique_ptr<TDownloadsController> Downloads;
    std::unique_ptr<TVideoAdder> Adder;
    std::unique_ptr<TProjectController> Project;
};
