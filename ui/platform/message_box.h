#pragma once

#include <QString>

class QWidget;

namespace velkaro::ui {

// The calculations' input warning: modal, warning icon, title "Warning",
// one "OK" button that is the default and also answers Escape. Centred on
// the screen, as it belongs to no window in particular.
void ShowInputWarning(const QString& text);

// A modal box with the information icon and one "OK" button: what a
// command did, where the window does not show it.
void ShowInformationBox(const QString& title, const QString& text);

// A modal box with the error icon and one "OK" button.
void ShowErrorBox(const QString& title, const QString& text);

// A question with "Yes" and "No"; "No", the default and the Escape answer,
// leaves things as they are. True for "Yes".
bool AskToConfirm(const QString& title, const QString& text);

// An error with a long list behind it: `text` first, the whole list one
// "Details" button away (and selectable there).
void ShowErrorWithDetails(const QString& title, const QString& text, const QString& details);

}  // namespace velkaro::ui
