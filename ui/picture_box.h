#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

#include "platform/built_in_pixels.h"

namespace velkaro::ui {

// A fixed box that shows one picture. Centred pictures are drawn unscaled and
// cut at the box's edges; proportional ones are scaled to fit, kept at the top
// left.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class Fit { CentreUnscaled, ProportionalTopLeft };

    explicit PictureBox(Fit fit, QWidget* parent = nullptr);

    // The JPEG embedded at `resource` is decoded when first painted, and of
    // a centred picture only the rows the box shows.
    void setPictureResource(const QString& resource);
    // A picture decoded when the program was built: nothing to decode.
    void setBuiltInPicture(const BuiltInPixels& pixels);

    // The whole picture, decoded when asked; its size from the header alone.
    QImage picture() const;
    QSize pictureSize() const;
    Fit fit() const { return m_fit; }

    // Where the whole picture lands, in box coordinates; it may reach beyond
    // the box.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QByteArray& pictureData() const;

    Fit m_fit;
    QString m_resource;
    const BuiltInPixels* m_builtIn = nullptr;
    mutable QByteArray m_data;
    mutable QSize m_size;
    QImage m_shown;  // what is drawn: the shown rows, or the whole picture to scale
    int m_shownFromRow = 0;
};

}  // namespace velkaro::ui
