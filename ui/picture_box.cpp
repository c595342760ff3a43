#include "picture_box.h"

#include <QPainter>

#include "platform/jpeg_loader.h"

namespace velkaro::ui {

PictureBox::PictureBox(Fit fit, QWidget* parent) : QWidget(parent), m_fit(fit) {}

void PictureBox::setPictureResource(const QString& resource)
{
    m_picture = QImage();
    m_pendingResource = resource;
    update();
}

const QImage& PictureBox::picture() const
{
    if (!m_pendingResource.isEmpty()) {
        m_picture = LoadJpegResource(m_pendingResource);
        m_pendingResource.clear();
    }
    return m_picture;
}

QRect PictureBox::pictureRect() const
{
    if (picture().isNull())
        return {};
    if (m_fit == Fit::CentreUnscaled) {
        // Odd remainders put the extra row or column after the picture, so a
        // 350-row picture in a 321-row box loses 14 rows above and 15 below.
        const QSize s = m_picture.size();
        return {(width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()};
    }
    const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    return {0, 0, scaled.width(), scaled.height()};
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (picture().isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_fit == Fit::ProportionalTopLeft);
    painter.drawImage(pictureRect(), m_picture);
}

}  // namespace velkaro::ui
