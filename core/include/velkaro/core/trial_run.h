#pragma once

// One test run of the test log worked out as the calculator would: the GPS
// speeds turned into km/h, the two directions averaged, the theoretical speed
// of "Calculate new" (slip 0, the cup bonus added) and the slip of
// "Calculate slip" against it, in the same extended arithmetic, each
// quantity stored as a double before the next step reads it.
//
//   one way km/h   = speed            (km/h)
//                  = speed x 1.609    (mph)
//                  = speed x 1.852    (knots)
//   two-way km/h   = (one way km/h + other way km/h) / 2, or the one way
//                    alone when there is no other way
//   theoretical    = 2.54 x pitch x 60 x (RPM / gear ratio) / 100000 (+ 4.2 if cupped)
//   slip %         = (theoretical - two-way km/h) x 100 / theoretical
// The speeds are rounded to 2 decimals. The slip is the one "Calculate
// slip" shows once "Use in calculator" has written the run into the
// calculator: its fields hold the pitch, gear ratio and RPM as number texts
// and the GPS field the two-way km/h rounded to 2 decimals, so the slip is
// worked out from that rounded speed, not from the unrounded one (43.2 knots
// is 80.0064 km/h, written "80.01").
//
// Example: pitch 21, gear ratio 1.87, RPM 5500, not cupped, 80 km/h one way
// only -> theoretical 94.1294117647059 km/h, slip 15.01 (what "Calculate
// slip" shows for "80"); 78 and 82 km/h -> the same.

#include <optional>
#include <string>
#include <string_view>

#include "velkaro/core/arithmetic.h"
#include "velkaro/core/planner.h"  // SpeedUnit

namespace velkaro {

struct TrialRunInput {
    double pitch = 0;      // inches
    double gearRatio = 0;  // engine revolutions per propeller revolution
    double engineRpm = 0;
    bool cupped = false;
    SpeedUnit unit = SpeedUnit::Kmh;
    double speedOneWay = 0;                 // in `unit`
    std::optional<double> speedOtherWay{};  // in `unit`
    std::optional<double> wotFrom{};        // the setup's WOT range, RPM
    std::optional<double> wotTo{};
};

// What a run shows beside its readings. Each warning is checked on its own.
struct TrialRunResult {
    double twoWaySpeed = 0;     // in the run's unit, rounded to 2 decimals
    double twoWayKmh = 0;       // rounded to 2 decimals
    double theoreticalKmh = 0;  // unrounded, as the calculator keeps it
    double slipPercent = 0;     // rounded to 2 decimals
    // The same figures before their one rounding, for the log's means: a
    // mean of rounded values drifts (80.006, 80.006 and 80.002 are 80.0047
    // on average, not 80.01).
    double twoWayKmhExact = 0;
    double slipExact = 0;
    // A cupped propeller's slip against the theoretical speed without the
    // cup bonus, unrounded, so that it can stand beside an uncupped one's;
    // the same as slipExact when not cupped.
    double slipWithoutCupExact = 0;
    bool negativeSlip = false;
    // |one way - other way| x 100 / the slower of the two > 10, worked out
    // exactly on the decimals as typed (each speed's shortest decimal text):
    // 80 and 88, 7 and 7.7, 31 and 34.1 are 10 % apart (no warning),
    // 80 and 88.01 are more.
    bool directionsApart = false;
    // No speed the other way: current and wind are in the speed.
    bool oneWay = false;
    // RPM below `wotFrom` or above `wotTo`; a bound that is not given is not checked.
    bool rpmOutsideWot = false;
    std::optional<ArithmeticError> failure{};  // e.g. gear ratio 0: the values above are not set
};

inline constexpr const char* kNegativeSlipWarning = "Negative slip: check the tachometer, the pitch and the gear ratio";
inline constexpr const char* kDirectionsApartWarning =
    "The two directions are more than 10 % apart: current or wind. Run again";
inline constexpr const char* kRpmOutsideWotWarning = "The RPM lies outside the WOT range of the setup";
inline constexpr const char* kOneWayWarning = "Measured in one direction only: current and wind are not cancelled out";

TrialRunResult EvaluateTrialRun(const TrialRunInput& input);

// The largest RPM or speed a run may hold. The log's figures round RPMs and
// speeds, in any unit, through a 64-bit integer of whole RPM or hundredths
// (9.2E18 at most): 1E16 knots are 1.852E18 hundredths of a km/h, well
// inside, and averages never exceed their largest run.
inline constexpr double kLargestRunReading = 1e16;

// Why a run's readings cannot be worked out, naming the reading to change
// ("The RPM is too large to be worked out"), or nullopt when they can: a
// reading above kLargestRunReading, or one whose ordinary value would let a
// failing EvaluateTrialRun succeed (speed 1E300 km/h against a theoretical
// speed of 1 km/h overflows the slip). A failure that no reading causes
// (gear ratio 0) is left to EvaluateTrialRun's `failure`.
std::optional<std::string> ReadingBeyondArithmetic(const TrialRunInput& input);

// The calculator's field texts as "Use in calculator" writes them for a
// run: pitch, gear ratio and RPM as number texts, and the GPS field the
// two-way km/h rounded to 2 decimals (TrialRunResult::twoWayKmh).
struct RunCalculatorTexts {
    std::string pitch;
    std::string gearRatio;
    std::string engineRpm;
    std::string gpsSpeedKmh;
};
RunCalculatorTexts CalculatorTextsOfRun(double pitch, double gearRatio, double engineRpm, double twoWayKmh,
                                        char separator);

// A km/h value in `unit`, divided by the calculator's own constants and
// rounded to 2 decimals as "Calculate new" rounds mph and knots:
// 84.72 km/h -> 52.65 mph, 45.75 knots. Throws ArithmeticError on overflow.
double SpeedFromKmh(double kmh, SpeedUnit unit);

// A speed measured in `from` shown in `to`: through km/h by the same
// constants, rounded once to 2 decimals at the end, so that a report in
// another unit does not round twice: 10.02 mph -> 8.71 knots (8.70 when the
// km/h were rounded first). Throws ArithmeticError on overflow.
double SpeedInUnit(double speed, SpeedUnit from, SpeedUnit to);

// A speed in `unit` as km/h through the calculator's constants, unrounded;
// nothing where it is not a finite number or the arithmetic cannot carry it.
std::optional<double> SpeedToKmh(double speed, SpeedUnit unit);

// Back from SpeedUnitName's texts (exactly these), nullopt otherwise.
std::optional<SpeedUnit> SpeedUnitFromName(std::string_view name);

}  // namespace velkaro
