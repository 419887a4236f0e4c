#pragma once
// A stand-in for the download engine that records how it was called and answers from a
// table the test writes. It is a small POSIX shell program, run as a real child process, so
// the runner, the argument list and the exit codes are exercised for real.
//
//   mvdtest::FakeEngine engine;                       // writes the program, sets its folder
//   engine.SetRuns("https://v/1", {{.Out = json + "\n"}});
//   engine.SetRuns("https://v/2", {{.Err = "ERROR: gone\n", .Exit = 1}});
//   engine.SetIds(entries);                          // answer of a playlist listing (--flat-playlist)
//   core.YTDlpPath = engine.Path();
//   ... run the code under test ...
//   engine.SetVersion("2025.11.12");                  // answer of "--version" (not a recorded call)
//   engine.Calls();                                   // argv of every call, in order
//
// The links are the lines of the batch file ("-a FILE") followed by the arguments after
// "--"; a call with several links plays each link's run
// in turn and fails when one of them failed, as the engine does with a list. A link
// without runs fails like an unknown site ("ERROR: Unsupported URL: <link>" on stderr,
// exit 1). With several runs for one link the n-th use gets the n-th run and the last one
// repeats. A run may sleep after writing its output (SleepMs), so a test can stop it
// half-way.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace mvdtest {

struct FakeRun
{
    QByteArray Out;     // written to standard output
    QByteArray Err;     // written to standard error (before Out)
    int Exit = 0;
    int SleepMs = 0;    // pause after the output, before exiting
    int DelayMs = 0;    // pause before any output (a slow site)
};

class FakeEngine
{
public:
    FakeEngine();
    ~FakeEngine();

    QString Path() const;
    void SetRuns(const QString &link, const QList<FakeRun> &runs);
    // Output of a playlist listing (one JSON document per entry on standard output, err
    // on standard error); it may sleep afterwards (to be stopped by the test).
    void SetIds(const QByteArray &out, int sleepMs = 0, int exitCode = 0, const QByteArray &err = QByteArray());
    // The host of the watch pages the program makes of a listing's bare ids; a call with
    // "--playlist-items" plays the runs of the listing's entries at those places.
    void SetWatchHost(const QString &host);
    // What "--version" answers (not recorded as a call); empty: it fails, as by default.
    void SetVersion(const QByteArray &version);
    // The arguments of every call so far, in call order.
    QList<QStringList> Calls() const;
    // The links of every call as the engine read them (batch file, then after "--").
    QList<QStringList> Links() const;
    // The permission bits of a call's batch file as "ls -l" shows them ("-rw-------");
    // empty when the call had none.
    QString BatchFileMode(int call) const;
    // Process id of every call so far, in call order (each call leads its process group).
    QList<qint64> Pids() const;
    // Forgets calls, runs and ids.
    void Reset();

private:
    void WriteScript() const;
    void WriteTable() const;

    QTemporaryDir FDir;
    QList<QPair<QString, QList<FakeRun>>> FRuns;
    FakeRun FIds;
    QString FWatchHost = QStringLiteral("www.youtube.com");
};

} // namespace mvdtest
