// webp2jpeg: converts one WebP image into a JPEG beside it.
//
// Usage: webp2jpeg <path/to/image.webp>
// Writes <path/to/image>.jpeg (the last extension replaced by ".jpeg", "a.b.webp" ->
// "a.b.jpeg", a name without extension gets ".jpeg" appended) and exits with 0.
// Any failure leaves no JPEG behind, prints one line on stderr and exits non-zero:
//   1 wrong usage, 2 the input cannot be read as an image, 3 the JPEG cannot be written.
// The program that calls it only checks the exit code and then uses the ".jpeg" name.
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>

namespace {

void PrintError(const QString &message)
{
    std::fprintf(stderr, "webp2jpeg: %s\n", message.toLocal8Bit().constData());
}

QString JpegPathFor(const QString &inputPath)
{
    const QFileInfo fi(inputPath);
    const QString dir = fi.path();
    const QString base = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
    return dir + QLatin1Char('/') + base + QStringLiteral(".jpeg");
}

} // namespace

int main(int argc, char *argv[])
{
    // Image plugins (WebP) are found through the application's library paths; no GUI needed.
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 || args.at(1).isEmpty()) {
        PrintError(QStringLiteral("usage: webp2jpeg <image.webp>"));
        return 1;
    }
    const QString inputPath = args.at(1);

    QImageReader reader(inputPath);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        PrintError(QStringLiteral("cannot read %1: %2").arg(inputPath, reader.errorString()));
        return 2;
    }

    // JPEG has no alpha channel: transparent parts become white rather than black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }

    const QString outputPath = JpegPathFor(inputPath);
    // Written to a temporary file and renamed, so a failed run never leaves half a JPEG.
    QSaveFile out(outputPath);
    if (!out.open(QIODevice::WriteOnly)) {
        PrintError(QStringLiteral("cannot create %1: %2").arg(outputPath, out.errorString()));
        return 3;
    }
    QImageWriter writer(&out, "jpeg");
    if (!writer.write(image)) {
        out.cancelWriting();
        PrintError(QStringLiteral("cannot write %1: %2").arg(outputPath, writer.errorString()));
        return 3;
    }
    if (!out.commit()) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(outputPath, out.errorString()));
        return 3;
    }
    return 0;
}
