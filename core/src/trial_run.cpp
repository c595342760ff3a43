#include "velkaro/core/trial_run.h"

#include "speed_steps.h"

namespace velkaro {

namespace {

using detail::kPercent;

constexpr double kTwoDirections = 2;
constexpr double kDirectionsApartPercent = 10;

double ToKmh(double speed, SpeedUnit unit)
{
    const detail::DecimalConstants& k = detail::Constants();
    switch (unit) {
    case SpeedUnit::Mph:
        return Store(Multiply(speed, k.kmPerMile));
    case SpeedUnit::Knots:
        return Store(Multiply(speed, k.kmPerNauticalMile));
    case SpeedUnit::Kmh:
        break;
    }
    return speed;
}

// The difference as a share of the slower direction, so that "10 % apart"
// means the faster run was more than a tenth faster.
bool DirectionsApart(double oneWay, double otherWay)
{
    const double slower = oneWay < otherWay ? oneWay : otherWay;
    const double faster = oneWay < otherWay ? otherWay : oneWay;
    if (slower <= 0)
        return faster > 0;
    const double difference = Store(Subtract(faster, slower));
    const double percent = Store(Divide(Multiply(difference, kPercent), slower));
    return percent > kDirectionsApartPercent;
}

}  // namespace

TrialRunResult EvaluateTrialRun(const TrialRunInput& input)
{
    TrialRunResult result;
    try {
        // The theoretical speed exactly as "Calculate new" leaves it for
        // "Calculate slip": slip 0, cup bonus included.
        CalculationState s;
        s.pitch = input.pitch;
        s.gearRatio = input.gearRatio;
        s.engineRpm = input.engineRpm;
        s.slipPercent = 0;
        detail::ComputeSpeed(s, input.cupped);

        double twoWay = input.speedOneWay;
        double twoWayKmh = ToKmh(input.speedOneWay, input.unit);
        if (input.speedOtherWay) {
            twoWay = Store(Divide(Add(input.speedOneWay, *input.speedOtherWay), kTwoDirections));
            const double otherKmh = ToKmh(*input.speedOtherWay, input.unit);
            twoWayKmh = Store(Divide(Add(twoWayKmh, otherKmh), kTwoDirections));
            result.directionsApart = DirectionsApart(input.speedOneWay, *input.speedOtherWay);
        }

        const double shortfall = Store(Subtract(s.theoreticalSpeed, twoWayKmh));
        const double slip = Store(Divide(Multiply(shortfall, kPercent), s.theoreticalSpeed));
        result.theoreticalKmh = s.theoreticalSpeed;
        result.slipPercent = RoundTo2Decimals(slip);
        result.twoWayKmh = RoundTo2Decimals(twoWayKmh);
        result.twoWaySpeed = RoundTo2Decimals(twoWay);
        result.negativeSlip = result.slipPercent < 0;
        result.rpmOutsideWot =
            (input.wotFrom && input.engineRpm < *input.wotFrom) || (input.wotTo && input.engineRpm > *input.wotTo);
    } catch (const ArithmeticError& e) {
        result = TrialRunResult{};
        result.failure = e;
    }
    return result;
}

double SpeedFromKmh(double kmh, SpeedUnit unit)
{
    const detail::DecimalConstants& k = detail::Constants();
    switch (unit) {
    case SpeedUnit::Mph:
        return RoundTo2Decimals(Store(Divide(kmh, k.kmPerMile)));
    case SpeedUnit::Knots:
        return RoundTo2Decimals(Store(Divide(kmh, k.kmPerNauticalMile)));
    case SpeedUnit::Kmh:
        break;
    }
    return RoundTo2Decimals(kmh);
}

std::optional<SpeedUnit> SpeedUnitFromName(std::string_view name)
{
    for (const SpeedUnit unit : {SpeedUnit::Kmh, SpeedUnit::Mph, SpeedUnit::Knots})
        if (name == SpeedUnitName(unit))
            return unit;
    return std::nullopt;
}

}  // namespace velkaro
