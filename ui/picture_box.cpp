#include "picture_box.h"

#include <QPainter>

#include <algorithm>

#include "platform/jpeg_loader.h"
#include "platform/resources.h"

namespace velkaro::ui {

PictureBox::PictureBox(Fit fit, QWidget* parent) : QWidget(parent), m_fit(fit) {}

void PictureBox::setPictureResource(const QString& resource)
{
    m_resource = resource;
    m_data.clear();
    m_size = QSize();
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
    if (!m_size.isValid())
        m_size = JpegSize(pictureData());
    return m_size;
}

QImage PictureBox::picture() const { return DecodeJpeg(pictureData()); }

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
            m_shownFromRow = std::max(0, -target.top());
            const int toRow = std::min(target.height(), height() - target.top());
            m_shown = DecodeJpegRows(pictureData(), m_shownFromRow, toRow - m_shownFromRow);
        }
        painter.drawImage(QPoint(target.left(), target.top() + m_shownFromRow), m_shown);
        return;
    }
    if (m_shown.isNull())
        m_shown = DecodeJpeg(pictureData());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_shown);
}

}  // namespace velkaro::ui
