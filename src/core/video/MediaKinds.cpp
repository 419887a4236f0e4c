/*
 * Turns stored digits back into values of two enumerations. Whole strings are compared and no
 * number is parsed, so "01" or " 1" gives ftUnknown or tofNone, as empty text does.
 */
#include "core/video/MediaKinds.h"

TFormatFileType FileTypeFromText(const QString &text)
{
    if (text == QLatin1String("0"))
        return ftAudio;
    if (text == QLatin1String("1"))
        return ftVideoOnly;
    if (text == QLatin1String("2"))
        return ftVideoWithAudio;
    return ftUnknown;
}

TTempOutputFormat TempOutputFormatFromText(const QString &text)
{
    if (text == QLatin1String("0"))
        return tofMp4;
    if (text == QLatin1String("1"))
        return tofWebm;
    if (text == QLatin1String("2"))
        return tofM4a;
    if (text == QLatin1String("3"))
        return tofOpus;
    if (text == QLatin1String("4"))
        return tof3gp;
    return tofNone;
}
