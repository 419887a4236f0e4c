#pragma once
#include <QString>

// Shrinks thumbnails for the video list.
class TImageResizer
{
public:
    // Loads the JPEG at imageFilePath, scales it smoothly to the given width keeping the
    // aspect ratio (height rounded to the nearest integer, ties to even: 1280x720 at 84
    // gives 84x47) and saves it as JPEG over the same path. Any failure leaves the file
    // as it was. Plain libjpeg, so the core needs no GUI library.
    static void Resize(const QString &imageFilePath, int width);

    // The target height for a source of srcWidth x srcHeight scaled to width; exposed for
    // tests. 0 when the source has no width.
    static int TargetHeight(int srcWidth, int srcHeight, int width);
};
