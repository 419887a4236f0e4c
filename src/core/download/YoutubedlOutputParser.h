#pragma once
#include "core/engine/OutputParser.h"

#include <QStringView>

// Reads the download engine's "[download]" lines into a TProgressData: the percentage
// (in tenths) and the speed in bytes per second. Other lines leave the record alone.
class TYoutubedlOutputParser : public TOutputParser
{
public:
    void Parse(QStringView Line);
};
