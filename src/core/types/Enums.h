#pragma once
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

enum TBackend : uint8_t {
    bkyoutubedl = 0,
    bkffmpeg = 1,
    bkmp4box = 2,
};

enum TDownloadState : uint8_t {
    tdsIdle = 0,
    tdsDownloading = 1,
    tdsFinished = 2,
    tdsSkipped = 3,
};

enum TVideoUIState : uint8_t {
    usNormal = 0,
    usDownloading = 1,
    usQueued = 2,
};

enum TStateImg : uint8_t {
    siIdle = 0,
    siDownloading = 1,
    siSuccess = 2,
    siFailed = 3,
};
