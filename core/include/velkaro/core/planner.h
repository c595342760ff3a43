#pragma once

// The propeller planner: the speed relation of "Calculate new" solved for any
// one of its five quantities from the other four, and what whole-inch pitch
// changes do to RPM and speed.
//
// The speed is computed by the very steps of "Calculate new" (same extended
// arithmetic, same rounding, the cup bonus added after rounding), so it shows
// the same digits. A pitch, gear ratio or RPM of 0, which "Calculate new"
// would replace by its default, is no solution here. The
// other four are solved backwards through the same relation in the same
// arithmetic, each step stored as a double before the next reads it:
//   speed km/h = 2.54 x pitch x 60 x (RPM / gear ratio) / 100000
//                x (1 - slip / 100), rounded to 2 decimals, + 4.2 if cupped.
// Example (','): pitch "21", gear "1,87", RPM "5500", slip "10", not cupped
// -> speed "84,72"; speed "84,72", gear "1,87", RPM "5500", slip "10" ->
// pitch "21".
//
// Where there is no solution the outcome says why in words, naming the field
// and the fix; it never holds an infinity or a NaN. Results no boat gives
// are still solved, with a note.

#include <optional>
#include <string>
#include <vector>

#include "velkaro/core/calculation.h"

namespace velkaro {

enum class PlanQuantity { Pitch, GearRatio, EngineRpm, Slip, Speed };
enum class SpeedUnit { Kmh, Mph, Knots };
// "km/h", "mph", "knots".
const char* SpeedUnitName(SpeedUnit unit);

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

// One row of the pitch table. The rows are whole inches around the pitch
// rounded to the nearest inch; a pitch between whole inches gets a row of
// its own among them. The two columns are separate what-ifs: the RPM the
// row's pitch would turn at the same speed and slip, and the speed it would
// give at the same RPM and slip. The row of the fields' own pitch shows the
// fields' own RPM and speed.
struct PitchRow {
    int inchesChanged = 0;   // whole inches from the rounded pitch, -3 ... +3; 0 for the current row
    std::string pitch;       // "" where the pitch would not be above 0
    std::string engineRpm;   // at the same speed and slip; "-" where none
    std::string speed;       // at the same RPM and slip, as "Calculate new" shows it; "-" where none
    std::string speedFixed;  // the same with 2 decimals, for a column that lines up; "-" where none
    bool inRpmRange = false;
    bool current = false;    // the fields' own pitch
    bool suggested = false;  // the whole-inch pitch nearest the middle of the RPM range
};

// The whole-inch pitch whose RPM at the same speed and slip comes nearest
// the middle of the wide-open-throttle range: for pitch p at RPM n that RPM
// is n x p / P for pitch P. On a tie the larger pitch (lower RPM) wins.
struct PitchSuggestion {
    int inches = 0;
    double engineRpm = 0;  // whole
    bool inRange = false;
};
std::optional<PitchSuggestion> SuggestPitch(double pitch, double engineRpm, double rangeFrom, double rangeTo);

// Which of the planner's fields a message is about.
enum class PlanField { Pitch, GearRatio, EngineRpm, Slip, Speed, RangeFrom, RangeTo };

struct PlanOutcome {
    // The solved value unrounded, and as shown: pitch, gear ratio and slip to
    // 2 decimals, RPM whole, speed as "Calculate new" rounds it.
    std::optional<double> solved;
    std::optional<double> shown;
    std::string solvedText;              // the number shown, or "no solution"
    std::optional<std::string> problem;  // why there is no solution, in words: the field and the fix
    // The fields the problem or the range problem is about, to be marked.
    std::vector<PlanField> faultyFields;
    // Nothing typed yet: the problem is a hint, not a fault.
    bool nothingTyped = false;
    // Whole-inch rows around the pitch, when there is a solution and it was asked for.
    std::vector<PitchRow> pitchTable;
    std::optional<std::string> rangeProblem;  // the RPM range did not read
    // With a solution and an RPM range: "22 in: 5436 RPM, nearest the middle of 5000-5800".
    std::optional<PitchSuggestion> suggestion;
    std::optional<std::string> suggestionText;
    // Results no boat gives, still computed: a short note each that the
    // input may be mistyped.
    std::vector<std::string> notes;
    // When cupped, with a solution: the slip through the speed relation and
    // the one "Calculate slip" shows for the same speed, both named.
    std::optional<std::string> cuppedSlips;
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
// speed (km/h) only when it reads as a number other than 0. The calculator
// as it starts (every field 0 or empty) gives empty fields. The calculator's
// fields are not changed.
struct PlanStart {
    PlanFields fields;  // speed "" when not taken
    bool measuredSpeedTaken = false;
};
PlanStart PlanFromCalculator(const SpeedFields& calculator, const std::string& measuredSpeed, char separator);

// A typed speed in another unit, through the calculator's own constants
// (1.609 km per mile, 1.852 km per nautical mile), to 2 decimals; nothing
// when the text does not read, so that it is left as typed.
std::optional<std::string> ConvertSpeedText(const std::string& text, SpeedUnit from, SpeedUnit to, char separator);

// A number to exactly 2 decimals: 84.7 -> "84,70".
std::string WriteTwoDecimals(double value, char separator);

}  // namespace velkaro
