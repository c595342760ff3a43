#pragma once

// The test log's part-throttle figures: fuel economy from a cruise step's
// speed and fuel flow, the best-economy step of a propeller, the range on a
// full tank, the economy at an RPM between two steps, and the best and
// average hole-shot times.
//
//   litres per hour = US gallons per hour x 3.785411784 (the US gallon, exactly)
//   km/l            = two-way km/h / litres per hour
//   l/100 km        = litres per hour x 100 / two-way km/h
//   mpg (US)        = (km/h / 1.609) / US gallons per hour
//   nmpg (US)       = (km/h / 1.852) / US gallons per hour
// with the calculator's own 1.609 km per mile and 1.852 km per nautical
// mile, in the calculator's extended arithmetic, each quantity stored as a
// double before the next step reads it; a figure is rounded to 2 decimals
// only to be shown.
//
// Example: 48 km/h at 16 l/h -> 3 km/l, 33.33 l/100 km; 30 mph (48.27 km/h)
// at 4 US gal/h -> 7.5 mpg.

#include <optional>
#include <vector>

#include "velkaro/core/planner.h"  // SpeedUnit

namespace velkaro {

enum class FuelFlowUnit { LitresPerHour, UsGallonsPerHour };

enum class EconomyUnit { KmPerLitre, LitresPer100Km, MilesPerUsGallon, NauticalMilesPerUsGallon };

// The economy unit that goes with the speeds shown: km/h -> km/l (or
// l/100 km when `per100Km`), mph -> mpg (US), knots -> nautical miles per US
// gallon.
EconomyUnit EconomyUnitFor(SpeedUnit unit, bool per100Km = false);

// "km/l", "l/100 km", "mpg (US)", "nmpg (US)".
const char* EconomyUnitName(EconomyUnit unit);

// Nothing where there is no figure: no speed or no fuel flow (0 or less),
// or a value the arithmetic cannot carry.
std::optional<double> FuelFlowLitresPerHour(double flow, FuelFlowUnit unit);
std::optional<double> Economy(double twoWayKmh, double flow, FuelFlowUnit flowUnit, EconomyUnit unit);

// One cruise step of a propeller, unrounded.
struct CruiseStep {
    double engineRpm = 0;
    double twoWayKmh = 0;
    double flow = 0;
    FuelFlowUnit flowUnit = FuelFlowUnit::LitresPerHour;
};

// The step that goes furthest on a litre (l/100 km: the fewest litres); on
// equal economy the lower RPM. Nothing without a step that has a figure.
std::optional<CruiseStep> BestEconomyStep(const std::vector<CruiseStep>& steps);

// How far a full tank goes at a step's economy, in km, statute miles or
// nautical miles as `unit` shows speeds.
std::optional<double> RangeOnTank(const CruiseStep& step, double tankLitres, SpeedUnit unit);

// The economy at `engineRpm` on the straight line between the two steps
// around it (a step at exactly that RPM: its own; several at one RPM: their
// mean). Nothing outside the steps' RPM span: the log does not guess beyond
// what was measured.
std::optional<double> EconomyAtRpm(const std::vector<CruiseStep>& steps, double engineRpm, EconomyUnit unit);

// Times from standstill in seconds (to plane, or to the chosen speed).
struct TimeFigures {
    double best = 0;     // the shortest
    double average = 0;  // unrounded
    int count = 0;
};
// Nothing without a time above 0.
std::optional<TimeFigures> HoleShotFigures(const std::vector<double>& seconds);

}  // namespace velkaro
