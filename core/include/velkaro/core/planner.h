#pragma once

// The propeller planner: the speed relation of "Calculate new" solved for any
// one of its five quantities from the other four, and what whole-inch pitch
// changes do to RPM and speed.
//
// The speed is computed by the very steps of "Calculate new" (same extended
// arithmetic, same rounding, the cup bonus added after rounding), so it shows
// the same digits; only the replacement of 0 by a default is left out. The
// other four are solved backwards through the same relation in the same
// arithmetic, each step stored as a double before the next reads it:
//   speed km/h = 2.54 x pitch x 60 x (RPM / gear ratio) / 100000
//                x (1 - slip / 100), rounded to 2 decimals, + 4.2 if cupped.
// Example (','): pitch "21", gear "1,87", RPM "5500", slip "10", not cupped
// -> speed "84,72"; speed "84,72", gear "1,87", RPM "5500", slip "10" ->
// pitch "21".
//
// Where there is no solution the outcome says why in words; it never holds
// an infinity or a NaN.

#include <optional>
#include <string>
#include <vector>

#include "velkaro/core/calculation.h"

namespace velkaro {

enum class PlanQuantity { Pitch, GearRatio, EngineRpm, Slip, Speed };
enum class SpeedUnit { Kmh, Mph, Knots };

// The planner's fields as typed; the one solved for is not read.
struct PlanFields {
    std::string pitch;        // inches
    std::string gearRatio;    // engine revolutions per propeller revolution
    std::string engineRpm;    // at wide-open throttle
    std::string slipPercent;  // percent
    std::string speed;        // in the chosen unit
};

struct PlanRequest {
    PlanQuantity solveFor = PlanQuantity::Speed;
    PlanFields fields;
    SpeedUnit unit = SpeedUnit::Kmh;
    bool cupped = false;
    // The engine's wide-open-throttle range in RPM; both empty: none.
    std::string rpmRangeFrom;
    std::string rpmRangeTo;
    char separator = '.';
    // The table around the pitch costs fourteen more solutions; off where
    // only the solved value is wanted.
    bool withPitchTable = true;
};

// One whole-inch pitch step around the current pitch.
struct PitchRow {
    int inchesChanged = 0;  // -3 ... +3
    std::string pitch;      // "" where the pitch would not be above 0
    std::string engineRpm;  // at the same speed and slip; "-" where none
    std::string speed;      // at the same RPM and slip, as "Calculate new" shows it; "-" where none
    bool inRpmRange = false;
};

struct PlanOutcome {
    // The solved value unrounded, and as shown: pitch, gear ratio and slip to
    // 2 decimals, RPM whole, speed as "Calculate new" rounds it.
    std::optional<double> solved;
    std::optional<double> shown;
    std::string solvedText;              // the number shown, or "no solution"
    std::optional<std::string> problem;  // why there is no solution, in words
    // Seven rows, -3 to +3 inches, when there is a solution and it was asked for.
    std::vector<PitchRow> pitchTable;
    std::optional<std::string> rangeProblem;  // the RPM range did not read
    // Pitch, gear ratio, RPM and slip as the calculator's fields would take
    // them, when there is a solution.
    std::optional<SpeedFields> forCalculator;
};

inline constexpr const char* kNoSolution = "no solution";

// Name of a quantity as its field's label shows it: "Propeller pitch".
const char* PlanQuantityName(PlanQuantity quantity);

PlanOutcome Plan(const PlanRequest& request);

// What the planner takes from the calculator's fields when it opens: each
// text read and written again by the number rules (" 1,870" -> "1,87"), a
// text that does not read kept as it is, so the planner names it; the GPS
// speed (km/h) only when it reads as a number other than 0. The calculator's
// fields are not changed.
struct PlanStart {
    PlanFields fields;  // speed "" when not taken
    bool measuredSpeedTaken = false;
};
PlanStart PlanFromCalculator(const SpeedFields& calculator, const std::string& measuredSpeed, char separator);

}  // namespace velkaro
