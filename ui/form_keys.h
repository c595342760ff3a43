#pragma once

class QKeyEvent;
class QWidget;

namespace velkaro::ui {

// Return, Enter and Escape as the forms' controls take them. No button of
// these windows is a default or a cancel button, so:
//   - Return or keypad Enter presses the push button that has the focus
//     (Space does so by itself) and does nothing anywhere else: not in a
//     field, the check box, the list or the read-only engine list;
//   - Escape does nothing.
// Called by a window for the keys its focused control left unused; true when
// the key was one of these and has been dealt with.
bool HandleFormKey(QWidget* window, QKeyEvent* event);

}  // namespace velkaro::ui
