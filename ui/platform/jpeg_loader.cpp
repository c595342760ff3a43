#include "platform/jpeg_loader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace velkaro::ui {

namespace {

// libjpeg-turbo writes pixels in QImage::Format_RGB32's byte order with the
// fourth byte 0xFF: 0xffRRGGBB as a native 32-bit word.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kRgb32Order = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE kRgb32Order = JCS_EXT_ARGB;
#endif

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void OnFatalError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr) {}

// Rows wanted from a picture; rowCount < 0 means to its end.
struct Band {
    int firstRow = 0;
    int rowCount = -1;
};

// Kept free of objects with destructors: libjpeg reports fatal errors by
// longjmp, which must not skip a destructor. With out == nullptr only the
// header is read.
bool Decode(const unsigned char* bytes, unsigned long size, Band band, QImage* out, QSize* pictureSize)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnFatalError;
    errors.pub.output_message = OnMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, size);
    jpeg_read_header(&info, TRUE);
    *pictureSize = QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    if (!out) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    info.out_color_space = kRgb32Order;
    jpeg_start_decompress(&info);

    const auto height = static_cast<int>(info.output_height);
    const int first = std::clamp(band.firstRow, 0, height);
    const int count = band.rowCount < 0 ? height - first : std::clamp(band.rowCount, 0, height - first);
    *out = QImage(static_cast<int>(info.output_width), count, QImage::Format_RGB32);
    if (out->isNull() && count > 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (first > 0)
        jpeg_skip_scanlines(&info, static_cast<JDIMENSION>(first));
    while (static_cast<int>(info.output_scanline) < first + count) {
        JSAMPROW row = out->scanLine(static_cast<int>(info.output_scanline) - first);
        jpeg_read_scanlines(&info, &row, 1);
    }
    // The rows below the band are not needed.
    if (static_cast<int>(info.output_scanline) == height)
        jpeg_finish_decompress(&info);
    else
        jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool Decode(const QByteArray& data, Band band, QImage* out, QSize* pictureSize)
{
    if (data.isEmpty())
        return false;
    return Decode(reinterpret_cast<const unsigned char*>(data.constData()),
                  static_cast<unsigned long>(data.size()),
                  band,
                  out,
                  pictureSize);
}

}  // namespace

QSize JpegSize(const QByteArray& data)
{
    QSize size;
    if (!Decode(data, {}, nullptr, &size))
        return {};
    return size;
}

QImage DecodeJpeg(const QByteArray& data)
{
    QImage image;
    QSize size;
    if (!Decode(data, {}, &image, &size))
        return {};
    return image;
}

QImage DecodeJpegRows(const QByteArray& data, int firstRow, int rowCount)
{
    QImage image;
    QSize size;
    if (!Decode(data, {firstRow, rowCount}, &image, &size))
        return {};
    return image;
}

}  // namespace velkaro::ui
