#include "velkaro/core/planner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "speed_steps.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/trial_run.h"

namespace velkaro {

namespace {

using detail::Constants;
using detail::DecimalConstants;
using detail::kCmPerKm;
using detail::kMinutesPerHour;
using detail::kPercent;

constexpr int kInchesAround = 3;
constexpr std::size_t kQuantities = 5;

// The cup bonus as the user reads it, for telling a speed at or below it.
constexpr double kCupBonusShown = 4.2;

// The five quantities, indexed by PlanQuantity; the speed is in the unit the
// user chose.
using Values = std::array<double, kQuantities>;

constexpr std::size_t Index(PlanQuantity q) { return static_cast<std::size_t>(q); }

struct Solution {
    std::optional<double> solved;       // unrounded
    std::optional<double> shown;        // rounded as shown
    std::string problem;                // when there is none
    std::optional<PlanQuantity> fault;  // the field the problem is about
};

Solution Refuse(std::string why, std::optional<PlanQuantity> fault = std::nullopt)
{
    return {std::nullopt, std::nullopt, std::move(why), fault};
}

// The quantity's name inside a sentence.
std::string InSentence(PlanQuantity q)
{
    switch (q) {
    case PlanQuantity::Pitch:
        return "propeller pitch";
    case PlanQuantity::GearRatio:
        return "gear ratio";
    case PlanQuantity::EngineRpm:
        return "RPM";
    case PlanQuantity::Slip:
        return "slip";
    case PlanQuantity::Speed:
        break;
    }
    return "speed";
}

// Pitch, gear ratio and RPM divide or multiply the whole relation: at 0 the
// calculator would put its default in, so 0 is no value to plan with.
Solution Zero(PlanQuantity q)
{
    return Refuse("No solution: the " + InSentence(q) + " is 0; type a value above 0.", q);
}

}  // namespace

const char* SpeedUnitName(SpeedUnit unit)
{
    switch (unit) {
    case SpeedUnit::Mph:
        return "mph";
    case SpeedUnit::Knots:
        return "knots";
    case SpeedUnit::Kmh:
        break;
    }
    return "km/h";
}

namespace {

// The cup bonus of 4.2 km/h as the user's unit shows a speed.
double CupBonusIn(SpeedUnit unit)
{
    const DecimalConstants& k = Constants();
    if (unit == SpeedUnit::Mph)
        return RoundTo2Decimals(Store(Divide(k.cupBonusKmh, k.kmPerMile)));
    if (unit == SpeedUnit::Knots)
        return RoundTo2Decimals(Store(Divide(k.cupBonusKmh, k.kmPerNauticalMile)));
    return kCupBonusShown;
}

double ToKmh(double speed, SpeedUnit unit)
{
    const DecimalConstants& k = Constants();
    if (unit == SpeedUnit::Mph)
        return Store(Multiply(speed, k.kmPerMile));
    if (unit == SpeedUnit::Knots)
        return Store(Multiply(speed, k.kmPerNauticalMile));
    return speed;
}

// The speed with slip in km/h that a speed shown in `unit` stands for, the
// cup bonus taken off; nothing when it is not above 0.
std::optional<double> SlipSpeedKmh(double speed, SpeedUnit unit, bool cupped)
{
    const DecimalConstants& k = Constants();
    double kmh = ToKmh(speed, unit);
    if (cupped) {
        if (kmh <= kCupBonusShown)
            return std::nullopt;
        kmh = Store(Subtract(kmh, k.cupBonusKmh));
    }
    if (kmh <= 0)
        return std::nullopt;
    return kmh;
}

double PitchFactor(double pitch)
{
    const DecimalConstants& k = Constants();
    return Store(Multiply(Multiply(k.cmPerInch, pitch), kMinutesPerHour));
}

// Solves for `unknown` from the other four of `v`, all read and not
// negative. Throws ArithmeticError where a step fails.
Solution SolveUnguarded(PlanQuantity unknown, const Values& v, SpeedUnit unit, bool cupped, char separator)
{
    const double pitch = v[Index(PlanQuantity::Pitch)];
    const double gearRatio = v[Index(PlanQuantity::GearRatio)];
    const double engineRpm = v[Index(PlanQuantity::EngineRpm)];
    const double slip = v[Index(PlanQuantity::Slip)];
    const double speed = v[Index(PlanQuantity::Speed)];

    if (unknown != PlanQuantity::Slip && slip >= kPercent)
        return Refuse("No solution: the slip must be below 100 %.", PlanQuantity::Slip);
    if (unknown != PlanQuantity::Pitch && pitch == 0)
        return Zero(PlanQuantity::Pitch);
    if (unknown != PlanQuantity::GearRatio && gearRatio == 0)
        return Zero(PlanQuantity::GearRatio);
    if (unknown != PlanQuantity::EngineRpm && engineRpm == 0)
        return Zero(PlanQuantity::EngineRpm);

    if (unknown == PlanQuantity::Speed) {
        CalculationState s;
        s.pitch = pitch;
        s.gearRatio = gearRatio;
        s.engineRpm = engineRpm;
        s.slipPercent = slip;
        detail::ComputeSpeed(s, cupped);
        const double shown = unit == SpeedUnit::Kmh ? s.speedKmh : unit == SpeedUnit::Mph ? s.speedMph : s.speedKnots;
        return {shown, shown, {}, std::nullopt};
    }

    const std::optional<double> slipSpeed = SlipSpeedKmh(speed, unit, cupped);
    if (!slipSpeed)
        return Refuse(cupped ? "No solution: the speed must be above the cup bonus of " +
                                   WriteNumber(CupBonusIn(unit), separator) + " " + SpeedUnitName(unit) + "."
                             : "No solution: the speed must be above 0.",
                      PlanQuantity::Speed);

    const DecimalConstants& k = Constants();
    const double v0 = *slipSpeed;
    if (unknown == PlanQuantity::Slip) {
        // As "Calculate slip" compares a measured speed with the theory.
        const double propellerRpm = Store(Divide(engineRpm, gearRatio));
        const double theoretical = Store(Divide(Multiply(PitchFactor(pitch), propellerRpm), kCmPerKm));
        const double shortfall = Store(Subtract(theoretical, v0));
        // A speed above the theory gives a negative slip, as it does there:
        // with a slip of 0 the rounding of the speed alone can do that.
        const double solved = Store(Divide(Multiply(shortfall, kPercent), theoretical));
        return {solved, RoundTo2Decimals(solved), {}, std::nullopt};
    }

    // The theoretical speed the slip leaves this speed of: v / (1 - slip/100).
    const double theoretical = Store(Divide(Multiply(v0, kPercent), Subtract(kPercent, slip)));
    const double distancePerHour = Store(Multiply(theoretical, kCmPerKm));  // cm/h
    switch (unknown) {
    case PlanQuantity::Pitch: {
        const double propellerRpm = Store(Divide(engineRpm, gearRatio));
        const double pitchFactor = Store(Divide(distancePerHour, propellerRpm));
        const double solved = Store(Divide(Divide(pitchFactor, kMinutesPerHour), k.cmPerInch));
        return {solved, RoundTo2Decimals(solved), {}, std::nullopt};
    }
    case PlanQuantity::EngineRpm: {
        const double propellerRpm = Store(Divide(distancePerHour, PitchFactor(pitch)));
        const double solved = Store(Multiply(propellerRpm, gearRatio));
        return {solved, Store(RoundToInteger(solved)), {}, std::nullopt};
    }
    default: {
        const double propellerRpm = Store(Divide(distancePerHour, PitchFactor(pitch)));
        const double solved = Store(Divide(engineRpm, propellerRpm));
        return {solved, RoundTo2Decimals(solved), {}, std::nullopt};
    }
    }
}

Solution Solve(PlanQuantity unknown, const Values& v, SpeedUnit unit, bool cupped, char separator)
{
    try {
        return SolveUnguarded(unknown, v, unit, cupped, separator);
    } catch (const ArithmeticError&) {
        // The field furthest from 1 in size is the one with the mistyped
        // exponent or the missing digits.
        std::optional<PlanQuantity> extreme;
        double furthest = -1;
        for (std::size_t i = 0; i < kQuantities; ++i) {
            const auto q = static_cast<PlanQuantity>(i);
            if (q == unknown || v[i] == 0)
                continue;
            const double size = std::abs(std::log10(std::abs(v[i])));
            if (size > furthest) {
                furthest = size;
                extreme = q;
            }
        }
        if (!extreme)
            return Refuse("No solution: the numbers are out of range.");
        return Refuse("No solution: the numbers are out of range; check the " + InSentence(*extreme) + ".", extreme);
    }
}

std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// What to type instead of a text that does not read, naming the field.
std::string FieldProblem(const std::string& name, std::string_view text, const char* example, char separator)
{
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty())
        return name + ": type a value.";
    // The other separator where the regional one belongs: say which one the
    // settings ask for, as the calculator's own warning does.
    const char other = separator == ',' ? '.' : ',';
    if (trimmed.find(other) != std::string::npos) {
        std::string swapped = trimmed;
        std::replace(swapped.begin(), swapped.end(), other, separator);
        if (const std::optional<double> value = ReadNumber(swapped, separator))
            return name + ": the regional decimal separator is a " + (separator == ',' ? "comma" : "point") +
                   "; type " + WriteNumber(*value, separator) + ".";
    }
    std::string sample = example;
    std::replace(sample.begin(), sample.end(), '.', separator);
    return name + ": not a number; type digits only, such as " + sample + ".";
}

struct RpmRange {
    double from = 0;
    double to = 0;
};

std::optional<RpmRange> ReadRange(const PlanRequest& r, PlanOutcome& outcome)
{
    if (Trimmed(r.rpmRangeFrom).empty() && Trimmed(r.rpmRangeTo).empty())
        return std::nullopt;
    const std::optional<double> from = ReadNumber(r.rpmRangeFrom, r.separator);
    const std::optional<double> to = ReadNumber(r.rpmRangeTo, r.separator);
    if (!from || !to) {
        std::string problem;
        if (!from) {
            problem = FieldProblem("WOT from", r.rpmRangeFrom, "5000", r.separator);
            outcome.faultyFields.push_back(PlanField::RangeFrom);
        }
        if (!to) {
            problem += (problem.empty() ? "" : " ") + FieldProblem("WOT to", r.rpmRangeTo, "5800", r.separator);
            outcome.faultyFields.push_back(PlanField::RangeTo);
        }
        outcome.rangeProblem = problem;
        return std::nullopt;
    }
    // Typed the other way round it is the same range.
    return RpmRange{std::min(*from, *to), std::max(*from, *to)};
}

// Pitch times RPM stays the same at the same speed and slip.
std::optional<double> RpmAtPitch(double pitch, double engineRpm, double otherPitch)
{
    try {
        return Store(RoundToInteger(Divide(Multiply(engineRpm, pitch), otherPitch)));
    } catch (const ArithmeticError&) {
        return std::nullopt;
    }
}

// Pitches beyond this have no whole-inch neighbours worth a table.
constexpr double kLargestTablePitch = 1e6;

std::vector<PitchRow> PitchTable(const Values& held, SpeedUnit unit, bool cupped, std::optional<RpmRange> range,
                                 const std::optional<PitchSuggestion>& suggestion, char separator)
{
    const double pitch = held[Index(PlanQuantity::Pitch)];
    const double engineRpm = held[Index(PlanQuantity::EngineRpm)];
    const double speed = held[Index(PlanQuantity::Speed)];
    std::vector<PitchRow> rows;
    if (!(pitch > 0 && pitch < kLargestTablePitch))
        return rows;
    const double rounded = std::floor(pitch + 0.5);
    const auto mark = [&](PitchRow& row, double rowPitch, std::optional<double> rpm) {
        if (rpm) {
            row.engineRpm = WriteNumber(*rpm, separator);
            row.inRpmRange = range && range->from <= *rpm && *rpm <= range->to;
        }
        row.suggested = suggestion && static_cast<double>(suggestion->inches) == rowPitch;
    };
    // The fields' own state, shown with the fields' own values.
    const auto currentRow = [&] {
        PitchRow row;
        row.current = true;
        row.pitch = WriteNumber(pitch, separator);
        row.speed = WriteNumber(speed, separator);
        row.speedFixed = WriteTwoDecimals(speed, separator);
        mark(row, pitch, engineRpm);
        return row;
    };
    for (int inches = -kInchesAround; inches <= kInchesAround; ++inches) {
        const double rowPitch = rounded + inches;
        if (rowPitch == pitch) {
            rows.push_back(currentRow());
            rows.back().inchesChanged = inches;
            continue;
        }
        PitchRow row;
        row.inchesChanged = inches;
        row.engineRpm = "-";
        row.speed = "-";
        row.speedFixed = "-";
        if (rowPitch > 0) {
            row.pitch = WriteNumber(rowPitch, separator);
            mark(row, rowPitch, RpmAtPitch(pitch, engineRpm, rowPitch));
            Values v = held;
            v[Index(PlanQuantity::Pitch)] = rowPitch;
            const Solution rowSpeed = Solve(PlanQuantity::Speed, v, unit, cupped, separator);
            if (rowSpeed.shown) {
                row.speed = WriteNumber(*rowSpeed.shown, separator);
                row.speedFixed = WriteTwoDecimals(*rowSpeed.shown, separator);
            }
        }
        rows.push_back(row);
    }
    // A pitch between whole inches: its own row where it belongs, always
    // within the table since the rows are around its nearest inch.
    if (pitch != rounded) {
        const auto after = std::find_if(rows.begin(), rows.end(), [&](const PitchRow& row) {
            return !row.pitch.empty() && ReadNumber(row.pitch, separator).value_or(0) > pitch;
        });
        rows.insert(after, currentRow());
    }
    return rows;
}

// Results no boat gives: still shown, with a word that an input may be
// mistyped.
std::vector<std::string> SanityNotes(const Values& held, SpeedUnit unit)
{
    constexpr double kMostSlip = 50;
    constexpr double kMostRpm = 12000;
    constexpr double kLeastGearRatio = 1;
    constexpr double kMostGearRatio = 4;
    constexpr double kMostSpeedKmh = 300;
    std::vector<std::string> notes;
    const double slip = held[Index(PlanQuantity::Slip)];
    if (slip < 0)
        notes.emplace_back("Slip below 0: the boat ran faster than the theory allows. Check the tachometer, the "
                           "pitch and the gear ratio, and average runs in both directions.");
    if (slip > kMostSlip)
        notes.emplace_back("Slip above 50 %: no planing boat slips that much; an input may be mistyped.");
    if (held[Index(PlanQuantity::EngineRpm)] > kMostRpm)
        notes.emplace_back("RPM above 12000: no boat engine turns that fast; an input may be mistyped.");
    const double gearRatio = held[Index(PlanQuantity::GearRatio)];
    if (gearRatio < kLeastGearRatio || gearRatio > kMostGearRatio)
        notes.emplace_back("Gear ratio outside 1 to 4: no boat drive has that; an input may be mistyped.");
    try {
        if (ToKmh(held[Index(PlanQuantity::Speed)], unit) > kMostSpeedKmh)
            notes.emplace_back("Speed above 300 km/h: no sport boat is that fast; an input may be mistyped.");
    } catch (const ArithmeticError&) {
        notes.emplace_back("Speed above 300 km/h: no sport boat is that fast; an input may be mistyped.");
    }
    return notes;
}

// The two slips of a cupped propeller for one speed: the planner's, through
// the speed relation with the bonus taken off the speed, and the one
// "Calculate slip" shows, which compares the speed with the theoretical
// speed plus the bonus.
std::optional<std::string> CuppedSlips(const Values& held, SpeedUnit unit, char separator)
{
    try {
        CalculationState s;
        s.pitch = held[Index(PlanQuantity::Pitch)];
        s.gearRatio = held[Index(PlanQuantity::GearRatio)];
        s.engineRpm = held[Index(PlanQuantity::EngineRpm)];
        s.slipPercent = held[Index(PlanQuantity::Slip)];
        detail::ComputeSpeed(s, true);  // leaves the theoretical speed with the bonus
        const double measured = ToKmh(held[Index(PlanQuantity::Speed)], unit);
        const double shortfall = Store(Subtract(s.theoreticalSpeed, measured));
        const double calculatorSlip =
            RoundTo2Decimals(Store(Divide(Multiply(shortfall, kPercent), s.theoreticalSpeed)));
        return "Cupped: slip " + WriteNumber(RoundTo2Decimals(held[Index(PlanQuantity::Slip)]), separator) +
               " % through the speed relation (the " + WriteNumber(kCupBonusShown, separator) +
               " km/h bonus off the speed); Calculate slip shows " + WriteNumber(calculatorSlip, separator) +
               " % for the same " + WriteNumber(held[Index(PlanQuantity::Speed)], separator) + " " +
               SpeedUnitName(unit) + " (the bonus on the theoretical speed).";
    } catch (const ArithmeticError&) {
        return std::nullopt;
    }
}

// Example values named in the messages, in PlanQuantity's order.
constexpr const char* kExample[kQuantities] = {"21", "1.87", "5500", "10", "80"};

// The four known values as read; nothing, with the problem in `outcome`,
// when one does not read or nothing is typed yet.
std::optional<Values> ReadFields(const PlanRequest& r, PlanOutcome& outcome)
{
    const std::array<const std::string*, kQuantities> texts = {
        &r.fields.pitch, &r.fields.gearRatio, &r.fields.engineRpm, &r.fields.slipPercent, &r.fields.speed};
    bool nothingTyped = true;
    for (std::size_t i = 0; i < kQuantities; ++i)
        if (static_cast<PlanQuantity>(i) != r.solveFor && !Trimmed(*texts[i]).empty())
            nothingTyped = false;
    if (nothingTyped) {
        outcome.nothingTyped = true;
        outcome.problem = "Type the four values you know; the one chosen under Solve for is worked out as you type.";
        return std::nullopt;
    }

    Values values{};
    for (std::size_t i = 0; i < kQuantities; ++i) {
        const auto quantity = static_cast<PlanQuantity>(i);
        if (quantity == r.solveFor)
            continue;
        const std::optional<double> value = ReadNumber(*texts[i], r.separator);
        if (!value) {
            outcome.problem = FieldProblem(PlanQuantityName(quantity), *texts[i], kExample[i], r.separator);
            outcome.faultyFields.push_back(static_cast<PlanField>(i));
            return std::nullopt;
        }
        // A negative slip is what a GPS faster than the theory gives; the
        // others have no meaning below 0.
        if (*value < 0 && quantity != PlanQuantity::Slip) {
            outcome.problem = std::string(PlanQuantityName(quantity)) + ": cannot be negative; type a value above 0.";
            outcome.faultyFields.push_back(static_cast<PlanField>(i));
            return std::nullopt;
        }
        values[i] = *value;
    }
    return values;
}

}  // namespace

const char* PlanQuantityName(PlanQuantity quantity)
{
    switch (quantity) {
    case PlanQuantity::Pitch:
        return "Propeller pitch";
    case PlanQuantity::GearRatio:
        return "Gear ratio";
    case PlanQuantity::EngineRpm:
        return "RPM";
    case PlanQuantity::Slip:
        return "Slip";
    case PlanQuantity::Speed:
        break;
    }
    return "Speed";
}

std::optional<PitchSuggestion> SuggestPitch(double pitch, double engineRpm, double rangeFrom, double rangeTo)
{
    if (!(pitch > 0) || !(engineRpm > 0))
        return std::nullopt;
    try {
        const double middle = Store(Divide(Add(rangeFrom, rangeTo), 2.0));
        if (!(middle > 0))
            return std::nullopt;
        const double ideal = Store(Divide(Multiply(engineRpm, pitch), middle));
        if (!(ideal < kLargestTablePitch))
            return std::nullopt;
        const double below = std::max(1.0, std::floor(ideal));
        const double above = below + 1;
        const std::optional<double> rpmBelow = RpmAtPitch(pitch, engineRpm, below);
        const std::optional<double> rpmAbove = RpmAtPitch(pitch, engineRpm, above);
        if (!rpmBelow || !rpmAbove)
            return std::nullopt;
        PitchSuggestion best{static_cast<int>(above), *rpmAbove, false};
        if (std::abs(*rpmBelow - middle) < std::abs(*rpmAbove - middle))
            best = {static_cast<int>(below), *rpmBelow, false};
        best.inRange = std::min(rangeFrom, rangeTo) <= best.engineRpm && best.engineRpm <= std::max(rangeFrom, rangeTo);
        return best;
    } catch (const ArithmeticError&) {
        return std::nullopt;
    }
}

PlanOutcome Plan(const PlanRequest& r)
{
    PlanOutcome outcome;
    outcome.solvedText = kNoSolution;
    const std::optional<RpmRange> range = ReadRange(r, outcome);

    const std::optional<Values> values = ReadFields(r, outcome);
    if (!values)
        return outcome;

    const Solution solution = Solve(r.solveFor, *values, r.unit, r.cupped, r.separator);
    if (!solution.shown) {
        outcome.problem = solution.problem;
        if (solution.fault)
            outcome.faultyFields.push_back(static_cast<PlanField>(*solution.fault));
        return outcome;
    }
    // The calculator would replace a 0 by its default: a pitch, gear ratio
    // or RPM that shows as 0 is no value to take over.
    if (*solution.shown == 0 && r.solveFor != PlanQuantity::Slip && r.solveFor != PlanQuantity::Speed) {
        outcome.problem = "No solution: the " + InSentence(r.solveFor) + " comes out as 0; check the other values.";
        return outcome;
    }
    outcome.solved = solution.solved;
    outcome.shown = solution.shown;
    outcome.solvedText = WriteNumber(*solution.shown, r.separator);

    // From here on the planner holds the solved value as it shows it.
    Values held = *values;
    held[Index(r.solveFor)] = *solution.shown;
    if (range) {
        outcome.suggestion = SuggestPitch(
            held[Index(PlanQuantity::Pitch)], held[Index(PlanQuantity::EngineRpm)], range->from, range->to);
        if (outcome.suggestion)
            outcome.suggestionText = std::to_string(outcome.suggestion->inches) +
                                     " in: " + WriteNumber(outcome.suggestion->engineRpm, r.separator) +
                                     " RPM, nearest the middle of " + WriteNumber(range->from, r.separator) + "-" +
                                     WriteNumber(range->to, r.separator) +
                                     (outcome.suggestion->inRange ? "" : ", outside the range");
    }
    if (r.withPitchTable)
        outcome.pitchTable = PitchTable(held, r.unit, r.cupped, range, outcome.suggestion, r.separator);
    outcome.notes = SanityNotes(held, r.unit);
    if (r.cupped)
        outcome.cuppedSlips = CuppedSlips(held, r.unit, r.separator);
    outcome.forCalculator = SpeedFields{WriteNumber(held[Index(PlanQuantity::Pitch)], r.separator),
                                        WriteNumber(held[Index(PlanQuantity::GearRatio)], r.separator),
                                        WriteNumber(held[Index(PlanQuantity::EngineRpm)], r.separator),
                                        WriteNumber(held[Index(PlanQuantity::Slip)], r.separator)};
    return outcome;
}

PlanStart PlanFromCalculator(const SpeedFields& calculator, const std::string& measuredSpeed, char separator)
{
    const auto normalised = [separator](const std::string& text) {
        const std::optional<double> value = ReadNumber(text, separator);
        return value ? WriteNumber(*value, separator) : text;
    };
    PlanStart start;
    // The calculator as it starts says nothing about a boat: the planner
    // starts empty rather than with four zeros to refuse.
    const auto blank = [separator](const std::string& text) {
        return Trimmed(text).empty() || ReadNumber(text, separator) == 0.0;
    };
    if (!(blank(calculator.pitch) && blank(calculator.gearRatio) && blank(calculator.engineRpm) &&
          blank(calculator.slipPercent)))
        start.fields = {normalised(calculator.pitch),
                        normalised(calculator.gearRatio),
                        normalised(calculator.engineRpm),
                        normalised(calculator.slipPercent),
                        ""};
    const std::optional<double> measured = ReadNumber(measuredSpeed, separator);
    if (measured && *measured != 0) {
        start.fields.speed = WriteNumber(*measured, separator);
        start.measuredSpeedTaken = true;
    }
    return start;
}

std::optional<std::string> ConvertSpeedText(const std::string& text, SpeedUnit from, SpeedUnit to, char separator)
{
    if (from == to)
        return text;
    const std::optional<double> value = ReadNumber(text, separator);
    if (!value)
        return std::nullopt;
    try {
        return WriteNumber(SpeedInUnit(*value, from, to), separator);
    } catch (const ArithmeticError&) {
        return std::nullopt;
    }
}

std::string WriteTwoDecimals(double value, char separator)
{
    // Beyond this the digits before the point say all, in the general format.
    constexpr double kLargestFixed = 1e15;
    if (!(std::abs(value) < kLargestFixed))
        return WriteNumber(value, separator);
    // to_chars, not printf: the C library's locale must not choose the point.
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(
        buffer.data(), buffer.data() + buffer.size(), RoundTo2Decimals(value), std::chars_format::fixed, 2);
    std::string text(buffer.data(), written.ptr);
    if (text == "-0.00")
        text = "0.00";
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

}  // namespace velkaro
