#pragma once

// What the test log's comparison says of a setup's propellers beyond the
// table: where each propeller's average wide-open-throttle RPM sits in the
// setup's WOT range, which runs the figures rest on, and one line that
// answers "which propeller is fastest, and does it turn where it should".
//
// Every figure here comes in unrounded (the mean of the runs' unrounded
// values) and is rounded once, for the text: a speed to 2 decimals in the
// unit shown, through the calculator's own constants; an RPM to the whole
// number, halves up.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "velkaro/core/planner.h"  // SpeedUnit

namespace velkaro {

// The range in fifths: the bottom and the top fifth are worth a word of
// their own, the rest is the lower or the upper half. The bounds belong to
// the range.
enum class RangePlace { Below, Bottom, LowerHalf, UpperHalf, Top, Above };

struct RangePosition {
    double percent = 0;  // 0 at the range's start, 100 at its end; beyond the range below 0 or above 100
    RangePlace place = RangePlace::LowerHalf;
};

// Nothing when the range is not a range (`from` not below `to`) or a value
// is not finite.
std::optional<RangePosition> PositionInRange(double rpm, double from, double to);

// "below the range", "at the bottom of the range", "in the lower half of the
// range", "in the upper half of the range", "at the top of the range",
// "above the range".
const char* RangePlaceWords(RangePlace place);

// The place of `rpm` in a range that may be missing or no range at all:
// nothing then.
std::optional<RangePlace> PlaceInRange(double rpm, std::optional<double> from, std::optional<double> to);

// An RPM as the comparison shows it: whole, halves up (4999.5 -> 5000).
double WholeRpm(double rpm);

// A mean km/h as the comparison shows it in `unit` (SpeedFromKmh: 2
// decimals through the calculator's constants); nothing where the
// conversion cannot carry it.
std::optional<double> ShownSpeed(double kmh, SpeedUnit unit);

// One propeller's figures over its clean two-way runs (no warning, both
// directions, not set aside).
struct PropellerFigures {
    std::string name;            // as the comparison names it: "21 in cupped"
    std::int64_t cleanRuns = 0;  // 0: the propeller has no figures yet
    double averageKmh = 0;       // mean two-way km/h, unrounded
    double averageRpm = 0;       // mean RPM, unrounded
};

struct VerdictRequest {
    std::vector<PropellerFigures> propellers;
    std::optional<double> wotFrom{};
    std::optional<double> wotTo{};
    SpeedUnit unit = SpeedUnit::Kmh;
    char separator = ',';
};

// "Fastest clean two-way: 21 in cupped, 82,70 km/h at 5608 RPM, in the upper
// half of the range; 23 in at the bottom of the range; 19 in above the range".
// The fastest is the highest average speed as shown (2 decimals in the
// unit); propellers that show the same speed are each named so, in the
// order given. Every
// other propeller is named only where it sits in a fifth at either end of
// the range or outside it. Without clean runs: "No clean two-way runs yet:
// run each propeller both ways".
std::string Verdict(const VerdictRequest& request);

// What the figures left out of a propeller's or a setup's runs.
struct RunCounts {
    std::int64_t counted = 0;  // clean two-way runs
    std::int64_t oneWay = 0;
    std::int64_t flagged = 0;  // two-way runs with a warning
    std::int64_t setAside = 0;
};

// "6 runs: 4 counted, 1 one-way, 1 set aside": the parts that are not 0,
// "counted" always; "1 run: 1 counted".
std::string CountsSentence(const RunCounts& counts);

}  // namespace velkaro
