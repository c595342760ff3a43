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

void Report(const std::string& message) noexcept
{
    try {
        if (Reporter())
            Reporter()(message);
    } catch (...) {
        // A failing report must not take the program down with it.
    }
}

}  // namespace

void SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

void GuardCommand(const std::function<void()>& command) noexcept
{
    try {
        command();
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("Unknown error");
    }
}

}  // namespace velkaro::ui
