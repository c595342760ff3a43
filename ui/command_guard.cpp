#include "command_guard.h"

#include <exception>
#include <utility>

namespace velkaro::ui {

namespace {

ErrorReporter& Reporter()
{
    static ErrorReporter reporter;
    return reporter;
}

}  // namespace

void ReportError(const std::string& message) noexcept
{
    try {
        if (Reporter())
            Reporter()(message);
    } catch (...) {
        // A failing report must not take the program down with it.
    }
}

void SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

void GuardCommand(const std::function<void()>& command) noexcept
{
    try {
        command();
    } catch (const std::exception& e) {
        ReportError(e.what());
    } catch (...) {
        ReportError("Unknown error");
    }
}

}  // namespace velkaro::ui
