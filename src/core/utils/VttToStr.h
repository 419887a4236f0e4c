#pragma once
#include <QString>

// Turns a WebVTT subtitle into SubRip text for MP4 muxing. A line filter, not a WebVTT
// parser: the header up to the "Language" line is dropped, every blank line becomes the
// next cue number and every other line is copied trimmed.
class TVttToStr
{
public:
    TVttToStr(const QString &SrcPath, const QString &DestPath);

    // Throws std::runtime_error when the source cannot be read or the destination cannot
    // be written. A source without a "Language" line is no error: nothing is written.
    void Convert();

private:
    QString FSrcPath;
    QString FDestPath;
};
