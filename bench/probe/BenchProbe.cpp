#include "BenchProbe.h"

#include "gui/window/MainForm.h"
#include "core/app/AppCore.h"
#include "core/project/ProjectController.h"
#include "core/util/Task.h"
#include "gui/rows/VideoListModel.h"
#include "gui/rows/VideoListView.h"
#include "core/project/ListStore.h"
#include "core/rows/VideoItem.h"

#include <QApplication>
#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QFileInfo>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

void Print(const char *key, double value)
{
    std::fprintf(stderr, "MVD_BENCH %s=%.3f\n", key, value);
    std::fflush(stderr);
}

double MsSinceLaunch()
{
    const qint64 t0 = qEnvironmentVariable("MVD_BENCH_T0").toLongLong();
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    return t0 > 0 ? (now - t0) / 1e6 : -1;
}

// CPU time of the whole program (all threads): on a shared machine the wall time of an
// import says more about the other programs than about this one.
double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

qint64 StatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key(field);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

void TBenchProbe::AttachIfRequested(TMainForm &main)
{
    if (qEnvironmentVariableIsEmpty("MVD_BENCH_PROBE"))
        return;
    // An import run starts without the list of the run before; a restore run brings it back.
    if (qEnvironmentVariableIsEmpty("MVD_BENCH_RESTORE"))
        QFile::remove(main.SessionFile());
    auto *probe = new TBenchProbe(main);
    main.installEventFilter(probe);
}

TBenchProbe::TBenchProbe(TMainForm &main) : QObject(&main), FMain(main)
{
    // A 10 ms heartbeat: the longest gap between two beats is the longest time the event
    // loop was held up.
    FHeartbeat = new QTimer(this);
    FHeartbeat->setTimerType(Qt::PreciseTimer);
    FHeartbeat->setInterval(10);
    connect(FHeartbeat, &QTimer::timeout, this, &TBenchProbe::Beat);
}

void TBenchProbe::Beat()
{
    const double gap = FSinceBeat.nsecsElapsed() / 1e6;
    FSinceBeat.start();
    FLongestGapMs = std::max(FLongestGapMs, gap);
}

void TBenchProbe::ResetStall()
{
    FLongestGapMs = 0;
    FSinceBeat.start();
    FHeartbeat->start();
}

bool TBenchProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &FMain && event->type() == QEvent::Paint && !FShown) {
        FShown = true;
        // Measured once the first paint has been handed to the screen.
        QTimer::singleShot(0, this, &TBenchProbe::Shown);
    }
    return false;
}

void TBenchProbe::Shown()
{
    Print("shown_ms", MsSinceLaunch());
    if (!qEnvironmentVariableIsEmpty("MVD_BENCH_RESTORE")) {
        ResetStall();
        QTimer::singleShot(0, this, &TBenchProbe::Restored);
        return;
    }
    if (qEnvironmentVariableIsEmpty("MVD_BENCH_IMPORT")) {
        // Leaves the event loop without closing the window, whose questions on quitting are
        // no part of the measurement.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return;
    }
    QTimer::singleShot(0, this, &TBenchProbe::Import);
}

void TBenchProbe::Import()
{
    ResetStall();
    FImportCpuMs = ProcessCpuMs();
    FImportTimer.start();
    // The import runs as the window's commands run it: a job the window owns (it is ended
    // with the window), whose end is followed by the rows' last blocks.
    auto *job = new TResultJob<QString>(&FMain);
    connect(job, &TJob::Finished, job, &QObject::deleteLater);
    connect(job, &TJob::Finished, this, [this] { QTimer::singleShot(0, this, &TBenchProbe::WaitForRows); });
    job->Start(FMain.Project().ImportProject(qEnvironmentVariable("MVD_BENCH_IMPORT")));
}

void TBenchProbe::WaitForRows()
{
    // Rows enter the list in blocks, with the event loop running between them.
    if (FMain.RowModel().PendingInserts() > 0) {
        QTimer::singleShot(1, this, &TBenchProbe::WaitForRows);
        return;
    }
    FMain.repaint();
    Print("import_ms", FImportTimer.nsecsElapsed() / 1e6);
    Print("import_cpu_ms", ProcessCpuMs() - FImportCpuMs);
    Print("rows", FMain.RowModel().rowCount());
    Print("rss_kb", StatusKb("VmRSS:"));
    Print("peak_kb", StatusKb("VmHWM:"));
    Beat();
    FImportStallMs = FLongestGapMs;
    Print("import_stall_ms", FImportStallMs);
    QTimer::singleShot(0, this, &TBenchProbe::Progress);
}

void TBenchProbe::Progress()
{
    // Running downloads report progress as it comes; here 1,000 rows report every 20 ms.
    const int rows = std::min(1000, FMain.RowModel().rowCount());
    auto *ticker = new QTimer(this);
    ticker->setInterval(20);
    auto step = std::make_shared<int>(0);
    ResetStall();
    connect(ticker, &QTimer::timeout, this, [this, ticker, step, rows] {
        ++*step;
        for (int row = 0; row < rows; ++row) {
            TVideoItem *item = FMain.RowModel().ItemAt(row);
            if (!item || !item->View())
                continue;
            const int permille = (*step * 7 + row) % 1000;
            item->View()->UpdateProgress(permille, 1000);
            item->View()->UpdateStateDetail(QStringLiteral("Downloading 1/1 - %1% - 512 KiB/s").arg(permille / 10),
                                            QStringLiteral("[download] %1% of 1.00MiB").arg(permille / 10.0));
        }
        if (*step < 100)
            return;
        ticker->stop();
        ticker->deleteLater();
        Beat();
        Print("progress_rows", rows);
        Print("progress_stall_ms", FLongestGapMs);
        Print("longest_stall_ms", std::max(FImportStallMs, FLongestGapMs));
        FHeartbeat->stop();
        QTimer::singleShot(0, this, &TBenchProbe::Scroll);
    });
    ticker->start();
}

void TBenchProbe::Scroll()
{
    std::vector<double> steps;
    TVideoListView *list = FMain.VideoList;
    QWidget *viewport = list->viewport();
    const QPointF pos(viewport->width() / 2.0, viewport->height() / 2.0);
    const int count = qEnvironmentVariableIntValue("MVD_BENCH_SCROLL_STEPS") > 0
                          ? qEnvironmentVariableIntValue("MVD_BENCH_SCROLL_STEPS")
                          : 300;
    for (int i = 0; i < count; ++i) {
        // Down for the first half, back up for the second.
        const int delta = i < count / 2 ? -120 : 120;
        QElapsedTimer step;
        step.start();
        QWheelEvent wheel(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        viewport->repaint();
        steps.push_back(step.nsecsElapsed() / 1e6);
    }
    Print("scroll_max_position", list->verticalScrollBar()->maximum());
    if (!steps.empty()) {
        std::vector<double> sorted = steps;
        std::sort(sorted.begin(), sorted.end());
        Print("scroll_steps", sorted.size());
        Print("scroll_median_ms", sorted[sorted.size() / 2]);
        Print("scroll_p95_ms", sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)]);
        Print("scroll_max_ms", sorted.back());
    }
    Print("peak_kb_after_scroll", StatusKb("VmHWM:"));
    QTimer::singleShot(0, this, &TBenchProbe::AfterScroll);
}

void TBenchProbe::AfterScroll()
{
    if (!qEnvironmentVariableIsEmpty("MVD_BENCH_RESTORE")) {
        QTimer::singleShot(0, this, &TBenchProbe::Clear);
        return;
    }
    ResetStall();
    QTimer::singleShot(0, this, &TBenchProbe::WaitKept);
}

void TBenchProbe::WaitKept()
{
    TListStore *kept = FMain.KeptList();
    if (kept && !kept->IsWritten()) {
        QTimer::singleShot(5, this, &TBenchProbe::WaitKept);
        return;
    }
    Beat();
    Print("kept_ms", FImportTimer.nsecsElapsed() / 1e6);
    Print("kept_stall_ms", FLongestGapMs);
    Print("kept_file_kb", kept ? QFileInfo(kept->FilePath()).size() / 1024.0 : -1);
    QTimer::singleShot(0, this, &TBenchProbe::Export);
}

void TBenchProbe::AnswerBoxes()
{
    // The window's boxes are modal; a timer running inside their loop answers them.
    auto *answer = new QTimer(this);
    answer->setInterval(20);
    connect(answer, &QTimer::timeout, this, [answer] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                QAbstractButton *button = box->button(QMessageBox::Yes);
                if (!button)
                    button = box->button(QMessageBox::Ok);
                if (button) {
                    button->click();
                    answer->stop();
                    answer->deleteLater();
                }
            }
    });
    answer->start();
}

void TBenchProbe::Export()
{
    const QString file = qEnvironmentVariable("MVD_BENCH_EXPORT");
    if (file.isEmpty()) {
        QTimer::singleShot(0, this, &TBenchProbe::Quit);
        return;
    }
    ResetStall();
    FStep.start();
    AnswerBoxes();
    auto *job = new TResultJob<QString>(&FMain);
    connect(job, &TJob::Finished, job, &QObject::deleteLater);
    connect(job, &TJob::Finished, this, [this, job] {
        Beat();
        Print("export_ms", FStep.nsecsElapsed() / 1e6);
        Print("export_stall_ms", FLongestGapMs);
        Print("export_ok", job->Result().isEmpty() ? 1 : 0);
        Print("export_rss_kb", StatusKb("VmRSS:"));
        Print("export_peak_kb", StatusKb("VmHWM:"));
        QTimer::singleShot(0, this, &TBenchProbe::Quit);
    });
    job->Start(FMain.Project().ExportProject(qEnvironmentVariable("MVD_BENCH_EXPORT")));
}

void TBenchProbe::Quit()
{
    // Every row changed in the last moment: the save on quitting has all of them to write.
    for (const TVideoItemPtr &item : FMain.Core().Rows)
        item->NotifyChanged();
    ResetStall();
    FStep.start();
    FMain.ShutDown();
    Beat();
    Print("quit_ms", FStep.nsecsElapsed() / 1e6);
    Print("quit_stall_ms", FLongestGapMs);
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void TBenchProbe::Restored()
{
    // The rows come back in a job of the window, which holds the core busy until all are in.
    if (FMain.Core().BusyCount() > 0 || FMain.RowModel().PendingInserts() > 0 || FMain.Core().Rows.IsEmpty()) {
        QTimer::singleShot(5, this, &TBenchProbe::Restored);
        return;
    }
    FMain.repaint();
    Beat();
    Print("restore_ms", MsSinceLaunch());
    Print("rows", FMain.RowModel().rowCount());
    Print("rss_kb", StatusKb("VmRSS:"));
    Print("peak_kb", StatusKb("VmHWM:"));
    Print("restore_stall_ms", FLongestGapMs);
    QTimer::singleShot(0, this, &TBenchProbe::Scroll);
}

void TBenchProbe::Clear()
{
    ResetStall();
    FStep.start();
    AnswerBoxes();
    FMain.ClearListClick();
    Beat();
    Print("clear_ms", FStep.nsecsElapsed() / 1e6);
    // The stall up to here (the question and the removal itself), apart from what follows.
    Print("clear_call_stall_ms", FLongestGapMs);
    FLongestGapMs = 0;
    // The event loop runs a while: the rows that left the list go in slices meanwhile, and
    // their stalls count too.
    QTimer::singleShot(2000, this, [this] {
        Beat();
        Print("clear_after_stall_ms", FLongestGapMs);
        Print("rows_after_clear", FMain.RowModel().rowCount());
        Print("rss_after_clear_kb", StatusKb("VmRSS:"));
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
}
