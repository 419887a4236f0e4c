// Helper of the benchmark scripts: the window with a pasted playlist.
//
//   mvd_bench_playlist APP_FOLDER FEED_LINK SECONDS
//       Starts the window from APP_FOLDER (in the user folders the caller set up), pastes
//       FEED_LINK as a playlist, takes every entry in the picker and prints, on standard
//       error, "MVD_BENCH key=value" lines:
//         listing_ms   paste until the picker comes (the listing has ended)
//         rows         rows in the list
//         rows_ms      picker accepted until every row is in the list and painted
//         loop_p95_ms, loop_max_ms, loop_samples
//                      lateness of a 10 ms timer while details arrive (at most SECONDS)
//         learned, details_ms
//                      rows whose details came in that time, and how long they took
#include "gui/window/AppWindows.h"
#include "gui/window/MainForm.h"
#include "gui/dialogs/PlaylistPicker.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"
#include "gui/rows/VideoListModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void Print(const char *key, double value)
{
    std::fprintf(stderr, "MVD_BENCH %s=%.3f\n", key, value);
}

int Learned(const TAppCore &core)
{
    int n = 0;
    for (const TVideoInfoPtr &video : core.Rows.Videos())
        n += video && !video->DetailsPending ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: mvd_bench_playlist APP_FOLDER FEED_LINK SECONDS\n");
        return 2;
    }
    const QString feed = QString::fromLocal8Bit(argv[2]);
    const int seconds = std::max(1, QByteArray(argv[3]).toInt());
    TAppWindows windows(QString::fromLocal8Bit(argv[1]));
    TMainForm &main = *windows.Main;
    if (!main.IsInitialized())
        return 1;
    TAppCore &core = main.Core();
    TSettings &s = core.SettingsManager->Settings();
    s.CheckUpdateAtStart = false;
    s.CheckBackendAtStart = false;
    s.UseOnlineCache = false;
    s.RestoreSession = true;
    core.SettingsManager->Save();
    main.show();

    QElapsedTimer clock;
    qint64 pickerAt = -1;
    qint64 acceptedAt = -1;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *picker = qobject_cast<TPlaylistPicker *>(QApplication::activeModalWidget());
        if (!picker)
            return;
        poll.stop();
        pickerAt = clock.elapsed();
        acceptedAt = clock.elapsed();
        picker->accept();
    });
    QApplication::clipboard()->setText(feed);
    QAction *paste = main.findChild<QAction *>(QStringLiteral("PastePlaylistAction"));
    if (!paste)
        return 1;
    poll.start();
    clock.start();
    QTimer::singleShot(0, paste, &QAction::trigger);
    // Until the picker was answered and every row of the listing is in the list.
    TVideoListModel &model = main.RowModel();
    while (acceptedAt < 0 || model.rowCount() < core.Rows.Count() || core.Rows.IsEmpty()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (clock.elapsed() > 600000)
            return 1;
    }
    main.repaint();
    const qint64 rowsAt = clock.elapsed();
    Print("listing_ms", double(pickerAt));
    Print("rows", double(model.rowCount()));
    Print("rows_ms", double(rowsAt - acceptedAt));

    // The event loop while details arrive: how late a 10 ms timer fires.
    std::vector<double> late;
    QElapsedTimer tick;
    tick.start();
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        late.push_back(std::max<double>(0, double(tick.nsecsElapsed()) / 1e6 - 10));
        tick.restart();
    });
    beat.start();
    const qint64 detailsFrom = clock.elapsed();
    qint64 detailsAt = -1;
    while (clock.elapsed() - detailsFrom < seconds * 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (Learned(core) == core.Rows.Count()) {
            detailsAt = clock.elapsed();
            break;
        }
    }
    beat.stop();
    std::sort(late.begin(), late.end());
    const auto at = [&](double q) { return late.empty() ? 0.0 : late[std::min(late.size() - 1, size_t(q * late.size()))]; };
    Print("loop_p95_ms", at(0.95));
    Print("loop_max_ms", late.empty() ? 0.0 : late.back());
    Print("loop_samples", double(late.size()));
    Print("learned", double(Learned(core)));
    Print("details_ms", double((detailsAt < 0 ? clock.elapsed() : detailsAt) - detailsFrom));
    // Leaves without the quit question or the session of a thousand rows.
    core.SettingsManager->Settings().RestoreSession = false;
    std::fflush(stderr);
    std::_Exit(0);
}
