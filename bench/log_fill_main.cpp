// log_fill FILE RUNS PROPELLERS: a new test log with made-up runs, for
// benchmarks and screenshots.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "log_fill.h"

// Exits with 2 for bad arguments, 1 when the log cannot be created or filled, and 0 on success.
int main(int argc, char** argv)
{
    using namespace velkaro::triallog;
    long long runs = 0;
    int propellers = 0;
    // Text that does not start with a number, or one too large for the target type, gives an error
    // code and leads to the usage message.
    const auto number = [](std::string_view text, auto& value) {
        return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc{};
    };
    if (argc != 4 || !number(argv[2], runs) || !number(argv[3], propellers)) {
        std::fprintf(stderr, "usage: log_fill FILE RUNS PROPELLERS\n");
        return 2;
    }
    OpenOutcome opened = TrialLog::Open(argv[1], OpenMode::CreateNew);
    if (!opened.log) {
        std::fprintf(stderr, "%s.\n", opened.failure->message.c_str());
        return 1;
    }
    // Seed and cruise keep their defaults, 1 and false, so the log has no cruise steps.
    if (!FillLog(*opened.log, runs, propellers)) {
        std::fprintf(stderr, "Filling %s failed.\n", argv[1]);
        return 1;
    }
    return 0;
}
