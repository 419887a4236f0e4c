#include "core/video/ImageResizer.h"

#include "core/log/FileLogger.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// libjpeg directly rather than QImage: the core (and with it the headless program) then
// needs no GUI library for its only picture work.
#include <jpeglib.h>

namespace {

// A thumbnail file larger than this is not a thumbnail; it is left as it is.
constexpr qint64 MaxSourceBytes = 32 * 1024 * 1024;
// Decoded pixels held at once (after the decoder's own down-scaling), about 150 MB of RGB.
constexpr qint64 MaxDecodedPixels = 50 * 1000 * 1000;

struct TJpegError
{
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
};

void OnJpegError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<TJpegError *>(cinfo->err)->Jump, 1);
}

// Warnings of broken files are not the user's business (the file is still used or left alone).
void OnJpegMessage(j_common_ptr) {}

struct TRgbImage
{
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Pixels; // RGB, rows packed
};

// Decodes JPEG data to RGB, letting the decoder shrink by 1/2, 1/4 or 1/8 while the result stays
// at least minWidth wide (that step is nearly free and keeps the smooth scaling small).
// Only plain locals between setjmp and longjmp: everything that lives across a jump is in *ctx.
struct TDecodeContext
{
    jpeg_decompress_struct Info;
    TJpegError Error;
    TRgbImage Image;
    std::vector<unsigned char> Row;
    int FullWidth = 0;
    int FullHeight = 0;
};

bool Decode(const QByteArray &data, int minWidth, TDecodeContext &ctx)
{
    jpeg_decompress_struct &cinfo = ctx.Info;
    cinfo.err = jpeg_std_error(&ctx.Error.Mgr);
    ctx.Error.Mgr.error_exit = OnJpegError;
    ctx.Error.Mgr.output_message = OnJpegMessage;
    if (setjmp(ctx.Error.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    ctx.FullWidth = int(cinfo.image_width);
    ctx.FullHeight = int(cinfo.image_height);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    for (unsigned denom = 8; denom > 1; denom /= 2) {
        if (minWidth > 0 && (cinfo.image_width + denom - 1) / denom >= unsigned(minWidth)) {
            cinfo.scale_denom = denom;
            break;
        }
    }
    jpeg_calc_output_dimensions(&cinfo);
    if (cinfo.output_width == 0 || cinfo.output_height == 0
        || qint64(cinfo.output_width) * cinfo.output_height > MaxDecodedPixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    const int channels = cinfo.output_components;
    ctx.Image.Width = width;
    ctx.Image.Height = height;
    ctx.Image.Pixels.resize(size_t(width) * height * 3);
    ctx.Row.resize(size_t(width) * channels);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = ctx.Row.data();
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
        unsigned char *dst = ctx.Image.Pixels.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            const unsigned char *src = ctx.Row.data() + size_t(x) * channels;
            if (channels == 4) {
                // Adobe's CMYK JPEGs store the inks inverted, which libjpeg hands on as it is.
                const bool inverted = cinfo.saw_Adobe_marker;
                const int c = inverted ? src[0] : 255 - src[0];
                const int m = inverted ? src[1] : 255 - src[1];
                const int ye = inverted ? src[2] : 255 - src[2];
                const int k = inverted ? src[3] : 255 - src[3];
                dst[x * 3] = static_cast<unsigned char>(c * k / 255);
                dst[x * 3 + 1] = static_cast<unsigned char>(m * k / 255);
                dst[x * 3 + 2] = static_cast<unsigned char>(ye * k / 255);
            } else if (channels == 3) {
                dst[x * 3] = src[0];
                dst[x * 3 + 1] = src[1];
                dst[x * 3 + 2] = src[2];
            } else {
                dst[x * 3] = dst[x * 3 + 1] = dst[x * 3 + 2] = src[0];
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Area-averaging weights of one axis: each target pixel is the mean of the source pixels it
// covers, partly covered edge pixels counted by their share.
struct TTap
{
    int First = 0;
    std::vector<float> Weights;
};

std::vector<TTap> AreaTaps(int from, int to)
{
    std::vector<TTap> taps(static_cast<size_t>(to));
    const double scale = double(from) / to;
    for (int i = 0; i < to; ++i) {
        double start = i * scale;
        double end = (i + 1) * scale;
        if (scale < 1.0) { // growing: the nearest source pixel, spread over the covered span
            start = qBound(0.0, (i + 0.5) * scale - 0.5, double(from - 1));
            end = start + 1.0;
        }
        const int first = int(start);
        const int last = qMin(from - 1, int(std::ceil(end) - 1));
        TTap &tap = taps[size_t(i)];
        tap.First = first;
        double sum = 0;
        for (int s = first; s <= last; ++s) {
            const double w = qMin(end, double(s + 1)) - qMax(start, double(s));
            tap.Weights.push_back(float(qMax(0.0, w)));
            sum += qMax(0.0, w);
        }
        for (float &w : tap.Weights)
            w = sum > 0 ? float(w / sum) : 0.f;
    }
    return taps;
}

TRgbImage Scale(const TRgbImage &src, int width, int height)
{
    if (src.Width == width && src.Height == height)
        return src;
    const std::vector<TTap> across = AreaTaps(src.Width, width);
    const std::vector<TTap> down = AreaTaps(src.Height, height);
    // Rows first (source height x target width), then columns.
    std::vector<float> mid(size_t(src.Height) * width * 3);
    for (int y = 0; y < src.Height; ++y) {
        const unsigned char *row = src.Pixels.data() + size_t(y) * src.Width * 3;
        float *out = mid.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            const TTap &tap = across[size_t(x)];
            float r = 0, g = 0, b = 0;
            for (size_t k = 0; k < tap.Weights.size(); ++k) {
                const unsigned char *p = row + size_t(tap.First + int(k)) * 3;
                r += p[0] * tap.Weights[k];
                g += p[1] * tap.Weights[k];
                b += p[2] * tap.Weights[k];
            }
            out[x * 3] = r;
            out[x * 3 + 1] = g;
            out[x * 3 + 2] = b;
        }
    }
    TRgbImage result;
    result.Width = width;
    result.Height = height;
    result.Pixels.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const TTap &tap = down[size_t(y)];
        unsigned char *out = result.Pixels.data() + size_t(y) * width * 3;
        for (int x = 0; x < width * 3; ++x) {
            float v = 0;
            for (size_t k = 0; k < tap.Weights.size(); ++k)
                v += mid[size_t(tap.First + int(k)) * width * 3 + size_t(x)] * tap.Weights[k];
            out[x] = static_cast<unsigned char>(qBound(0, int(v + 0.5f), 255));
        }
    }
    return result;
}

struct TEncodeContext
{
    jpeg_compress_struct Info;
    TJpegError Error;
    unsigned char *Buffer = nullptr;
    unsigned long Size = 0;
};

bool Encode(const TRgbImage &image, TEncodeContext &ctx, QByteArray &out)
{
    jpeg_compress_struct &cinfo = ctx.Info;
    cinfo.err = jpeg_std_error(&ctx.Error.Mgr);
    ctx.Error.Mgr.error_exit = OnJpegError;
    ctx.Error.Mgr.output_message = OnJpegMessage;
    if (setjmp(ctx.Error.Jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(ctx.Buffer);
        ctx.Buffer = nullptr;
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &ctx.Buffer, &ctx.Size);
    cinfo.image_width = JDIMENSION(image.Width);
    cinfo.image_height = JDIMENSION(image.Height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char *>(image.Pixels.data()) + size_t(cinfo.next_scanline) * image.Width * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out = QByteArray(reinterpret_cast<const char *>(ctx.Buffer), qsizetype(ctx.Size));
    std::free(ctx.Buffer);
    ctx.Buffer = nullptr;
    return true;
}

} // namespace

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
    QByteArray data;
    {
        QFile in(imageFilePath);
        if (!in.open(QIODevice::ReadOnly) || in.size() > MaxSourceBytes)
            return;
        data = in.readAll();
    }
    if (data.isEmpty() || width <= 0)
        return;
    auto decoding = std::make_unique<TDecodeContext>();
    if (!Decode(data, width, *decoding))
        return;
    // The height follows the picture as stored, not the decoder's rounded down-scaled size.
    const int height = TargetHeight(decoding->FullWidth, decoding->FullHeight, width);
    if (height <= 0)
        return;
    const TRgbImage scaled = Scale(decoding->Image, width, height);
    decoding.reset();
    auto encoding = std::make_unique<TEncodeContext>();
    QByteArray jpeg;
    if (!Encode(scaled, *encoding, jpeg))
        return;
    // Replaced in one step so a failed write never leaves a broken thumbnail.
    QSaveFile out(imageFilePath);
    if (!out.open(QIODevice::WriteOnly))
        return;
    if (out.write(jpeg) != jpeg.size()) {
        out.cancelWriting();
        return;
    }
    if (!out.commit())
        Log(QStringLiteral("TImageResizer.Resize cannot replace ") + imageFilePath, QStringLiteral("Error"));
}
