#pragma once

#include <functional>
#include <string>

namespace velkaro::ui {

// Where an exception that escapes a command ends up. The program installs the
// application-wide error report here at start; until then failures are only
// swallowed, never allowed into Qt's event loop.
using ErrorReporter = std::function<void(const std::string& message)>;
void SetErrorReporter(ErrorReporter reporter);

// Hands a command's failure to the application-wide error report.
void ReportError(const std::string& message) noexcept;

// Runs one user command. Any exception it throws is handed to the error
// reporter, after which the program carries on.
void GuardCommand(const std::function<void()>& command) noexcept;

}  // namespace velkaro::ui
