/*
 * Paints one picture from either of two sources, a JPEG resource or pixels built into the program.
 * The setters record the source and drop what was cached; reading, measuring and decoding wait
 * until a getter or paintEvent needs them. pictureRect places the picture, and paintEvent uses it
 * to choose the rows to fetch and keeps them in m_shown for later paints.
 */
#include "picture_box.h"

#include <QPainter>

#include <algorithm>

#include "platform/jpeg_loader.h"
#include "platform/resources.h"

namespace velkaro::ui {

PictureBox::PictureBox(Fit fit, QWidget* parent) : QWidget(parent), m_fit(fit) {}

namespace {

// Rows [firstRow, firstRow + rowCount) of a built-in picture, drawn from
// where they lie in the program: nothing is copied.
QImage RowsOf(const BuiltInPixels& pixels, int firstRow, int rowCount)
{
    // Both values are forced into the picture: rows 340 to 359 of a 350-row picture become the 10
    // rows from 340 on, and a negative count becomes an empty image.
    const int first = std::clamp(firstRow, 0, pixels.height);
    const int count = std::clamp(rowCount, 0, pixels.height - first);
    const auto* bits = reinterpret_cast<const uchar*>(pixels.pixels) + first * pixels.bytesPerLine();
    // This QImage borrows the pixels without owning them, so they must outlive the image.
    return QImage(bits, pixels.width, count, pixels.bytesPerLine(), QImage::Format_RGB32);
}

}  // namespace

void PictureBox::setPictureResource(const QString& resource)
{
    m_builtIn = nullptr;
    m_resource = resource;
    m_data.clear();
    m_size = QSize();
    m_shown = QImage();
    update();
}

void PictureBox::setBuiltInPicture(const BuiltInPixels& pixels)
{
    // Just the address is kept, so the caller's BuiltInPixels must outlive its use here.
    m_builtIn = &pixels;
    m_resource.clear();
    m_data.clear();
    m_size = QSize(pixels.width, pixels.height);
    m_shown = QImage();
    update();
}

const QByteArray& PictureBox::pictureData() const
{
    if (m_data.isEmpty() && !m_resource.isEmpty())
        m_data = ReadResource(m_resource);
    return m_data;
}

QSize PictureBox::pictureSize() const
{
    // A default QSize is invalid and so marks a size not yet read.
    if (!m_size.isValid())
        m_size = JpegSize(pictureData());
    return m_size;
}

QImage PictureBox::picture() const
{
    // copy() gives the caller an image with pixels of its own.
    if (m_builtIn)
        return RowsOf(*m_builtIn, 0, m_builtIn->height).copy();
    return DecodeJpeg(pictureData());
}

QRect PictureBox::pictureRect() const
{
    const QSize s = pictureSize();
    if (s.isEmpty())
        return {};
    if (m_fit == Fit::CentreUnscaled) {
        // Odd remainders put the extra row or column after the picture, so a
        // 350-row picture in a 321-row box loses 14 rows above and 15 below.
        return {(width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()};
    }
    const QSize scaled = s.scaled(size(), Qt::KeepAspectRatio);
    return {0, 0, scaled.width(), scaled.height()};
}

void PictureBox::paintEvent(QPaintEvent*)
{
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    if (m_fit == Fit::CentreUnscaled) {
        if (m_shown.isNull()) {
            // With 350 rows in a 321-row box the top is -14: rows 14 to 334 are fetched, 321 in
            // all, and drawn at row 0.
            m_shownFromRow = std::max(0, -target.top());
            const int toRow = std::min(target.height(), height() - target.top());
            const int rowCount = toRow - m_shownFromRow;
            m_shown = m_builtIn ? RowsOf(*m_builtIn, m_shownFromRow, rowCount)
                                : DecodeJpegRows(pictureData(), m_shownFromRow, rowCount);
        }
        painter.drawImage(QPoint(target.left(), target.top() + m_shownFromRow), m_shown);
        return;
    }
    if (m_shown.isNull())
        m_shown = m_builtIn ? RowsOf(*m_builtIn, 0, m_builtIn->height) : DecodeJpeg(pictureData());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_shown);
}

}  // namespace velkaro::ui
