// The download process's subtitle: cut to the part of the video, converted where the
// result needs it, and left out (with the reason) where it cannot be used.
#include "core/download/DownloadProcess.h"
#include "core/download/EncodingCommandline.h"
#include "core/engine/EngineOptions.h"
#include "core/download/CommandLineGenerator.h"
#include "core/video/JsonParser.h"
#include "core/log/FileLogger.h"
#include "core/util/Methods.h"
#include "core/util/OutputFile.h"
#include "core/video/WebVttCut.h"
#include "core/video/VttToStr.h"
#include "core/video/WebVttReader.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <exception>
#include <utility>

// Returns false only when the subtitle of this Item failed; a problem with another subtitle is
// logged and reported here and does not change the result. ErrorMsg and Reason are written only in
// the false case. The files are cut in place, so whoever reads them later sees the shortened
// track.
bool TDownloadProcess::CutSubtitles(const TCommandLineItem &Item, QString &ErrorMsg, QString &Reason)
{
    const TTimeRange &range = FCommandLine->SubtitleRange();
    if (range.IsWhole())
        return true;
    // The cutter takes milliseconds. A negative start counts as zero and a negative end stays -1,
    // meaning no end: a range of 90 to 150 becomes 90000 and 150000, while 90 with an end of -1
    // becomes 90000 and -1.
    const qint64 startMs = std::max<qint64>(range.Start, 0) * 1000;
    const qint64 endMs = range.End < 0 ? -1 : range.End * 1000;
    bool chosenCut = true;
    for (const QString &path : FCommandLine->SubtitlesToCut()) {
        // The files of the run that fetched the chosen subtitle; one the video lacks is
        // no file to cut.
        if (!QFileInfo::exists(path))
            continue;
        const QString problem = WebVttCut::CutFile(path, startMs, endMs);
        if (problem.isEmpty())
            continue;
        // A track out of step with the picture is worse than none, here and beside it.
        QFile::remove(path);
        if (path == Item.TempSubtitleFilePath) {
            ErrorMsg = tr("Subtitle \"%1\" cannot be cut to the range: %2.").arg(path, problem);
            Reason = tr("the subtitle could not be cut to the range");
            chosenCut = false;
            // The loop goes on after the chosen subtitle fails, so that the files beside it are
            // still cut or removed and none keeps the timing of the whole video.
            continue;
        }
        const QString msg = tr("Subtitle \"%1\" cannot be cut to the range (%2); it is left out.").arg(path, problem);
        Log(msg, QStringLiteral("Error"));
        Report(msg, ltWarning);
    }
    return chosenCut;
}

// Makes the downloaded subtitle ready for the step that joins it. Cutting comes first because the
// MP4 and WebM branches read the temporary file and write their result from it; the other way
// round, the result would keep uncut times. A false return comes with both ErrorMsg and Reason
// set, the first a full message and the second a short phrase.
bool TDownloadProcess::HandleSubtitle(const TCommandLineItem &Item, QString &ErrorMsg, QString &Reason)
{
    if (Item.TempSubtitleFilePath.isEmpty())
        return true;
    if (!CutSubtitles(Item, ErrorMsg, Reason))
        return false;
    // Other containers need no second file. They return before the check for existence, so a
    // missing subtitle is not an error for them here.
    if (Item.TempOutputFormat != tofMp4 && Item.TempOutputFormat != tofWebm)
        return true;
    if (!QFileInfo::exists(Item.TempSubtitleFilePath)) {
        ErrorMsg = tr("No subtitle was downloaded: \"%1\" is missing.").arg(Item.TempSubtitleFilePath);
        Reason = tr("no subtitle was downloaded");
        return false;
    }
    if (Item.TempOutputFormat == tofMp4) {
        TVttToStr converter(Item.TempSubtitleFilePath, Item.SubtitleFilePath);
        try {
            converter.Convert();
        } catch (const std::exception &e) {
            LogException(QStringLiteral("TDownloadProcess.OnProcessTerminate"), e);
            ErrorMsg = tr("Subtitle conversion failed: ") + QString::fromUtf8(e.what());
            // The converter's own problem text is preferred as the reason, and the general phrase
            // stands in when it has none.
            Reason = converter.Problem().isEmpty() ? tr("the subtitle could not be converted")
                                                   : converter.Problem();
            // A conversion that threw may have left part of its output; removing it keeps a later
            // step from picking up a broken subtitle.
            QFile::remove(Item.SubtitleFilePath);
            return false;
        }
        const QStringList &notes = converter.Notes();
        for (const QString &note : notes)
            Log(QStringLiteral("Subtitle \"%1\": %2").arg(Item.TempSubtitleFilePath, note), QStringLiteral("Info"));
        // Every note goes to the log, but the user gets a single warning with the count and the
        // first note, so a track with many dropped cues does not flood the report.
        if (!notes.isEmpty())
            Report(tr("%1 cue(s) of the subtitle were left out, for example: %2")
                       .arg(notes.size())
                       .arg(notes.first()),
                   ltWarning);
        return true;
    }

    // WebM keeps the WebVTT track as the engine wrote it; one without a cue to show
    // would only make the mux fail.
    QFile vtt(Item.TempSubtitleFilePath);
    if (!vtt.open(QIODevice::ReadOnly)) {
        ErrorMsg = tr("Subtitle copy failed: \"%1\": %2").arg(Item.TempSubtitleFilePath, vtt.errorString());
        Reason = tr("the subtitle file cannot be read");
        return false;
    }
    // The size is tested before readAll, which would otherwise load the whole file into memory.
    if (vtt.size() > TVttToStr::MaxSourceBytes) {
        Reason = tr("the subtitle file is too large");
        ErrorMsg = tr("Subtitle \"%1\" cannot be used: %2.").arg(Item.TempSubtitleFilePath, Reason);
        return false;
    }
    const TWebVttTrack track = TWebVttReader::Read(vtt.readAll());
    vtt.close();
    if (!track.IsWebVtt || TVttToStr::SrtCues(track.Cues).isEmpty()) {
        Reason = track.IsWebVtt ? tr("the subtitle has no cues") : tr("the subtitle is not WebVTT");
        ErrorMsg = tr("Subtitle \"%1\" cannot be used: %2.").arg(Item.TempSubtitleFilePath, Reason);
        return false;
    }
    // QFile::copy does not overwrite, so a file already at the target is kept and counts as
    // success; without the first test it would turn into a copy error.
    if (!QFileInfo::exists(Item.SubtitleFilePath) && !vtt.copy(Item.SubtitleFilePath)) {
        ErrorMsg = tr("Subtitle copy failed: \"%1\": %2").arg(Item.TempSubtitleFilePath, vtt.errorString());
        Reason = tr("the subtitle could not be copied");
        return false;
    }
    return true;
}

// Runs a failed FFmpeg step again after taking out the subtitle it used. True means the new run
// was started and the failure is dealt with; false leaves everything as it was, which is the case
// after a stop by the user, for a step of another backend, or when no earlier item's subtitle is
// among the arguments.
bool TDownloadProcess::RetryWithoutSubtitle()
{
    if (!HasCurrentItem() || FStoppedByUser)
        return false;
    const int index = FCommandLine->CommandLineItemIndex();
    // This is a copy, so after DropSubtitle changes the command line its Args still show which
    // subtitle path the failed run was given, and the message below relies on that.
    const TCommandLineItem step = CurrentItem();
    if (step.Backend != bkffmpeg)
        return false;
    for (int i = 0; i < index; ++i) {
        const TCommandLineItem sub = FCommandLine->Item(i);
        if (sub.TempSubtitleFilePath.isEmpty())
            continue;
        // The step may name either the converted file or the downloaded one. An empty converted
        // path is ruled out first, since it would match an empty argument.
        const bool uses = (!sub.SubtitleFilePath.isEmpty() && step.Args.contains(sub.SubtitleFilePath))
                          || step.Args.contains(sub.TempSubtitleFilePath);
        if (!uses)
            continue;
        FCommandLine->DropSubtitle(sub.SubtitleFilePath, sub.TempSubtitleFilePath, index);
        FSubtitleDropped = true;
        FSubtitleReason = tr("FFmpeg could not use it");
        const QString msg = tr("FFmpeg could not join the subtitle \"%1\"; joining the streams again "
                                           "without it.")
                                .arg(step.Args.contains(sub.SubtitleFilePath) ? sub.SubtitleFilePath
                                                                               : sub.TempSubtitleFilePath);
        Log(msg, QStringLiteral("Info"));
        Report(msg, ltWarning);
        // The failure and the progress belong to the attempt just ended; they are reset before the
        // new run so that it starts with neither.
        FFailure.Clear();
        FPreviousProgress = -1;
        if (DownloadState)
            DownloadState(step.InfoStr);
        // The item is read afresh to get the arguments without the subtitle. It is run directly
        // and not through RunOrQueue, because the index stays the same and the step should not
        // wait for a place again.
        RunCommandLineItem(FCommandLine->Item(index));
        return true;
    }
    return false;
}
