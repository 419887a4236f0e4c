#pragma once
#include "core/video/WebVttReader.h"

#include <QList>
#include <QString>
#include <QStringList>

// One SubRip cue: times in milliseconds and the text lines (only <b>, <i>, <u> markup).
struct TSrtCue
{
    qint64 StartMs = 0;
    qint64 EndMs = 0;
    QStringList Lines;
};

// Turns a WebVTT subtitle into SubRip for MP4 muxing: numbered cues from 1, a blank line
// between cues, "HH:MM:SS,mmm" times, no settings, no identifiers. Cue text keeps bold,
// italics and underline; class, voice and language spans, ruby markup and word timings
// go, character references are decoded. Automatic captions (cues that repeat the line
// shown before them and carry word timings) come out as each spoken line once.
class TVttToStr
{
public:
    TVttToStr(const QString &SrcPath, const QString &DestPath);

    // Throws std::runtime_error when the source cannot be read, is not WebVTT, has no
    // cue to show, or the destination cannot be written; nothing is written then.
    // Problem() says why in a few plain words.
    void Convert();

    const QString &Problem() const { return FProblem; }
    // Cues of the source that were left out, and why.
    const QStringList &Notes() const { return FNotes; }
    int CueCount() const { return FCueCount; }

    // The text of one cue as SubRip lines; blank lines are left out. HasTimestamps tells
    // whether the cue carried word timings.
    static QStringList SrtLines(const QString &CueText, bool *HasTimestamps = nullptr);
    static QList<TSrtCue> SrtCues(const QList<TWebVttCue> &Cues, QStringList *Notes = nullptr);
    static QString SrtText(const QList<TSrtCue> &Cues);
    static QString SrtTime(qint64 Ms);

    // Largest source read; a subtitle is text and never near this.
    static constexpr qint64 MaxSourceBytes = 64 * 1024 * 1024;

private:
    QString FSrcPath;
    QString FDestPath;
    QString FProblem;
    QStringList FNotes;
    int FCueCount = 0;
};
