#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace velkaro::ui {

// JPEG pictures decoded with libjpeg straight into QImage::Format_RGB32, the
// layout the screen is painted in, so nothing is converted when they are
// drawn. A null image for data libjpeg rejects; libjpeg never reads outside
// `data`.

// The picture's size, from its header alone; empty for data libjpeg rejects.
QSize JpegSize(const QByteArray& data);

// The whole picture.
QImage DecodeJpeg(const QByteArray& data);

// Only rows [firstRow, firstRow + rowCount) of the picture, full width, for
// a box that shows no more of it; the rows are the same as in the whole
// picture, pixel for pixel.
QImage DecodeJpegRows(const QByteArray& data, int firstRow, int rowCount);

}  // namespace velkaro::ui
