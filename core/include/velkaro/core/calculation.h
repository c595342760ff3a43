#pragma once

// The two commands of the calculator, free of any window: the caller hands in
// the field texts, gets back the texts to show, and applies them in the order
// the fields below are listed. A failing arithmetic step ends the command:
// `failure` holds it, the state keeps what was stored before that step, the
// rewritten input fields still apply, the result texts do not.

#include <optional>
#include <string>

#include "velkaro/core/arithmetic.h"

namespace velkaro {

// Kept for the whole run; never reset, never saved.
struct CalculationState {
    double pitch = 0;             // inches
    double gearRatio = 0;         // engine revolutions per propeller revolution
    double engineRpm = 0;         // at wide-open throttle
    double slipPercent = 0;       // assumed
    double pitchFactor = 0;       // 2.54 * pitch * 60
    double propellerRpm = 0;      // engineRpm / gearRatio
    double theoreticalSpeed = 0;  // km/h, including the cup bonus
    double slipLoss = 0;          // km/h
    bool cupped = false;
    double speedKmh = 0;
    double speedMph = 0;
    double speedKnots = 0;
    double measuredSpeed = 0;   // km/h, from GPS
    double speedShortfall = 0;  // theoreticalSpeed - measuredSpeed
    double measuredSlip = 0;    // percent
};

inline constexpr const char* kSpeedInputWarning =
    "Bitte Komma benutzen und keine buchstaben!! / Use commas and do not use letters";
inline constexpr const char* kSlipInputWarning =
    "Bitte Komma benutzen und keine Buchstaben!! / Use commas and do not use letters";

struct SpeedFields {
    std::string pitch;        // Edit4
    std::string gearRatio;    // Edit3
    std::string engineRpm;    // Edit1
    std::string slipPercent;  // Edit2

    friend bool operator==(const SpeedFields&, const SpeedFields&) = default;
};

struct SpeedCaptions {
    std::string kmh;    // StaticText1
    std::string mph;    // StaticText2
    std::string knots;  // StaticText3

    friend bool operator==(const SpeedCaptions&, const SpeedCaptions&) = default;
};

struct SpeedOutcome {
    std::optional<std::string> warning;      // shown first, when a field did not read
    SpeedFields fields;                      // always written back, before computing
    std::optional<SpeedCaptions> captions;   // only when everything succeeded
    std::optional<ArithmeticError> failure;  // the step that ended the command
};

struct SlipOutcome {
    std::optional<std::string> warning;
    std::optional<std::string> measuredSpeed;  // Edit5, only on success
    std::optional<std::string> slipCaption;    // StaticText5, only on success
    std::optional<ArithmeticError> failure;
};

// "Calculate new". Zero pitch, RPM and gear ratio become 19, 1000 and 2.
// Example (','): "21", "1,87", "5500", "10", not cupped -> "84,72", "52,65", "45,75".
SpeedOutcome CalculateSpeed(CalculationState& state, const SpeedFields& fields, bool cupped, char separator);

// "Calculate slip" against the theoretical speed of the last "Calculate new".
// Example (','): after the example above, "80" -> Edit5 "80", slip "15,01".
SlipOutcome CalculateSlip(CalculationState& state, const std::string& measuredSpeed, char separator);

}  // namespace velkaro
