/*
 * Centres windows and picks the decimal separator character.
 */
#include "form.h"

#include <QLocale>
#include <QScreen>
#include <QWidget>

namespace velkaro::ui {

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // Includes title bar and borders, matching move(), which also places the frame.
    QRect outer = window->frameGeometry();
    outer.moveCenter(screen->availableGeometry().center());
    window->move(outer.topLeft());
}

char RegionalDecimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    // U+066B, the Arabic separator, gives '.'.
    return (point.size() == 1 && point[0].unicode() < 0x80) ? static_cast<char>(point[0].unicode()) : '.';
}

}  // namespace velkaro::ui
