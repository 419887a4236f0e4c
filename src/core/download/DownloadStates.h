#pragma once
#include <cstdint>

// Where a row's download stands, what its buttons offer and which picture it shows.
enum TDownloadState : uint8_t {
    tdsIdle = 0,
    tdsDownloading = 1,
    tdsFinished = 2,
    tdsSkipped = 3,
    // Stopped to go on later: the engine's partial files are kept for the next start.
    tdsPaused = 4,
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
