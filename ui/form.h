#pragma once

// What the windows' forms are made of. Each window makes its controls in one
// place, one line per control in the order the design lists them: the kind,
// the name the design gives it (kept as its object name, for screen readers
// and tests), its rectangle in the client area, its text. The window keeps
// them as typed members; nothing looks a control up by name.

#include <QRect>
#include <QString>

#include <utility>

#include "platform/resources.h"

class QWidget;

namespace velkaro::ui {

template <class Control, class... Arguments>
Control* Make(QWidget* parent, const char* name, const QRect& rect, Arguments&&... arguments)
{
    auto* control = new Control(std::forward<Arguments>(arguments)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(rect);
    return control;
}

// Puts a window in the middle of its screen's free area, frame included.
void CentreOnScreen(QWidget* window);

// The decimal separator of the regional settings: ',' under German ones.
// QLocale() is the system locale (LC_ALL, LC_NUMERIC, LANG) unless the
// program set another default. A separator outside ASCII cannot be typed
// into the file format's code page, so such locales fall back to '.'.
char RegionalDecimalSeparator();

}  // namespace velkaro::ui
