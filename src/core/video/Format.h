#pragma once
#include "core/video/MediaKinds.h"

#include <QList>
#include <QString>

#include <memory>

// One concrete engine format code as listed in the catalogue.
class TFormat
{
public:
    int32_t Id = 0;
    QString FormatCode;
    TFormatFileType FileType = ftUnknown;
    QString Info;
    QString TypeStr;
    TTempOutputFormat TempOutputFormat = tofNone;
    int32_t InterfaceFormatId = 0;
    QString Format;
    // For a video stream without audio that was matched from the stream's own
    // properties: the engine code of the audio stream joined with it. Empty for catalogue
    // rows, whose recipes bring their own audio.
    QString AudioFormatCode;
};

using TFormatPtr = std::shared_ptr<TFormat>;
// The catalogue owns these lists; videos refer to them (shared ownership here).
using TFormatList = QList<TFormatPtr>;
using TFormatListPtr = std::shared_ptr<TFormatList>;
