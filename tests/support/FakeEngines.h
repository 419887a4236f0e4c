#pragma once
// Tiny stand-ins for the download engine and FFmpeg, written as shell scripts into a
// folder of the test's own. They take the same arguments as the real programs, record
// each call, print a few progress lines and write the files the real ones would.
//
// Behaviour is steered through environment variables read at each call:
//   MVD_FAKE_FAIL_FORMAT=<code>   the engine fails (exit 1) for that format code
//   MVD_FAKE_HANG_FORMAT=<code>   the engine leaves "<out>.part" and waits 30 s
//   MVD_FAKE_NO_SUBTITLE=1        the engine writes no subtitle even when asked
//   MVD_FAKE_SUBTITLE_TEXT=<text> the engine writes this as the subtitle
//   MVD_FAKE_FFMPEG_FAIL=1        FFmpeg fails
//   MVD_FAKE_FFMPEG_FAIL=subtitle FFmpeg fails when one of its inputs is a subtitle
//   MVD_FAKE_FAIL_OUTPUT=<file>   the failing engine or FFmpeg writes this file's bytes
//                                 (a real program's output) instead of its own error line
// FFmpeg fails on its own when an input file is missing, like the real one.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace mvdtest {

class FakeEngines
{
public:
    FakeEngines();

    bool IsReady() const { return FDir.isValid(); }
    QString EnginePath() const { return FDir.filePath(QStringLiteral("fake-ytdlp")); }
    QString FFmpegPath() const { return FDir.filePath(QStringLiteral("fake-ffmpeg")); }

    // The argument lists of every call so far, in call order; each list starts with
    // "engine" or "ffmpeg".
    QList<QStringList> Calls() const;
    void ClearCalls() const;
    // Process id of the last engine or FFmpeg call (0 when none).
    qint64 LastPid() const;

    // Clears every MVD_FAKE_* variable.
    static void ResetBehaviour();

private:
    QTemporaryDir FDir;
};

// True while a process with this id exists (and is not a zombie).
bool ProcessAlive(qint64 pid);
// True while any process of this process group exists.
bool ProcessGroupAlive(qint64 pgid);

} // namespace mvdtest
