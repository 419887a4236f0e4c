#include "utils/ImageResizer.h"

#include "utils/Logger.h"

#include <QImage>
#include <QSaveFile>

int TImageResizer::TargetHeight(int srcWidth, int srcHeight, int width)
{
    if (srcWidth <= 0 || srcHeight <= 0 || width <= 0)
        return 0;
    // Exact integer arithmetic so that a true tie rounds to even and no floating error
    // turns 46.5 into 46.49999.
    const qint64 num = qint64(srcHeight) * width;
    const qint64 q = num / srcWidth;
    const qint64 r2 = 2 * (num % srcWidth);
    if (r2 > srcWidth || (r2 == srcWidth && (q % 2) != 0))
        return int(q + 1);
    return int(q);
}

void TImageResizer::Resize(const QString &imageFilePath, int width)
{
    QImage source;
    if (!source.load(imageFilePath, "JPEG"))
        return;
    const int height = TargetHeight(source.width(), source.height(), width);
    if (height <= 0)
        return;
    const QImage scaled =
        source.convertToFormat(QImage::Format_RGB32).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return;
    // Replaced in one step so a failed write never leaves a broken thumbnail.
    QSaveFile out(imageFilePath);
    if (!out.open(QIODevice::WriteOnly))
        return;
    if (!scaled.save(&out, "JPEG")) {
        out.cancelWriting();
        return;
    }
    if (!out.commit())
        Log(QStringLiteral("TImageResizer.Resize cannot replace ") + imageFilePath, QStringLiteral("Error"));
}
