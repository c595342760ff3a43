#include "form.h"

#include <QScreen>
#include <QWidget>

namespace velkaro::ui {

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    QRect outer = window->frameGeometry();
    outer.moveCenter(screen->availableGeometry().center());
    window->move(outer.topLeft());
}

}  // namespace velkaro::ui
