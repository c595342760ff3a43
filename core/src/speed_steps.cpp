/*
 * Takes pitch and RPM to a theoretical speed, subtracts the slip and converts the km/h result,
 * keeping each step in the caller's state.
 */
#include "speed_steps.h"

namespace velkaro::detail {

const DecimalConstants& Constants()
{
    static const DecimalConstants constants;
    return constants;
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
    // Rounded before the cup bonus is added and before the conversions, so mph and knots derive
    // from the rounded km/h; moving this can change the digits shown.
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

}  // namespace velkaro::detail
