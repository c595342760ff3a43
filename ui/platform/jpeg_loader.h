#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace velkaro::ui {

// Decodes a baseline or progressive JPEG with libjpeg into an RGB image.
// Returns a null image for data libjpeg rejects; it never reads outside
// `data`. Decoding our own embedded pictures: see LoadJpegResource().
QImage DecodeJpeg(const QByteArray& data);

// Reads a JPEG embedded in the program (":/pictures/banner.jpg") and decodes it.
QImage LoadJpegResource(const QString& path);

}  // namespace velkaro::ui
