/*
 * Turns one playlist, channel or feed link into rows by running the engine in a separate process,
 * polling it while the window stays responsive, and passing the ids it found on for extraction.
 * The abort flag in the core is shared by both stages: it ends the polling, and later silences
 * failures from the extraction. Failures are counted across both stages, and a count above zero
 * opens the log window.
 */
#include "app/VideoAdder.h"

#include "app/AppCore.h"
#include "app/VideoAdderShared.h"
#include "commandline/EngineOptions.h"
#include "manager/Settings.h"
#include "parse/FailureReason.h"
#include "process/PlaylistExtractor.h"
#include "utils/Logger.h"
#include "utils/Methods.h"
#include "utils/Wait.h"

#include <memory>

// Playlists, channels and feeds: the engine's flat listing, then the entries.

int TVideoAdder::AddPlaylistOrUser(const QString &Link)
{
    IAppView *view = FCore.View();
    // A flag left set by an earlier run would end the polling below at once.
    FCore.AbortCurrentProgress = false;
    int failures = 0;
    view->ShowProgressWindow(true, QStringLiteral("Extracting playlist info"), true, true);

    const QString problem = EngineOptionsProblem(Settings());
    if (!problem.isEmpty()) {
        FCore.AddToLog(problem, ltError);
        view->ShowLogWindow();
        view->ShowProgressWindow(false);
        return 1;
    }
    FCore.WaitForEngineProbe();
    auto process = std::make_unique<TPlaylistExtractProcess>(Link, FCore.GetEnginePath(), Settings());
    try {
        process->Start();
        // The condition doubles as the progress update, so the count shown grows with each poll.
        // The result is false when the abort flag ended the wait.
        const bool done = WaitWhile(
            [&] {
                view->SetProgressText(QStringLiteral("Found ") + QString::number(process->IdCount())
                                      + QStringLiteral(" videos"));
                return process->IsRunning();
            },
            VideoAdderShared::PlaylistPollMs, &FCore.AbortCurrentProgress);
        if (done) {
            // This has to come before the engine's errors are counted, because AddVideoIds sets
            // the counter back to zero.
            AddVideoIds(process->Ids(), failures, process->Titles());
            // The engine's own errors about the listing (a private playlist, a bad link),
            // with the plain-words reason where the program knows one.
            QStringList problems = process->ErrorLines();
            // The general message counts only when the listing gave neither error lines nor ids,
            // so a listing that found videos is not reported as failed because of it.
            if (problems.isEmpty() && process->Ids().isEmpty() && !process->ErrorMsg().isEmpty())
                problems.append(process->ErrorMsg());
            for (const QString &problem : std::as_const(problems)) {
                const QString why = ExplainEngineError(problem);
                FCore.AddToLog((why.isEmpty() ? problem : why + QStringLiteral(" (") + problem + QLatin1Char(')'))
                                   + QLatin1Char(' ') + Link,
                               ltError);
                ++failures;
            }
        } else {
            process->Stop();
            const QStringList found = process->Ids();
            if (!found.isEmpty() && view->Confirm(QStringLiteral("Program found some links. Would you like to add them?"), QStringLiteral("Add Links"))) {
                // The flag is still set from the abort that led here, and AddVideoIds would return
                // without adding anything.
                FCore.AbortCurrentProgress = false;
                AddVideoIds(found, failures, process->Titles());
            }
        }
        if (failures > 0)
            view->ShowLogWindow();
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.AddPlaylistOrUser"), e);
    }
    // The engine is released only once its end has been handled.
    WaitWhile([&process] { return process->IsRunning(); }, VideoAdderShared::PlaylistPollMs);
    process.reset();
    view->ShowProgressWindow(false);
    return failures;
}

void TVideoAdder::AddVideoIds(const QStringList &Ids, int &Failures, const QStringList &Titles)
{
    Failures = 0;
    const QString host = Settings().Services.WatchHost;
    QStringList links;
    for (const QString &id : Ids)
        // An entry's own address is added as given; a bare id becomes a watch page.
        links.append(IsValidLink(id) ? id : WatchPageLink(host, id));
    // Lets a waiting click on abort set the flag before the extraction starts.
    ProcessPendingEvents();
    if (FCore.AbortCurrentProgress)
        return;
    try {
        ExtractVideoInfos(links, [&](int Index, const QString &ErrorMsg) {
            if (FCore.AbortCurrentProgress)
                return;
            ++Failures;
            // Links are built in the order of Ids, so one index serves links and titles alike; a
            // missing or blank title leaves just the link in the log.
            const QString link = links.value(Index);
            const QString title = Index >= 0 && Index < Titles.size() ? Titles.at(Index).trimmed() : QString();
            FCore.AddToLog(ErrorMsg + QLatin1Char(' ')
                               + (title.isEmpty() ? link : title + QStringLiteral(" (") + link + QLatin1Char(')')),
                           ltError);
        });
    } catch (const std::exception &e) {
        LogException(QStringLiteral("TVideoAdder.AddVideoIds"), e);
    }
}
