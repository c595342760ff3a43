#include "velkaro/core/calculation.h"

#include "velkaro/core/number_text.h"

namespace velkaro {

namespace {

constexpr double kMinutesPerHour = 60;
constexpr double kCmPerKm = 100000;
constexpr double kPercent = 100;

// The constants with a fraction enter at extended precision: the extended
// value nearest to the decimal, as the literal 2.54L gives it on the x87.
struct DecimalConstants {
    Extended cmPerInch = Extended::FromText("2.54");
    Extended kmPerMile = Extended::FromText("1.609");
    Extended kmPerNauticalMile = Extended::FromText("1.852");
    Extended cupBonusKmh = Extended::FromText("4.2");  // added to both speeds when cupped
};

const DecimalConstants& Constants()
{
    static const DecimalConstants constants;
    return constants;
}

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

void ComputeSpeed(CalculationState& s, bool cupped)
{
    const DecimalConstants& k = Constants();
    s.pitchFactor = Store(Multiply(Multiply(k.cmPerInch, s.pitch), kMinutesPerHour));
    s.propellerRpm = Store(Divide(s.engineRpm, s.gearRatio));
    s.theoreticalSpeed = Store(Divide(Multiply(s.pitchFactor, s.propellerRpm), kCmPerKm));
    s.slipLoss = Store(Divide(Multiply(s.theoreticalSpeed, s.slipPercent), kPercent));
    s.cupped = cupped;
    s.speedKmh = Store(Subtract(s.theoreticalSpeed, s.slipLoss));
    s.speedKmh = RoundTo2Decimals(s.speedKmh);
    if (s.cupped) {
        s.theoreticalSpeed = Store(Add(k.cupBonusKmh, s.theoreticalSpeed));
        s.speedKmh = Store(Add(k.cupBonusKmh, s.speedKmh));
    }
    s.speedMph = Store(Divide(s.speedKmh, k.kmPerMile));
    s.speedKnots = Store(Divide(s.speedKmh, k.kmPerNauticalMile));
    s.speedMph = RoundTo2Decimals(s.speedMph);
    s.speedKnots = RoundTo2Decimals(s.speedKnots);
}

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
    if (!allRead)
        outcome.warning = kSpeedInputWarning;

    if (state.pitch == 0)
        state.pitch = kDefaultPitch;
    if (state.engineRpm == 0)
        state.engineRpm = kDefaultEngineRpm;
    if (state.gearRatio == 0)
        state.gearRatio = kDefaultGearRatio;

    outcome.fields = {WriteNumber(state.pitch, separator),
                      WriteNumber(state.gearRatio, separator),
                      WriteNumber(state.engineRpm, separator),
                      WriteNumber(state.slipPercent, separator)};

    try {
        ComputeSpeed(state, cupped);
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
