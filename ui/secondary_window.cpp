#include "secondary_window.h"

#include <QKeyEvent>
#include <QScreen>

#include "form_keys.h"
#include "look.h"
#include "text_box.h"

namespace velkaro::ui {

SecondaryWindow::SecondaryWindow(const Frame& frame, QWidget* parent)
    : QDialog(parent, frame.flags), m_placement(frame.placement), m_designedPosition(frame.designedPosition)
{
    setWindowTitle(QString::fromUtf8(frame.caption));
    setFont(MsSansSerif(11));
    setModal(true);
    UseSystemBackground(this, kButtonFaceRole);
    if (frame.resizable) {
        resize(frame.clientSize);
    } else {
        setFixedSize(frame.clientSize);
    }

    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("InnerArea"));
    m_clientArea->setGeometry(frame.innerBorder, frame.innerBorder, frame.clientSize.width() - 2 * frame.innerBorder,
                              frame.clientSize.height() - 2 * frame.innerBorder);
}

void SecondaryWindow::addLabels(std::span<const LabelText> labels)
{
    for (const LabelText& t : labels) {
        auto* label = new TextBox(QString::fromUtf8(t.text), m_clientArea);
        label->setObjectName(QString::fromLatin1(t.name));
        label->setGeometry(t.rect);
        m_labels << label;
    }
}

void SecondaryWindow::showModally() { exec(); }

void SecondaryWindow::showEvent(QShowEvent* event)
{
    if (!m_shownBefore) {
        m_shownBefore = true;
        FitTextsToBoxes(m_labels);
        prepareFirstShow();
        if (m_placement == FirstPlacement::DesignedPosition) {
            move(m_designedPosition);
        } else if (const QScreen* s = screen()) {
            QRect outer = frameGeometry();
            outer.moveCenter(s->availableGeometry().center());
            move(outer.topLeft());
        }
    }
    QDialog::showEvent(event);
    if (m_lastFocus)
        m_lastFocus->setFocus(Qt::OtherFocusReason);
}

void SecondaryWindow::keyPressEvent(QKeyEvent* event)
{
    // Not QDialog's keys: it would press its default button on Return from
    // any control and close the window on Escape.
    if (!HandleFormKey(this, event))
        QDialog::keyPressEvent(event);
}

void SecondaryWindow::hideEvent(QHideEvent* event)
{
    if (QWidget* focused = focusWidget())
        m_lastFocus = focused;
    QDialog::hideEvent(event);
}

}  // namespace velkaro::ui
