#pragma once
#include "core/engine/OutputParser.h"

#include <QStringView>

// Reads FFmpeg's console lines into a TProgressData: the position written so far in
// whole seconds (-1 for lines without one) and a readable status text.
class TFFmpegOutputParser : public TOutputParser
{
public:
    void Parse(QStringView Line);

    // The longest input duration FFmpeg announced ("Duration: 00:01:02.50"), in whole
    // seconds rounded up; 0 until one was read. It scales the progress of a video whose
    // length the site did not tell.
    int InputDuration() const { return FInputDuration; }
    void Reset()
    {
        TOutputParser::Reset();
        FInputDuration = 0;
    }

private:
    void ReadInputDuration(QStringView Line);

    int FInputDuration = 0;
};
