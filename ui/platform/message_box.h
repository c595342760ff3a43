#pragma once

#include <QString>

class QWidget;

namespace velkaro::ui {

// The calculations' input warning: modal, warning icon, title "Warning",
// one "OK" button that is the default and also answers Escape. Centred on
// the screen, as it belongs to no window in particular.
void ShowInputWarning(const QString& text);

// A modal box with the error icon and one "OK" button.
void ShowErrorBox(const QString& title, const QString& text);

}  // namespace velkaro::ui
