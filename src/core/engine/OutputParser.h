#pragma once
#include "core/engine/ProgressData.h"

// What the engine and FFmpeg line readers share: the progress record they fill in.
class TOutputParser
{
public:
    void Reset() { FProgressData.Reset(); }

    const TProgressData &ProgressData() const { return FProgressData; }
    TProgressData &ProgressData() { return FProgressData; }

protected:
    TOutputParser() = default;

    TProgressData FProgressData;
};
