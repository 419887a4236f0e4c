#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// A part of a video in whole seconds; -1 at an end means "from the start" / "to the end".
struct TTimeRange
{
    qint64 Start = -1;
    qint64 End = -1;

    bool IsWhole() const { return Start < 0 && End < 0; }
    bool operator==(const TTimeRange &) const = default;
};

// One audio stream of a video as the engine's document lists it.
struct TAudioTrack
{
    QString Code;     // the engine's format_id
    QString Language; // as the site gives it ("en", "de-DE"); empty when not said
    QString Note;     // the engine's format_note ("original (default)", "German dubbed")
    QString Ext;      // container extension ("m4a", "webm")
    double Bitrate = 0;
    bool Original = false;

    bool operator==(const TAudioTrack &) const = default;
};

using TAudioTrackList = QList<TAudioTrack>;

// The per-video choices beside format, subtitle and conversion.
struct TMediaChoices
{
    TTimeRange Range;
    QString AudioLanguage; // empty: the default choice (original, preferred, best)
    // Subtitle languages embedded besides the row's chosen subtitle (codes as the video
    // lists them), for containers that hold several.
    QStringList MoreSubtitles;

    bool operator==(const TMediaChoices &) const = default;
};
