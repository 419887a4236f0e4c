#pragma once
#include <QElapsedTimer>
#include <QObject>

class QTimer;
class TMainForm;

// Timing hooks for the benchmark scripts, inert unless MVD_BENCH_PROBE is set.
//
// With MVD_BENCH_PROBE=1 the window prints to standard error, as "MVD_BENCH key=value" lines:
//   shown_ms     milliseconds from MVD_BENCH_T0 (the launcher's clock, nanoseconds since the
//                epoch) until the main window has painted for the first time;
// and with MVD_BENCH_IMPORT=<project file> it then imports that project and prints
//   import_ms    milliseconds from the start of the import until every row is in the list
//                and the window has painted;
//   import_cpu_ms      CPU time of the program (all threads) over the same span;
//   rows         the number of rows;
//   rss_kb / peak_kb   resident memory now and at its peak;
//   import_stall_ms    the longest gap between two ticks of a 10 ms timer during the import;
//   progress_stall_ms  the same while 1,000 rows (or all, when fewer) report progress
//                every 20 ms for two seconds, as running downloads do;
//   longest_stall_ms   the larger of the two;
//   scroll_steps, scroll_median_ms, scroll_p95_ms, scroll_max_ms   wheel steps over the list,
//                each with its repaint;
//   kept_ms / kept_stall_ms    until the kept list has written every row (counted from the
//                start of the import) and the longest stall meanwhile;
// with MVD_BENCH_EXPORT=<file> it exports the list there (a project file) and prints
//   export_ms / export_stall_ms, export_rss_kb;
// then every row changes at once and the window ends as on quitting (the save of the last
// moment), printing quit_ms / quit_stall_ms; then ends the program.
//
// With MVD_BENCH_RESTORE=1 it imports nothing: the list kept by the run before comes back at
// the start, and it prints
//   restore_ms   from the launcher's clock until every row is back and painted;
//   rows, rss_kb, peak_kb, restore_stall_ms;
// then Clear List (answered yes): clear_ms / clear_stall_ms and rss_after_clear_kb.
// Without MVD_BENCH_IMPORT or MVD_BENCH_RESTORE it ends once shown.
class TBenchProbe : public QObject
{
public:
    // Installs a probe on the window when the environment asks for one.
    static void AttachIfRequested(TMainForm &main);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TBenchProbe(TMainForm &main);
    void Shown();
    void Import();
    void WaitForRows();
    void Progress();
    void Scroll();
    void AfterScroll();
    void WaitKept();
    void Export();
    void Quit();
    void Restored();
    void Clear();
    // Answers the next message box the window shows (Yes, else OK).
    void AnswerBoxes();
    void Beat();
    void ResetStall();

    TMainForm &FMain;
    bool FShown = false;
    QTimer *FHeartbeat = nullptr;
    QElapsedTimer FSinceBeat;
    double FLongestGapMs = 0;
    QElapsedTimer FImportTimer;
    double FImportCpuMs = 0;
    double FImportStallMs = 0;
    QElapsedTimer FStep;
};
