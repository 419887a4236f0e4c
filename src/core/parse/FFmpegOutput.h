#pragma once
#include "types/ProgressData.h"

#include <QStringView>

// Reads FFmpeg's console lines into a TProgressData: the position written so far in
// whole seconds (-1 for lines without one) and a readable status text.
class TFFmpegOutputParser
{
public:
    TFFmpegOutputParser() = default;

    void Parse(QStringView Line);
    void Reset() { FProgressData.Reset(); }

    const TProgressData &ProgressData() const { return FProgressData; }
    TProgressData &ProgressData() { return FProgressData; }

private:
    TProgressData FProgressData;
};
