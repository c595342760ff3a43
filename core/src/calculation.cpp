/*
 * Turns the calculator's field texts into speed and slip figures and writes them back as text with
 * the caller's separator. Both calculations work on one CalculationState that outlives the call:
 * the speed calculation leaves the theoretical speed there, and the slip calculation divides by
 * it, so speed has to come first. Text that does not read gives a warning, and an arithmetic
 * failure is handed back in the outcome.
 */
#include "velkaro/core/calculation.h"

#include "speed_steps.h"
#include "velkaro/core/number_text.h"

namespace velkaro {

namespace {

using detail::kPercent;

constexpr double kDefaultPitch = 19;
constexpr double kDefaultEngineRpm = 1000;
constexpr double kDefaultGearRatio = 2;

// Reads the fields in order into their quantities; stops at the first text
// that is not a number, leaving the rest as they were.
bool ReadAll(std::initializer_list<std::pair<const std::string*, double*>> fields, char separator)
{
    for (const auto& [text, quantity] : fields) {
        const std::optional<double> value = ReadNumber(*text, separator);
        if (!value)
            return false;
        *quantity = *value;
    }
    return true;
}

// Slip is the shortfall as a percentage of the theoretical speed: 80 against a measured 72 gives 8
// * 100 / 80 = 10. The measured speed is rounded last, so the slip comes from the speed as typed.
// A theoretical speed of 0 throws at the division, after speedShortfall has been overwritten.
void ComputeSlip(CalculationState& s)
{
    s.speedShortfall = Store(Subtract(s.theoreticalSpeed, s.measuredSpeed));
    s.measuredSlip = Store(Divide(Multiply(s.speedShortfall, kPercent), s.theoreticalSpeed));
    s.measuredSlip = RoundTo2Decimals(s.measuredSlip);
    s.measuredSpeed = RoundTo2Decimals(s.measuredSpeed);
}

}  // namespace

SpeedOutcome CalculateSpeed(CalculationState& state, const SpeedFields& fields, bool cupped, char separator)
{
    SpeedOutcome outcome;
    const bool allRead = ReadAll({{&fields.pitch, &state.pitch},
                                  {&fields.gearRatio, &state.gearRatio},
                                  {&fields.engineRpm, &state.engineRpm},
                                  {&fields.slipPercent, &state.slipPercent}},
                                 separator);
    // The calculation goes on after a warning, with the quantities read so far and the state's
    // earlier values for the rest.
    if (!allRead)
        outcome.warning = kSpeedInputWarning;

    if (state.pitch == 0)
        state.pitch = kDefaultPitch;
    if (state.engineRpm == 0)
        state.engineRpm = kDefaultEngineRpm;
    if (state.gearRatio == 0)
        state.gearRatio = kDefaultGearRatio;

    // Written before the calculation, so the fields show the defaults put in even when a step
    // fails.
    outcome.fields = {WriteNumber(state.pitch, separator),
                      WriteNumber(state.gearRatio, separator),
                      WriteNumber(state.engineRpm, separator),
                      WriteNumber(state.slipPercent, separator)};

    try {
        detail::ComputeSpeed(state, cupped);
    } catch (const ArithmeticError& e) {
        outcome.failure = e;
        return outcome;
    }
    outcome.captions = SpeedCaptions{WriteNumber(state.speedKmh, separator),
                                     WriteNumber(state.speedMph, separator),
                                     WriteNumber(state.speedKnots, separator)};
    return outcome;
}

SlipOutcome CalculateSlip(CalculationState& state, const std::string& measuredSpeed, char separator)
{
    SlipOutcome outcome;
    // If the text does not read, the slip is worked out again from the measured speed already in
    // the state.
    if (!ReadAll({{&measuredSpeed, &state.measuredSpeed}}, separator))
        outcome.warning = kSlipInputWarning;

    try {
        ComputeSlip(state);
    } catch (const ArithmeticError& e) {
        outcome.failure = e;
        return outcome;
    }
    outcome.measuredSpeed = WriteNumber(state.measuredSpeed, separator);
    outcome.slipCaption = WriteNumber(state.measuredSlip, separator);
    return outcome;
}

}  // namespace velkaro
