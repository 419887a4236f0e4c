#pragma once
#include <QString>
#include <QStringList>

// Turns a WebVTT subtitle into SubRip text for MP4 muxing. For a file with a "Language"
// header line it is a line filter: the header up to that line is dropped, every blank
// line becomes the next cue number and every other line is copied trimmed. A file without
// one (as most sites write them) loses its header block and is read cue by cue.
class TVttToStr
{
public:
    TVttToStr(const QString &SrcPath, const QString &DestPath);

    // Throws std::runtime_error when the source cannot be read, is not WebVTT, or the
    // destination cannot be written.
    void Convert();

private:
    static QString CuesWithoutHeader(const QStringList &lines);

    QString FSrcPath;
    QString FDestPath;
};
