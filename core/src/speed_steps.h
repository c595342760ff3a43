#pragma once

// The arithmetic of "Calculate new" after its fields are read, shared by the
// command and by the propeller planner so that both show the same digits.

#include "velkaro/core/arithmetic.h"
#include "velkaro/core/calculation.h"

namespace velkaro::detail {

inline constexpr double kMinutesPerHour = 60;
inline constexpr double kCmPerKm = 100000;
inline constexpr double kPercent = 100;

// The constants with a fraction enter at extended precision: the extended
// value nearest to the decimal, as the literal 2.54L gives it on the x87.
struct DecimalConstants {
    Extended cmPerInch = Extended::FromText("2.54");
    Extended kmPerMile = Extended::FromText("1.609");
    Extended kmPerNauticalMile = Extended::FromText("1.852");
    Extended cupBonusKmh = Extended::FromText("4.2");  // added to both speeds when cupped
};

const DecimalConstants& Constants();

// From pitch, gear ratio, RPM and slip in `s` to the three rounded speeds,
// each quantity stored before the next step reads it. Throws ArithmeticError
// at the failing step, leaving what was stored before it.
void ComputeSpeed(CalculationState& s, bool cupped);

}  // namespace velkaro::detail
