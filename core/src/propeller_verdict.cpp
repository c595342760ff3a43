/*
 * Places an RPM within a range and puts the results of trial runs into words. The verdict first
 * finds the highest shown speed, then names each propeller that reaches it, and finally mentions
 * slower ones whose RPM lies near or beyond an end of the range. Missing bounds or unusable
 * numbers give an empty place, which simply leaves that remark out. The counts sentence stands
 * apart and only sums and words its counters.
 */
#include "velkaro/core/propeller_verdict.h"

#include <cmath>

#include "velkaro/core/arithmetic.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/trial_run.h"

namespace velkaro {

namespace {

// Width of the bottom and top parts, in percent of the range.
constexpr double kFifth = 20;

std::string Plural(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::optional<RangePosition> PositionInRange(double rpm, double from, double to)
{
    // Requiring `from` below `to` also rules out equal bounds, which would divide by zero below.
    if (!std::isfinite(rpm) || !std::isfinite(from) || !std::isfinite(to) || !(from < to))
        return std::nullopt;
    RangePosition position;
    // Not clamped: for a range of 5000 to 6000, 4900 RPM gives -10. Both bounds belong to the
    // range, so 5000 is Bottom and 6000 is Top. Exactly 20 percent (5200) is already LowerHalf, 50
    // (5500) is UpperHalf, and 80 (5800) is still UpperHalf.
    position.percent = (rpm - from) * 100 / (to - from);
    // The bounds are compared on the RPM itself, not on the percentage,
    // whose division may land a hair off either side.
    if (rpm < from)
        position.place = RangePlace::Below;
    else if (rpm > to)
        position.place = RangePlace::Above;
    else if (position.percent < kFifth)
        position.place = RangePlace::Bottom;
    else if (position.percent > 100 - kFifth)
        position.place = RangePlace::Top;
    else if (position.percent < 50)
        position.place = RangePlace::LowerHalf;
    else
        position.place = RangePlace::UpperHalf;
    return position;
}

const char* RangePlaceWords(RangePlace place)
{
    switch (place) {
    case RangePlace::Below:
        return "below the range";
    case RangePlace::Bottom:
        return "at the bottom of the range";
    case RangePlace::LowerHalf:
        return "in the lower half of the range";
    case RangePlace::UpperHalf:
        return "in the upper half of the range";
    case RangePlace::Top:
        return "at the top of the range";
    // Leaves the switch for the final return, so the function returns text on every path.
    case RangePlace::Above:
        break;
    }
    return "above the range";
}

std::optional<RangePlace> PlaceInRange(double rpm, std::optional<double> from, std::optional<double> to)
{
    if (!from || !to)
        return std::nullopt;
    const std::optional<RangePosition> position = PositionInRange(rpm, *from, *to);
    return position ? std::optional<RangePlace>(position->place) : std::nullopt;
}

// Halves go up: 5607.5 becomes 5608.
double WholeRpm(double rpm) { return std::floor(rpm + 0.5); }

std::optional<double> ShownSpeed(double kmh, SpeedUnit unit)
{
    // A failed conversion becomes an empty result, so callers treat that propeller as having no
    // speed rather than losing the whole answer.
    try {
        return SpeedFromKmh(kmh, unit);
    } catch (const ArithmeticError&) {
        return std::nullopt;
    }
}

namespace {

// The highest average speed as shown, over the propellers with clean runs.
std::optional<double> FastestShown(const VerdictRequest& request)
{
    std::optional<double> fastest;
    for (const PropellerFigures& p : request.propellers) {
        const std::optional<double> shown = p.cleanRuns > 0 ? ShownSpeed(p.averageKmh, request.unit) : std::nullopt;
        if (shown && (!fastest || *shown > *fastest))
            fastest = shown;
    }
    return fastest;
}

// Does not check for clean runs; both uses in the verdict do so first.
std::optional<RangePlace> PlaceOf(const PropellerFigures& p, const VerdictRequest& request)
{
    return PlaceInRange(p.averageRpm, request.wotFrom, request.wotTo);
}

// True beyond the range as well as in its bottom and top parts; an unknown place is not an end.
bool AtAnEnd(const std::optional<RangePlace>& place)
{
    return place && *place != RangePlace::LowerHalf && *place != RangePlace::UpperHalf;
}

}  // namespace

std::string Verdict(const VerdictRequest& request)
{
    const std::optional<double> fastest = FastestShown(request);
    if (!fastest)
        return "No clean two-way runs yet: run each propeller both ways";
    // Exact comparison works because the same conversion is repeated on the same input. Propellers
    // that tie for the highest speed all match, and a failed conversion cannot, since `fastest`
    // holds a value here.
    const auto isFastest = [&](const PropellerFigures& p) {
        return p.cleanRuns > 0 && ShownSpeed(p.averageKmh, request.unit) == fastest;
    };

    std::string line = "Fastest clean two-way: ";
    bool first = true;
    for (const PropellerFigures& p : request.propellers) {
        if (!isFastest(p))
            continue;
        line += first ? "" : "; ";
        first = false;
        line += p.name + ", " + WriteTwoDecimals(*fastest, request.separator) + " " + SpeedUnitName(request.unit) +
                " at " + WriteNumber(WholeRpm(p.averageRpm), request.separator) + " RPM";
        if (const std::optional<RangePlace> where = PlaceOf(p, request))
            line += std::string(", ") + RangePlaceWords(*where);
    }
    // Slower propellers get no speed, only a warning about their place: one at 5900 RPM in a range
    // of 5000 to 6000 adds "at the top of the range", one at 5500 adds nothing.
    for (const PropellerFigures& p : request.propellers)
        if (p.cleanRuns > 0 && !isFastest(p))
            if (const std::optional<RangePlace> where = PlaceOf(p, request); AtAnEnd(where))
                line += "; " + p.name + " " + RangePlaceWords(*where);
    return line;
}

std::string CountsSentence(const RunCounts& counts)
{
    // The total is a plain sum, so a run must be in just one counter. With 3 counted and 1 one-way
    // the sentence is "4 runs: 3 counted, 1 one-way"; the counted part appears even when zero.
    const std::int64_t total = counts.counted + counts.oneWay + counts.flagged + counts.setAside;
    std::string sentence = Plural(total, "run", "runs") + ": " + std::to_string(counts.counted) + " counted";
    if (counts.oneWay > 0)
        sentence += ", " + std::to_string(counts.oneWay) + " one-way";
    if (counts.flagged > 0)
        sentence += ", " + std::to_string(counts.flagged) + " with a warning";
    if (counts.setAside > 0)
        sentence += ", " + std::to_string(counts.setAside) + " set aside";
    return sentence;
}

}  // namespace velkaro
