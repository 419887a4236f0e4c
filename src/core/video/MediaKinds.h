#pragma once
#include <QString>

#include <cstdint>

// Numbers of these two enumerations are stored in the catalogue and in project files.
enum TFormatFileType : uint8_t {
    ftAudio = 0,
    ftVideoOnly = 1,
    ftVideoWithAudio = 2,
    ftUnknown = 255,
};

enum TTempOutputFormat : uint8_t {
    tofMp4 = 0,
    tofWebm = 1,
    tofM4a = 2,
    tofOpus = 3,
    tof3gp = 4,
    tofNone = 255,
};

// "0" ftAudio, "1" ftVideoOnly, "2" ftVideoWithAudio, anything else ftUnknown (exact).
TFormatFileType FileTypeFromText(const QString &text);

// "0" tofMp4 .. "4" tof3gp, anything else tofNone (exact).
TTempOutputFormat TempOutputFormatFromText(const QString &text);
