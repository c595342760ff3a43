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

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    Fit fit() const { return m_fit; }

    // Where the picture lands inside the box, in box coordinates.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fit m_fit;
    QImage m_picture;
};

}  // namespace velkaro::ui
