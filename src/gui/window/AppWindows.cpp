/*
 * Builds the main window and its nine companions, introduces them to each other and takes them
 * apart again. The unique_ptr members own every window; the pointers handed round are only
 * borrowed. The main window comes first because three others are built on its core, and the
 * destructor runs in the opposite order.
 */
#include "gui/window/AppWindows.h"

#include "gui/dialogs/AboutForm.h"
#include "gui/dialogs/BatchAddForm.h"
#include "gui/dialogs/EncodingSelectionForm.h"
#include "gui/log/FeedbackForm.h"
#include "gui/dialogs/UpdateForm.h"
#include "gui/dialogs/FormatSelectionForm.h"
#include "gui/log/LogForm.h"
#include "gui/window/MainForm.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/dialogs/SubtitleSelectionForm.h"
#include "core/app/AppCore.h"

TAppWindows::TAppWindows(const QString &exeFolder)
{
    Main = std::make_unique<TMainForm>(exeFolder);
    Progress = std::make_unique<TProgressForm>();
    Log = std::make_unique<TLogForm>(Main->Core());
    BatchAdd = std::make_unique<TBatchAddForm>();
    About = std::make_unique<TAboutForm>();
    Update = std::make_unique<TUpdateForm>(Main->Core());
    FormatSelection = std::make_unique<TFormatSelectionForm>();
    SubtitleSelection = std::make_unique<TSubtitleSelectionForm>();
    EncodingSelection = std::make_unique<TEncodingSelectionForm>();
    Feedback = std::make_unique<TFeedbackForm>(Main->Core());
    // The feedback window borrows the progress window, so it is made after it and destroyed before
    // it.
    Feedback->SetProgressForm(Progress.get());

    TMainFormWindows w;
    w.Progress = Progress.get();
    w.Log = Log.get();
    w.BatchAdd = BatchAdd.get();
    w.About = About.get();
    w.Update = Update.get();
    w.Feedback = Feedback.get();
    w.FormatSelection = FormatSelection.get();
    w.SubtitleSelection = SubtitleSelection.get();
    w.EncodingSelection = EncodingSelection.get();
    for (TSubWindow *sub : std::initializer_list<TSubWindow *>{Progress.get(), Log.get(), BatchAdd.get(), About.get(),
                                                               Update.get(), FormatSelection.get(), SubtitleSelection.get(),
                                                               EncodingSelection.get(), Feedback.get()})
        sub->SetMainWindow(Main.get());
    // Comes once all windows exist: SetWindows copies the pointers and hangs callbacks on some
    // windows that call back into the main window.
    Main->SetWindows(w);
}

TAppWindows::~TAppWindows()
{
    // Rows and windows first, then the main window with the core.
    Feedback.reset();
    EncodingSelection.reset();
    SubtitleSelection.reset();
    FormatSelection.reset();
    Update.reset();
    About.reset();
    BatchAdd.reset();
    Log.reset();
    Progress.reset();
    // The main window still holds pointers to the windows just destroyed; an empty set clears them
    // before its own destructor runs.
    if (Main)
        Main->SetWindows(TMainFormWindows());
    Main.reset();
}
