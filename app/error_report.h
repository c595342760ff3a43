#pragma once

#include <QString>

class QApplication;

namespace velkaro::app {

// Text of the task bar button and title of the error report.
inline constexpr const char* kApplicationTitle = "Velkaro V1.2";

// A message whose last character sorts above '.' (letters, digits, '?', ':')
// gains a full stop: "Floating point overflow" -> "Floating point overflow.";
// "Done." and "Done!" stay as they are.
QString WithFullStop(const QString& message);

// The application-wide error report: error icon, the application title, the
// message by the rule above and one "OK" button. Returns when it is closed.
void ShowErrorReport(const QString& message);

// Application name, version figures, fonts, the error report as the
// destination of every failed command, and a file size limit that fails a
// save instead of ending the program. Call once, before the windows exist.
void SetUpApplication(QApplication& application);

}  // namespace velkaro::app
