/*
 * Gives secondary windows their common life: the constructor sets up the frame and an empty client
 * area, and the controls come from the subclass's build() just before the window first becomes
 * visible. setVisible() calls ensureBuilt() for that; showEvent() then fits the labels and places
 * the window the first time, and gives back the focus that hideEvent() kept. The object stays
 * between showings, and so does what its controls hold.
 */
#include "secondary_window.h"

#include <QKeyEvent>
#include <QPushButton>

#include "form.h"
#include "form_keys.h"
#include "look.h"
#include "text_box.h"

namespace velkaro::ui {

namespace {

constexpr int kDefaultTextSize = 11;

}  // namespace

SecondaryWindow::SecondaryWindow(const Frame& frame, QWidget* parent)
    : QDialog(parent, frame.flags), m_placement(frame.placement), m_designedPosition(frame.designedPosition)
{
    setObjectName(QString::fromLatin1(frame.objectName));
    setWindowTitle(QString::fromUtf8(frame.caption));
    setFont(MsSansSerif(kDefaultTextSize));
    setModal(true);
    UseSystemBackground(this, kButtonFaceRole);
    if (frame.resizable)
        resize(frame.clientSize);
    else
        setFixedSize(frame.clientSize);

    // The client area gets a geometry but no layout: with a border of 5, a 739 by 535 window
    // leaves 729 by 525. A resizable window has to put it in a layout itself to make it follow.
    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("InnerArea"));
    m_clientArea->setGeometry(
        QRect(QPoint(0, 0), frame.clientSize)
            .adjusted(frame.innerBorder, frame.innerBorder, -frame.innerBorder, -frame.innerBorder));
}

void SecondaryWindow::showModally() { exec(); }

void SecondaryWindow::ensureBuilt()
{
    if (m_built)
        return;
    // Set before build(), so a call to ensureBuilt() from inside build() does nothing.
    m_built = true;
    build();
}

void SecondaryWindow::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QDialog::setVisible(visible);
}

void SecondaryWindow::Button1Click() { close(); }

TextBox* SecondaryWindow::addLabel(const char* name, const QRect& rect, const char* text)
{
    auto* label = Make<TextBox>(m_clientArea, name, rect, QString::fromUtf8(text));
    // Remembered for the fitting in the first showEvent(); a label added after that is not fitted.
    m_labels << label;
    return label;
}

QPushButton* SecondaryWindow::addButton(const char* name, const QRect& rect, const char* caption, const QFont& font)
{
    auto* button = Make<QPushButton>(m_clientArea, name, rect, QString::fromUtf8(caption));
    button->setFont(font);
    // No window here has a default button (HandleFormKey).
    button->setAutoDefault(false);
    return button;
}

QPushButton* SecondaryWindow::addCloseButton(const QRect& rect, const char* caption, const QFont& font)
{
    QPushButton* button = addButton("Button1", rect, caption, font);
    connect(button, &QPushButton::clicked, this, &SecondaryWindow::Button1Click);
    return button;
}

void SecondaryWindow::showEvent(QShowEvent* event)
{
    if (!m_shownBefore) {
        m_shownBefore = true;
        FitTextsToBoxes(m_labels);
        if (m_placement == FirstPlacement::DesignedPosition)
            move(m_designedPosition);
        else
            CentreOnScreen(this);
    }
    QDialog::showEvent(event);
    // Null on the first showing and once its widget has been destroyed.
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

void ShowModally(SecondaryWindow* window)
{
    if (window)
        window->showModally();
}

}  // namespace velkaro::ui
