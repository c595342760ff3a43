#pragma once

#include <QImage>
#include <QWidget>

namespace velkaro::ui {

// A fixed box that shows one picture. Centred pictures are drawn unscaled and
// cut at the box's edges; proportional ones are scaled to fit, kept at the top left.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class Fit { CentreUnscaled, ProportionalTopLeft };

    explicit PictureBox(Fit fit, QWidget* parent = nullptr);

    // The JPEG embedded at `resource` is decoded when first needed (shown or
    // asked for), so windows that are never opened cost nothing to decode.
    void setPictureResource(const QString& resource);
    const QImage& picture() const;
    Fit fit() const { return m_fit; }

    // Where the picture lands inside the box, in box coordinates.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fit m_fit;
    mutable QImage m_picture;
    mutable QString m_pendingResource;
};

}  // namespace velkaro::ui
