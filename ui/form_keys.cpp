/*
 * Handles plain Return, Enter and Escape for a window.
 */
#include "form_keys.h"

#include <QKeyEvent>
#include <QPushButton>

namespace velkaro::ui {

bool HandleFormKey(QWidget* window, QKeyEvent* event)
{
    // Keypad Enter carries KeypadModifier, so it is masked out; Shift+Return still returns false.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The cast also yields null when nothing has focus.
        if (auto* button = qobject_cast<QPushButton*>(window->focusWidget()); button && button->isEnabled())
            button->click();
        event->accept();
        return true;
    case Qt::Key_Escape:
        event->accept();
        return true;
    default:
        return false;
    }
}

}  // namespace velkaro::ui
