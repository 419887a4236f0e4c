#pragma once
#include "parse/OutputParser.h"

#include <QStringView>

// Reads FFmpeg's console lines into a TProgressData: the position written so far in
// whole seconds (-1 for lines without one) and a readable status text.
class TFFmpegOutputParser : public TOutputParser
{
public:
    void Parse(QStringView Line);
};
