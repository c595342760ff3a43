/*
 * Works out fuel economy, range on a tank and hole shot times from measured runs. Economy is the
 * centre: it joins a two-way speed in km/h with a fuel flow, and the best step, the range and the
 * economy at an RPM are built on it. Unusable input or a failed arithmetic step gives an empty
 * optional instead of an exception, and callers skip or pass on that empty result.
 */
#include "velkaro/core/cruise_economy.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

#include "speed_steps.h"
#include "velkaro/core/arithmetic.h"

namespace velkaro {

namespace {

// Parsed from decimal text straight to 64 bits; a double literal would bring its 53-bit rounding
// along. Built once, on the first call.
const Extended& LitresPerUsGallon()
{
    static const Extended litres = Extended::FromText("3.785411784");
    return litres;
}

// Zero is refused along with negatives, infinities and NaN, since speeds and flows end up as
// divisors.
bool Usable(double value) { return std::isfinite(value) && value > 0; }

// A figure of the arithmetic, or nothing where it fails.
template <class Step>
std::optional<double> Figure(Step step)
{
    // Only ArithmeticError becomes an empty result; another exception passes through.
    try {
        const double value = step();
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    } catch (const ArithmeticError&) {
        return std::nullopt;
    }
}

}  // namespace

// The per100Km choice counts for km/h alone; mph and knots have one economy unit each.
EconomyUnit EconomyUnitFor(SpeedUnit unit, bool per100Km)
{
    switch (unit) {
    case SpeedUnit::Mph:
        return EconomyUnit::MilesPerUsGallon;
    case SpeedUnit::Knots:
        return EconomyUnit::NauticalMilesPerUsGallon;
    case SpeedUnit::Kmh:
        break;
    }
    return per100Km ? EconomyUnit::LitresPer100Km : EconomyUnit::KmPerLitre;
}

const char* EconomyUnitName(EconomyUnit unit)
{
    switch (unit) {
    case EconomyUnit::LitresPer100Km:
        return "l/100 km";
    case EconomyUnit::MilesPerUsGallon:
        return "mpg (US)";
    case EconomyUnit::NauticalMilesPerUsGallon:
        return "nmpg (US)";
    case EconomyUnit::KmPerLitre:
        break;
    }
    return "km/l";
}

// 10 US gallons per hour become 37.85411784 litres per hour; a flow so large that the product
// overflows gives nothing.
std::optional<double> FuelFlowLitresPerHour(double flow, FuelFlowUnit unit)
{
    if (!Usable(flow))
        return std::nullopt;
    if (unit == FuelFlowUnit::LitresPerHour)
        return flow;
    return Figure([&] { return Store(Multiply(flow, LitresPerUsGallon())); });
}

std::optional<double> Economy(double twoWayKmh, double flow, FuelFlowUnit flowUnit, EconomyUnit unit)
{
    if (!Usable(twoWayKmh) || !Usable(flow))
        return std::nullopt;
    const detail::DecimalConstants& k = detail::Constants();
    switch (unit) {
    case EconomyUnit::MilesPerUsGallon:
    case EconomyUnit::NauticalMilesPerUsGallon: {
        const Extended& kmPer = unit == EconomyUnit::MilesPerUsGallon ? k.kmPerMile : k.kmPerNauticalMile;
        return Figure([&] {
            // A flow already in US gallons is used as it is, sparing it a conversion to litres and
            // back with two more roundings.
            const double gallons =
                flowUnit == FuelFlowUnit::UsGallonsPerHour ? flow : Store(Divide(flow, LitresPerUsGallon()));
            const double speed = Store(Divide(twoWayKmh, kmPer));
            return Store(Divide(speed, gallons));
        });
    }
    case EconomyUnit::LitresPer100Km:
    case EconomyUnit::KmPerLitre:
        break;
    }
    const std::optional<double> litres = FuelFlowLitresPerHour(flow, flowUnit);
    if (!litres)
        return std::nullopt;
    // The one unit where less is better: 20 l/h at 50 km/h is 20 * 100 / 50 = 40 l/100 km, while
    // the same run gives 50 / 20 = 2.5 km/l.
    if (unit == EconomyUnit::LitresPer100Km)
        return Figure([&] { return Store(Divide(Store(Multiply(*litres, 100.0)), twoWayKmh)); });
    return Figure([&] { return Store(Divide(twoWayKmh, *litres)); });
}

// Compares in km per litre, where more is better, so steps with different flow units rank
// together. Equal economy goes to the lower RPM, and at equal RPM the earlier step stays. Empty
// when no step has a usable speed and flow.
std::optional<CruiseStep> BestEconomyStep(const std::vector<CruiseStep>& steps)
{
    std::optional<CruiseStep> best;
    std::optional<double> bestKmPerLitre;
    for (const CruiseStep& step : steps) {
        const std::optional<double> economy =
            Economy(step.twoWayKmh, step.flow, step.flowUnit, EconomyUnit::KmPerLitre);
        if (!economy)
            continue;
        // best and bestKmPerLitre are set together, so testing best first keeps the empty figure
        // from being read.
        if (!best || *economy > *bestKmPerLitre || (*economy == *bestKmPerLitre && step.engineRpm < best->engineRpm)) {
            best = step;
            bestKmPerLitre = economy;
        }
    }
    return best;
}

// Range is economy times tank, converted from km last: 2.5 km/l on 200 litres is 500 km.
std::optional<double> RangeOnTank(const CruiseStep& step, double tankLitres, SpeedUnit unit)
{
    if (!Usable(tankLitres))
        return std::nullopt;
    const std::optional<double> kmPerLitre = Economy(step.twoWayKmh, step.flow, step.flowUnit, EconomyUnit::KmPerLitre);
    if (!kmPerLitre)
        return std::nullopt;
    const detail::DecimalConstants& k = detail::Constants();
    return Figure([&] {
        const double km = Store(Multiply(*kmPerLitre, tankLitres));
        switch (unit) {
        case SpeedUnit::Mph:
            return Store(Divide(km, k.kmPerMile));
        case SpeedUnit::Knots:
            return Store(Divide(km, k.kmPerNauticalMile));
        case SpeedUnit::Kmh:
            break;
        }
        return km;
    });
}

// Interpolates linearly between the nearest measured RPMs on either side and never extrapolates.
// With 2.0 at 3000 and 1.0 at 4000, 3250 has a share of 0.25 and gives 2.0 - 0.25 = 1.75.
std::optional<double> EconomyAtRpm(const std::vector<CruiseStep>& steps, double engineRpm, EconomyUnit unit)
{
    if (!std::isfinite(engineRpm))
        return std::nullopt;
    // Each measured RPM once, with the mean economy of its steps.
    std::map<double, std::pair<double, int>> byRpm;
    // A NaN RPM as a key would break the map's ordering, so steps without a finite RPM are left
    // out.
    for (const CruiseStep& step : steps)
        if (const std::optional<double> economy = Economy(step.twoWayKmh, step.flow, step.flowUnit, unit);
            economy && std::isfinite(step.engineRpm)) {
            auto& [sum, count] = byRpm[step.engineRpm];
            sum += *economy;
            ++count;
        }
    if (byRpm.empty())
        return std::nullopt;
    const auto mean = [](const std::pair<double, int>& entry) { return entry.first / entry.second; };
    // The first measured RPM not below the one asked for; none means the request lies above the
    // measured range.
    const auto above = byRpm.lower_bound(engineRpm);
    if (above == byRpm.end())
        return std::nullopt;
    if (above->first == engineRpm)
        return mean(above->second);
    // The request lies below the lowest measured RPM, and there is no entry before begin for
    // std::prev to reach.
    if (above == byRpm.begin())
        return std::nullopt;
    const auto below = std::prev(above);
    const double share = (engineRpm - below->first) / (above->first - below->first);
    return mean(below->second) + (mean(above->second) - mean(below->second)) * share;
}

// Times that are not finite and above 0 count neither in the best nor in the average: 5.2, 0 and
// 4.8 give best 4.8, average 5.0 and count 2.
std::optional<TimeFigures> HoleShotFigures(const std::vector<double>& seconds)
{
    TimeFigures figures;
    double sum = 0;
    for (const double time : seconds) {
        if (!Usable(time))
            continue;
        figures.best = figures.count == 0 ? time : std::min(figures.best, time);
        sum += time;
        ++figures.count;
    }
    if (figures.count == 0)
        return std::nullopt;
    figures.average = sum / figures.count;
    return figures;
}

}  // namespace velkaro
