/*
 * Decides what a run, a setup or a propeller must look like before it is stored, and turns a run's
 * readings into the figures kept with it. CheckedRun comes first: it refuses bad readings and
 * returns a copy with the date normalised, from which FiguresOf gets the figures through the core,
 * using the gear ratio, pitch and WOT range in RunContext. When a run is read back, Evaluate,
 * WarningsOf and StatusOf give its warnings and status. The checks and FiguresOf throw on a
 * refusal, whereas Evaluate hands the failure back inside its result.
 */
#include "run_values.h"

#include <array>
#include <cmath>
#include <string_view>

#include "conditions.h"
#include "failures.h"
#include "velkaro/core/run_date.h"

namespace velkaro::triallog {

namespace {

// NaN and the infinities are refused too, so later comparisons work on ordinary numbers.
bool Positive(double value) { return std::isfinite(value) && value > 0; }

// The month indexes the table directly and must be 1 to 12. February has 29 days in 2000 but 28 in
// 1900, as a century year is leap only when 400 divides it.
int DaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// "2026-06-14", "2026-06-14T10:32", "2026-06-14 10:32:05" -> the same with
// a T; anything else -> nullopt.
std::optional<std::string> NormalisedDateTime(std::string_view text)
{
    // Indexes the text without a bounds check, so the length test below must come before the first
    // call.
    const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() != 10 && text.size() != 16 && text.size() != 19)
        return std::nullopt;
    const auto year = digits(0, 4);
    const auto month = digits(5, 2);
    const auto day = digits(8, 2);
    // The month's range is tested before DaysInMonth uses it. 2026-02-29 fails here: 2026 is no
    // leap year, and 29 is above 28.
    if (!year || !month || !day || text[4] != '-' || text[7] != '-' || *month < 1 || *month > 12 || *day < 1 ||
        *day > DaysInMonth(*year, *month))
        return std::nullopt;
    std::string normal(text);
    if (text.size() == 10)
        return normal;
    if (text[10] != 'T' && text[10] != ' ')
        return std::nullopt;
    // Runs are sorted by this text, and a space sorts before T: stored as typed, "2026-06-14
    // 18:00" would come ahead of "2026-06-14T09:00".
    normal[10] = 'T';
    const auto hour = digits(11, 2);
    const auto minute = digits(14, 2);
    if (!hour || !minute || text[13] != ':' || *hour > 23 || *minute > 59)
        return std::nullopt;
    if (text.size() == 16)
        return normal;
    const auto second = digits(17, 2);
    if (!second || text[16] != ':' || *second > 59)
        return std::nullopt;
    return normal;
}

}  // namespace

int UnitCode(SpeedUnit unit) { return unit == SpeedUnit::Mph ? 1 : unit == SpeedUnit::Knots ? 2 : 0; }

// An unknown code reads as km/h, just as UnitCode gives 0 for a unit it does not name, so a new
// unit has to be added to both.
SpeedUnit UnitFromCode(std::int64_t code)
{
    return code == 1 ? SpeedUnit::Mph : code == 2 ? SpeedUnit::Knots : SpeedUnit::Kmh;
}

namespace {

TrialRunInput InputOf(const RunInput& run, const RunContext& context)
{
    return {.pitch = context.pitch,
            .gearRatio = context.gearRatio,
            .engineRpm = run.engineRpm,
            .cupped = context.cupped,
            .unit = run.unit,
            .speedOneWay = run.speedOneWay,
            .speedOtherWay = run.speedOtherWay,
            // A cruise step turns below the WOT range by design.
            .wotFrom = run.kind == RunKind::Cruise ? std::nullopt : context.wotFrom,
            .wotTo = run.kind == RunKind::Cruise ? std::nullopt : context.wotTo};
}

}  // namespace

TrialRunResult Evaluate(const RunInput& run, const RunContext& context)
{
    return EvaluateTrialRun(InputOf(run, context));
}

std::vector<std::string> WarningsOf(const TrialRunResult& result)
{
    std::vector<std::string> warnings;
    // A run that could not be worked out has no figures to warn about.
    if (result.failure)
        return warnings;
    if (result.negativeSlip)
        warnings.emplace_back(kNegativeSlipWarning);
    if (result.directionsApart)
        warnings.emplace_back(kDirectionsApartWarning);
    if (result.oneWay)
        warnings.emplace_back(kOneWayWarning);
    if (result.rpmOutsideWot)
        warnings.emplace_back(kRpmOutsideWotWarning);
    return warnings;
}

StoredFigures FiguresOf(const RunInput& run, const RunContext& context)
{
    // The same rule as the run form's, so that a reading the figures cannot
    // carry is refused here too, naming it, before it reaches a sum.
    if (const std::optional<std::string> beyond = ReadingBeyondArithmetic(InputOf(run, context)))
        throw Invalid(*beyond);
    const TrialRunResult result = Evaluate(run, context);
    if (result.failure)
        throw *result.failure;
    // Filled by position: the seven figures must keep the order of RunDerived's fields. A one-way
    // run or an RPM outside the WOT range brings a warning but does not set the flag.
    return {{result.twoWaySpeed,
             result.twoWayKmh,
             result.theoreticalKmh,
             result.slipPercent,
             result.twoWayKmhExact,
             result.slipExact,
             result.slipWithoutCupExact},
            result.negativeSlip || result.directionsApart,
            run.fuelFlow ? FuelFlowLitresPerHour(*run.fuelFlow, run.fuelFlowUnit) : std::nullopt};
}

// The order of the tests is the precedence: a run that is set aside, one way and flagged comes
// back as SetAside.
RunStatus StatusOf(bool setAside, bool oneWay, bool flagged)
{
    if (setAside)
        return RunStatus::SetAside;
    if (oneWay)
        return RunStatus::OneWay;
    return flagged ? RunStatus::Flagged : RunStatus::Counted;
}

RunInput CheckedRun(const RunInput& run)
{
    RunInput checked = run;
    const std::optional<std::string> dateTime = NormalisedDateTime(run.dateTime);
    if (!dateTime) {
        // The core's reading names a day or time that does not exist
        // ("There is no 31 February"); any other text is quoted here, made
        // printable, and the form the store takes is named.
        const std::optional<std::string> problem = ReadRunDate(run.dateTime, RegionalDateForm{}).problem;
        if (problem && problem->starts_with("There is no "))
            throw Invalid(*problem);
        throw Invalid("The date and time " + Quoted(run.dateTime) + " is not of the form 2026-06-14T10:32");
    }
    checked.dateTime = *dateTime;
    if (!Positive(run.engineRpm))
        throw Invalid("The RPM must be a number above 0");
    if (!Positive(run.speedOneWay))
        throw Invalid("The speed one way must be a number above 0");
    if (run.speedOtherWay && !Positive(*run.speedOtherWay))
        throw Invalid("The speed the other way must be a number above 0");
    // The flow must also convert to litres per hour; otherwise FiguresOf would store it as if no
    // flow had been given.
    if (run.fuelFlow && (!Positive(*run.fuelFlow) || !FuelFlowLitresPerHour(*run.fuelFlow, run.fuelFlowUnit)))
        throw Invalid("The fuel flow must be a number above 0");
    CheckConditions(run.conditions);
    return checked;
}

void CheckSetup(const BoatSetup& setup)
{
    if (setup.name.empty())
        throw Invalid("The setup needs a name");
    if (!Positive(setup.gearRatio))
        throw Invalid("The gear ratio must be a number above 0");
    if ((setup.wotFrom && !Positive(*setup.wotFrom)) || (setup.wotTo && !Positive(*setup.wotTo)))
        throw Invalid("The WOT range must be given in RPM above 0");
    // Either end may be missing, and equal ends pass, such as 5500 to 5500.
    if (setup.wotFrom && setup.wotTo && *setup.wotFrom > *setup.wotTo)
        throw Invalid("The WOT range must run from the lower to the higher RPM");
    if (setup.tankLitres && !Positive(*setup.tankLitres))
        throw Invalid("The tank size must be a number of litres above 0");
    if (setup.planingKmh && !Positive(*setup.planingKmh))
        throw Invalid("The planing speed must be a number above 0");
}

void CheckPropeller(const Propeller& propeller)
{
    if (propeller.label.empty())
        throw Invalid("The propeller needs a label");
    if (!Positive(propeller.pitch))
        throw Invalid("The pitch must be a number above 0");
    // NaN < 0 is false, so the finite test is needed as well. Unlike the pitch, a diameter of 0 is
    // accepted.
    if (!std::isfinite(propeller.diameter) || propeller.diameter < 0)
        throw Invalid("The diameter must be a number not below 0");
    if (propeller.blades < 0)
        throw Invalid("The number of blades must not be below 0");
}

}  // namespace velkaro::triallog
