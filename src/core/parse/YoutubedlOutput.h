#pragma once
#include "types/ProgressData.h"

#include <QStringView>

// Reads the download engine's "[download]" lines into a TProgressData: the percentage
// (in tenths) and the speed in bytes per second. Other lines leave the record alone.
class TYoutubedlOutputParser
{
public:
    TYoutubedlOutputParser() = default;

    void Parse(QStringView Line);
    void Reset() { FProgressData.Reset(); }

    const TProgressData &ProgressData() const { return FProgressData; }
    TProgressData &ProgressData() { return FProgressData; }

private:
    TProgressData FProgressData;
};
