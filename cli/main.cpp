// velkaro-log: the test log's runs from the command line, for batch work
// over a season's files. Exit codes: 0 done, 1 bad input (a track, a log or
// a CSV that cannot be used; the reason on standard error), 2 usage.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log_commands.h"
#include "passes_report.h"
#include "velkaro/track/runs.h"

namespace {

using velkaro::track::AnalysisOptions;

// The defaults quoted here are plain text, while the values in force come from AnalysisOptions and
// the option names from the table in Apply. A change to either has to be made here too.
constexpr std::string_view kHelp = R"(Usage: velkaro-log passes [OPTION]... TRACK
  or:  velkaro-log export LOG
  or:  velkaro-log import [--create-missing] LOG CSV
Work with Velkaro's propeller test log from the command line.

  passes   find the passes, two-way runs and hole shots in a GPS track (GPX,
           NMEA 0183 or CSV) and print them as CSV: one line per pass
           (pass,N,START,END,HEADING_DEG,SPEED_KMH), per pair
           (pair,N1,N2,TWO_WAY_KMH,CURRENT_KMH) and per hole shot
           (holeshot,START,SECONDS_TO_PLANE,SECONDS_TO_SPEED)
  export   print every run of the test log LOG as CSV
  import   add the runs of the file CSV (- for standard input) to the test
           log LOG, all of them or none; runs the log already has are
           skipped

Options of import:
      --create-missing             create the setups and propellers the file
                                   defines and the log lacks (without it,
                                   such a file adds nothing)

Options of passes (speeds in km/h, or with a unit: 30mph, 25kn, 50km/h):
      --speed-tolerance=PERCENT    a pass's speed stays this close to its
                                   mean (default 3)
      --heading-tolerance=DEGREES  a pass's heading stays this close to its
                                   mean (default 10)
      --min-duration=SECONDS       the shortest pass (default 15)
      --trim=SECONDS               taken off each end of a pass (default 1)
      --min-speed=SPEED            no pass slower than this (default 5)
      --pair-tolerance=DEGREES     reciprocal passes' headings differ by 180
                                   degrees give or take this (default 25)
      --pair-gap=SECONDS           the longest time between two passes of a
                                   pair (default 600)
      --pair-speed-difference=PERCENT
                                   the most a pair's speeds differ, of the
                                   faster (default 25)
      --standstill-speed=SPEED     below this the boat stands still
                                   (default 3)
      --standstill-time=SECONDS    for at least this long before a hole shot
                                   (default 2)
      --planing-speed=SPEED        the hole shot's planing speed (default 30)
      --target-speed=SPEED         the hole shot's "0 to" speed (default 50)
      --help                       display this help and exit
      --version                    output version information and exit

Times are ISO 8601 in UTC, decimals are written with '.', and fields are
separated by ','. Notes on the track (gaps, sentences left out) go to
standard error.

Exit status: 0 if done, 1 if a file could not be used (the reason is on
standard error; nothing was changed), 2 if the command line was wrong.

Full documentation: man velkaro-log
)";

// Returns the exit code for a wrong command line, so a caller can print and leave with one `return
// Usage(...)`.
int Usage(const std::string& problem)
{
    std::cerr << "velkaro-log: " << problem << "\nTry 'velkaro-log --help' for more information.\n";
    return 2;
}

// Accepts a plain decimal from 0 to 1,000,000 that fills the whole text, whatever the locale.
// from_chars skips no blanks and takes no '+'.
std::optional<double> Number(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The `end` test refuses leftovers: "1e3" is read as 1 in fixed format and stops at the 'e'.
    // `!(value >= 0)` is written that way round to refuse NaN as well as negatives, since every
    // comparison with NaN is false; "inf" falls to the upper limit.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !(value >= 0) || value > 1e6) {
        return std::nullopt;
    }
    return value;
}

// "30", "30km/h", "30 mph", "25kn", "25knots" -> km/h.
std::optional<double> Speed(std::string_view text)
{
    // Splits at the first character that is neither digit nor dot: "30 mph" gives "30" and " mph",
    // then 30 * 1.609344 = 48.28 km/h. A sign ends up in the unit, so "-5" leaves Number an empty
    // text and is refused. With no unit, unitAt is npos and the whole text is the number.
    const std::size_t unitAt = text.find_first_not_of("0123456789.");
    std::string_view unit = unitAt == std::string_view::npos ? std::string_view() : text.substr(unitAt);
    const auto value = Number(text.substr(0, unitAt));
    while (unit.starts_with(' ')) {
        unit.remove_prefix(1);
    }
    if (!value) {
        return std::nullopt;
    }
    if (unit.empty() || unit == "km/h" || unit == "kmh") {
        return *value;
    }
    if (unit == "mph") {
        return *value * 1.609344;
    }
    if (unit == "kn" || unit == "knots" || unit == "kt") {
        return *value * 1.852;
    }
    return std::nullopt;
}

// Sets the option `name` of `options`; `known` says whether it is one.
std::optional<std::string> Apply(std::string_view name, std::string_view value, AnalysisOptions& options, bool& known)
{
    // Ties an option's name to the field it sets; `speed` selects the parser that takes units and
    // the rule that zero is refused.
    struct Target {
        std::string_view name;
        double* field;
        bool speed;
    };
    // The pointers lead into the caller's `options`, so the table is built anew on each call. A
    // new option of `passes` needs a row here.
    const Target targets[] = {
        {"speed-tolerance", &options.pass.speedPercent, false},
        {"heading-tolerance", &options.pass.headingDegrees, false},
        {"min-duration", &options.pass.minSeconds, false},
        {"trim", &options.pass.trimSeconds, false},
        {"min-speed", &options.pass.minSpeedKmh, true},
        {"pair-tolerance", &options.pair.headingDegrees, false},
        {"pair-gap", &options.pair.maxGapSeconds, false},
        {"pair-speed-difference", &options.pair.speedPercent, false},
        {"standstill-speed", &options.holeShot.standstillKmh, true},
        {"standstill-time", &options.holeShot.standstillSeconds, false},
        {"planing-speed", &options.holeShot.planingKmh, true},
        {"target-speed", &options.holeShot.targetKmh, true},
    };
    for (const Target& target : targets) {
        if (target.name == name) {
            // Set before the value is checked, so a bad value is reported as such and not as an
            // unknown option.
            known = true;
            const auto number = target.speed ? Speed(value) : Number(value);
            // A speed has to be above zero, while the other values may be zero: `--trim=0` is
            // accepted, `--min-speed=0` is not. The field keeps its old value on a refusal.
            if (!number || (target.speed && *number <= 0)) {
                return "invalid value '" + std::string(value) + "' for --" + std::string(name) +
                       (target.speed ? " (a speed such as 30, 30mph or 25kn)" : " (a number such as 3 or 2.5)");
            }
            *target.field = *number;
            return std::nullopt;
        }
    }
    // No problem is returned for an unknown name; the caller has to look at `known` as well.
    known = false;
    return std::nullopt;
}

// Reads the options of `passes` into `options` and its operands; a usage
// problem's sentence when the command line is wrong.
std::optional<std::string> ParseOptions(const std::vector<std::string_view>& arguments, AnalysisOptions& options,
                                        std::vector<std::string_view>& operands)
{
    // Once "--" has been seen, everything after it is an operand, even a track whose name starts
    // with a dash.
    bool optionsEnd = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnd || !argument.starts_with("--")) {
            // There are no one-letter options, so "-x" is refused, but a lone "-" counts as an
            // operand.
            if (!optionsEnd && argument.starts_with('-') && argument != "-") {
                return "invalid option -- '" + std::string(argument.substr(1)) + "'";
            }
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        // For "--trim=2" the '=' is at 6, so the name is the 4 characters from 2, "trim", and the
        // value starts at 7.
        const std::string_view name =
            argument.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value whatever it looks like, and the increment
            // keeps the loop from reading it again. In "--trim --pair-gap=5" the second word
            // becomes the value of trim and is refused as a number.
            value = arguments[++i];
        } else {
            return "option '--" + std::string(name) + "' requires an argument";
        }
        bool known = false;
        // Checked before `known`, which tells nothing about the value. When an option is repeated,
        // the later value overwrites the earlier one.
        if (auto problem = Apply(name, value, options, known)) {
            return problem;
        }
        if (!known) {
            return "unrecognized option '--" + std::string(name) + "'";
        }
    }
    return std::nullopt;
}

int Passes(const std::vector<std::string_view>& arguments)
{
    // Starts with the library's defaults; the command line overwrites only the fields it names.
    AnalysisOptions options;
    std::vector<std::string_view> operands;
    if (const auto problem = ParseOptions(arguments, options, operands)) {
        return Usage(*problem);
    }
    if (operands.size() != 1) {
        return Usage(operands.empty() ? "passes: missing TRACK" : "passes: only one TRACK at a time");
    }
    const velkaro::track::ReadOutcome read = velkaro::track::ReadTrackFile(std::filesystem::path(operands[0]));
    if (!read.track) {
        std::cerr << "velkaro-log: " << *read.failure << "\n";
        return 1;
    }
    // Notes go to standard error so that standard output holds nothing but CSV and can be piped
    // on.
    for (const std::string& note : read.track->notes) {
        std::cerr << "velkaro-log: " << note << "\n";
    }
    std::cout << velkaro::cli::PassesCsv(velkaro::track::Analyse(*read.track, options));
    // A failed write may surface only at the flush, so the stream is tested after it.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "velkaro-log: the result could not be written to standard output\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the first output. From here on the C++ streams are buffered apart from
    // stdio, so printf output mixed in could appear out of order.
    std::ios::sync_with_stdio(false);
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    // Looked for ahead of the command, so `velkaro-log import --help` prints the help and needs no
    // operands. The search stops at "--", after which such a word is an operand.
    for (const std::string_view argument : arguments) {
        if (argument == "--") {
            break;
        }
        if (argument == "--help") {
            std::cout << kHelp;
            return std::cout.flush() ? 0 : 1;
        }
        if (argument == "--version") {
            // The strings are joined at compile time, so VELKARO_VERSION has to be defined as a
            // string literal.
            std::cout << "velkaro-log " VELKARO_VERSION "\n";
            return std::cout.flush() ? 0 : 1;
        }
    }
    if (arguments.empty()) {
        return Usage("missing command (passes, export or import)");
    }
    const std::string_view command = arguments.front();
    // `command` stays valid after the erase because it views the text in argv, not the vector's
    // element.
    arguments.erase(arguments.begin());
    if (command == "passes") {
        return Passes(arguments);
    }
    if (command == "export") {
        if (arguments.size() != 1) {
            return Usage("export: give exactly one LOG");
        }
        return velkaro::cli::ExportLog(std::filesystem::path(arguments[0]), std::cout, std::cerr);
    }
    if (command == "import") {
        // The option may stand before, between or after the operands. It is removed so that the
        // count below sees operands only; a second copy would stay and be counted as one.
        const auto option = std::find(arguments.begin(), arguments.end(), "--create-missing");
        const bool createMissing = option != arguments.end();
        // The guard is needed: erasing the end iterator is undefined.
        if (createMissing) {
            arguments.erase(option);
        }
        if (arguments.size() != 2) {
            return Usage("import: give one LOG and one CSV");
        }
        return velkaro::cli::ImportLog(std::filesystem::path(arguments[0]),
                                       std::filesystem::path(arguments[1]),
                                       {.createMissing = createMissing},
                                       std::cout,
                                       std::cerr);
    }
    return Usage("unknown command '" + std::string(command) + "'");
}
