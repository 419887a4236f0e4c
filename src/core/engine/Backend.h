#pragma once
#include <cstdint>

// The program a step of a download runs.
enum TBackend : uint8_t {
    bkyoutubedl = 0,
    bkffmpeg = 1,
    bkmp4box = 2,
    // No child: the program's own transfer under its caps (Args: the address, the file).
    bkfetch = 3,
};
