#include "velkaro/core/planner.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "speed_steps.h"
#include "velkaro/core/number_text.h"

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
    std::optional<double> solved;  // unrounded
    std::optional<double> shown;   // rounded as shown
    std::string problem;           // when there is none
};

Solution Refuse(std::string why) { return {std::nullopt, std::nullopt, std::move(why)}; }

std::string ZeroDivisor(PlanQuantity q)
{
    switch (q) {
    case PlanQuantity::Pitch:
        return "No solution: the propeller pitch is 0.";
    case PlanQuantity::GearRatio:
        return "No solution: the gear ratio is 0.";
    default:
        return "No solution: the RPM is 0.";
    }
}

// The speed with slip in km/h that a speed shown in `unit` stands for, the
// cup bonus taken off; nothing when it is not above 0.
std::optional<double> SlipSpeedKmh(double speed, SpeedUnit unit, bool cupped)
{
    const DecimalConstants& k = Constants();
    double kmh = speed;
    if (unit == SpeedUnit::Mph)
        kmh = Store(Multiply(speed, k.kmPerMile));
    else if (unit == SpeedUnit::Knots)
        kmh = Store(Multiply(speed, k.kmPerNauticalMile));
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
        return Refuse("No solution: the slip must be below 100 %.");
    if (unknown != PlanQuantity::GearRatio && gearRatio == 0)
        return Refuse(ZeroDivisor(PlanQuantity::GearRatio));

    if (unknown == PlanQuantity::Speed) {
        CalculationState s;
        s.pitch = pitch;
        s.gearRatio = gearRatio;
        s.engineRpm = engineRpm;
        s.slipPercent = slip;
        detail::ComputeSpeed(s, cupped);
        const double shown = unit == SpeedUnit::Kmh ? s.speedKmh : unit == SpeedUnit::Mph ? s.speedMph : s.speedKnots;
        return {shown, shown, {}};
    }

    const std::optional<double> slipSpeed = SlipSpeedKmh(speed, unit, cupped);
    if (!slipSpeed)
        return Refuse(cupped ? "No solution: the speed must be above the cup bonus of " +
                                   WriteNumber(kCupBonusShown, separator) + " km/h."
                             : "No solution: the speed must be above 0.");
    if (unknown != PlanQuantity::Pitch && pitch == 0)
        return Refuse(ZeroDivisor(PlanQuantity::Pitch));
    if (unknown != PlanQuantity::EngineRpm && engineRpm == 0)
        return Refuse(ZeroDivisor(PlanQuantity::EngineRpm));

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
        return {solved, RoundTo2Decimals(solved), {}};
    }

    // The theoretical speed the slip leaves this speed of: v / (1 - slip/100).
    const double theoretical = Store(Divide(Multiply(v0, kPercent), Subtract(kPercent, slip)));
    const double distancePerHour = Store(Multiply(theoretical, kCmPerKm));  // cm/h
    switch (unknown) {
    case PlanQuantity::Pitch: {
        const double propellerRpm = Store(Divide(engineRpm, gearRatio));
        const double pitchFactor = Store(Divide(distancePerHour, propellerRpm));
        const double solved = Store(Divide(Divide(pitchFactor, kMinutesPerHour), k.cmPerInch));
        return {solved, RoundTo2Decimals(solved), {}};
    }
    case PlanQuantity::EngineRpm: {
        const double propellerRpm = Store(Divide(distancePerHour, PitchFactor(pitch)));
        const double solved = Store(Multiply(propellerRpm, gearRatio));
        return {solved, Store(RoundToInteger(solved)), {}};
    }
    default: {
        const double propellerRpm = Store(Divide(distancePerHour, PitchFactor(pitch)));
        const double solved = Store(Divide(engineRpm, propellerRpm));
        return {solved, RoundTo2Decimals(solved), {}};
    }
    }
}

Solution Solve(PlanQuantity unknown, const Values& v, SpeedUnit unit, bool cupped, char separator)
{
    try {
        return SolveUnguarded(unknown, v, unit, cupped, separator);
    } catch (const ArithmeticError&) {
        return Refuse("No solution: the numbers are out of range.");
    }
}

std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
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
        outcome.rangeProblem = "The RPM range needs a number in both fields, from and to.";
        return std::nullopt;
    }
    // Typed the other way round it is the same range.
    return RpmRange{std::min(*from, *to), std::max(*from, *to)};
}

std::vector<PitchRow> PitchTable(const Values& held, SpeedUnit unit, bool cupped, std::optional<RpmRange> range,
                                 char separator)
{
    std::vector<PitchRow> rows;
    for (int inches = -kInchesAround; inches <= kInchesAround; ++inches) {
        PitchRow row;
        row.inchesChanged = inches;
        row.engineRpm = "-";
        row.speed = "-";
        double pitch = 0;
        try {
            pitch = Store(Add(held[Index(PlanQuantity::Pitch)], static_cast<double>(inches)));
        } catch (const ArithmeticError&) {
            rows.push_back(row);
            continue;
        }
        // The row's pitch is the number its text shows, so that its speed is
        // the one "Calculate new" gives for that text.
        const std::string pitchText = WriteNumber(pitch, separator);
        pitch = ReadNumber(pitchText, separator).value_or(0);
        if (pitch > 0) {
            row.pitch = pitchText;
            Values v = held;
            v[Index(PlanQuantity::Pitch)] = pitch;
            const Solution rpm = Solve(PlanQuantity::EngineRpm, v, unit, cupped, separator);
            if (rpm.shown) {
                row.engineRpm = WriteNumber(*rpm.shown, separator);
                row.inRpmRange = range && range->from <= *rpm.shown && *rpm.shown <= range->to;
            }
            const Solution speed = Solve(PlanQuantity::Speed, v, unit, cupped, separator);
            if (speed.shown)
                row.speed = WriteNumber(*speed.shown, separator);
        }
        rows.push_back(row);
    }
    return rows;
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

PlanOutcome Plan(const PlanRequest& r)
{
    PlanOutcome outcome;
    outcome.solvedText = kNoSolution;
    const std::optional<RpmRange> range = ReadRange(r, outcome);

    const std::array<const std::string*, kQuantities> texts = {
        &r.fields.pitch, &r.fields.gearRatio, &r.fields.engineRpm, &r.fields.slipPercent, &r.fields.speed};
    Values values{};
    for (std::size_t i = 0; i < kQuantities; ++i) {
        const auto quantity = static_cast<PlanQuantity>(i);
        if (quantity == r.solveFor)
            continue;
        const std::optional<double> value = ReadNumber(*texts[i], r.separator);
        if (!value) {
            outcome.problem = std::string(PlanQuantityName(quantity)) + " is not a number.";
            return outcome;
        }
        if (*value < 0) {
            outcome.problem = std::string(PlanQuantityName(quantity)) + " cannot be negative.";
            return outcome;
        }
        values[i] = *value;
    }

    const Solution solution = Solve(r.solveFor, values, r.unit, r.cupped, r.separator);
    if (!solution.shown) {
        outcome.problem = solution.problem;
        return outcome;
    }
    outcome.solved = solution.solved;
    outcome.shown = solution.shown;
    outcome.solvedText = WriteNumber(*solution.shown, r.separator);

    // From here on the planner holds the solved value as it shows it.
    Values held = values;
    held[Index(r.solveFor)] = *solution.shown;
    if (r.withPitchTable)
        outcome.pitchTable = PitchTable(held, r.unit, r.cupped, range, r.separator);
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

}  // namespace velkaro
