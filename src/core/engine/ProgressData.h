#pragma once
#include <QString>
#include <QtGlobal>

// Progress of the running step as read from its latest console line.
class TProgressData
{
public:
    // Engine: tenths of a percent (0..1000). FFmpeg: whole seconds written so far, or -1
    // after a line that carries no position.
    int Progress = 0;
    // Scale of Progress: 1000, or the video's duration in seconds for FFmpeg steps.
    int Total = 1000;
    QString Speed;
    QString ETA;
    // Status text made from the latest progress line.
    QString ConsoleOutput;
    // The engine's current download speed in bytes per second; Reset keeps it.
    qint64 SpeedInBytes = 0;

    void Reset()
    {
        Progress = 0;
        Total = 1000;
        Speed.clear();
        ETA.clear();
        ConsoleOutput.clear();
    }
};
