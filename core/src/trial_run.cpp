#include "velkaro/core/trial_run.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "speed_steps.h"
#include "velkaro/core/number_text.h"

namespace velkaro {

namespace {

using detail::kPercent;

constexpr double kTwoDirections = 2;
// "More than 10 % apart" as whole numbers: faster x 10 > slower x 11.
constexpr std::uint64_t kApartFaster = 10;
constexpr std::uint64_t kApartSlower = 11;
// Ordinary readings, put in for one reading at a time to find the one that
// makes a run fail.
constexpr double kOrdinaryRpm = 5000;
constexpr double kOrdinarySpeed = 50;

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

// A positive decimal: digits x 10^exponent.
struct Decimal {
    std::string digits;  // no leading zeros
    int exponent = 0;
};

// The shortest decimal that reads back as `value`: for a speed typed with up
// to 15 significant digits, the very digits typed. `value` is positive and
// finite.
Decimal TypedDecimal(double value)
{
    std::array<char, 32> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    const std::size_t e = text.find('e');
    Decimal decimal;
    int fraction = 0;
    bool inFraction = false;
    for (const char c : text.substr(0, e)) {
        if (c == '.') {
            inFraction = true;
            continue;
        }
        decimal.digits += c;
        fraction += inFraction ? 1 : 0;
    }
    int power = 0;
    const std::string_view exponent = text.substr(e + 1);
    const auto read =
        std::from_chars(exponent.data() + (exponent.front() == '+' ? 1 : 0), exponent.data() + exponent.size(), power);
    if (read.ec != std::errc{})
        power = 0;
    decimal.exponent = power - fraction;
    return decimal;
}

// Compares digits x factor x 10^exponent exactly: -1, 0 or 1.
int CompareScaled(const Decimal& a, std::uint64_t factorA, const Decimal& b, std::uint64_t factorB)
{
    // At most 17 digits times 11: inside 64 bits.
    const std::string x = std::to_string(std::stoull(a.digits) * factorA);
    const std::string y = std::to_string(std::stoull(b.digits) * factorB);
    const auto xMagnitude = static_cast<std::int64_t>(x.size()) + a.exponent;
    const auto yMagnitude = static_cast<std::int64_t>(y.size()) + b.exponent;
    if (xMagnitude != yMagnitude)
        return xMagnitude < yMagnitude ? -1 : 1;
    const std::size_t length = std::max(x.size(), y.size());
    const int order = (x + std::string(length - x.size(), '0')).compare(y + std::string(length - y.size(), '0'));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The difference as a share of the slower direction, so that "10 % apart"
// means the faster run was more than a tenth faster. Decided on the decimals
// typed, not on their binary doubles: 7 and 7.7 are exactly 10 % apart,
// though 7.7 - 7 in doubles is a little more than 0.7.
bool DirectionsApart(double oneWay, double otherWay)
{
    const double slower = oneWay < otherWay ? oneWay : otherWay;
    const double faster = oneWay < otherWay ? otherWay : oneWay;
    if (slower <= 0)
        return faster > 0;
    if (!std::isfinite(faster))
        return true;
    return CompareScaled(TypedDecimal(faster), kApartFaster, TypedDecimal(slower), kApartSlower) > 0;
}

// A number as the calculator reads it back from the text written for it.
double AsWritten(double value) { return ReadNumber(WriteNumber(value, '.'), '.').value_or(value); }

}  // namespace

TrialRunResult EvaluateTrialRun(const TrialRunInput& input)
{
    TrialRunResult result;
    try {
        // The theoretical speed exactly as "Calculate new" leaves it for
        // "Calculate slip": slip 0, cup bonus included.
        // The fields as "Use in calculator" writes them.
        CalculationState s;
        s.pitch = AsWritten(input.pitch);
        s.gearRatio = AsWritten(input.gearRatio);
        s.engineRpm = AsWritten(input.engineRpm);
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

        // "Calculate slip" on the GPS field, which holds the two-way km/h
        // rounded to 2 decimals.
        result.twoWayKmh = RoundTo2Decimals(twoWayKmh);
        const double measured = AsWritten(result.twoWayKmh);
        const double shortfall = Store(Subtract(s.theoreticalSpeed, measured));
        const double slip = Store(Divide(Multiply(shortfall, kPercent), s.theoreticalSpeed));
        result.theoreticalKmh = s.theoreticalSpeed;
        result.slipPercent = RoundTo2Decimals(slip);
        result.twoWayKmhExact = twoWayKmh;
        result.slipExact = slip;
        result.slipWithoutCupExact = slip;
        if (input.cupped) {
            CalculationState plain = s;
            detail::ComputeSpeed(plain, false);
            const double plainShortfall = Store(Subtract(plain.theoreticalSpeed, measured));
            result.slipWithoutCupExact = Store(Divide(Multiply(plainShortfall, kPercent), plain.theoreticalSpeed));
        }
        result.twoWaySpeed = RoundTo2Decimals(twoWay);
        result.oneWay = !input.speedOtherWay;
        result.negativeSlip = result.slipPercent < 0;
        result.rpmOutsideWot =
            (input.wotFrom && input.engineRpm < *input.wotFrom) || (input.wotTo && input.engineRpm > *input.wotTo);
    } catch (const ArithmeticError& e) {
        result = TrialRunResult{};
        result.failure = e;
    }
    return result;
}

std::optional<std::string> ReadingBeyondArithmetic(const TrialRunInput& input)
{
    struct Reading {
        const char* name;
        bool given;
        double value;
        void (*ordinary)(TrialRunInput&);
    };
    const std::array<Reading, 3> readings = {{
        {"RPM", true, input.engineRpm, [](TrialRunInput& r) { r.engineRpm = kOrdinaryRpm; }},
        {"speed one way", true, input.speedOneWay, [](TrialRunInput& r) { r.speedOneWay = kOrdinarySpeed; }},
        {"speed the other way",
         input.speedOtherWay.has_value(),
         input.speedOtherWay.value_or(0),
         [](TrialRunInput& r) { r.speedOtherWay = kOrdinarySpeed; }},
    }};
    const auto tooLarge = [](const char* name) {
        return std::string("The ") + name + " is too large to be worked out";
    };
    for (const Reading& reading : readings)
        if (reading.given && std::abs(reading.value) > kLargestRunReading)
            return tooLarge(reading.name);
    if (!EvaluateTrialRun(input).failure)
        return std::nullopt;
    for (const Reading& reading : readings) {
        if (!reading.given)
            continue;
        TrialRunInput tried = input;
        reading.ordinary(tried);
        if (!EvaluateTrialRun(tried).failure)
            return tooLarge(reading.name);
    }
    return std::nullopt;
}

RunCalculatorTexts CalculatorTextsOfRun(double pitch, double gearRatio, double engineRpm, double twoWayKmh,
                                        char separator)
{
    return {WriteNumber(pitch, separator),
            WriteNumber(gearRatio, separator),
            WriteNumber(engineRpm, separator),
            WriteNumber(RoundTo2Decimals(twoWayKmh), separator)};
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

double SpeedInUnit(double speed, SpeedUnit from, SpeedUnit to)
{
    if (from == to)
        return RoundTo2Decimals(speed);
    return SpeedFromKmh(ToKmh(speed, from), to);
}

std::optional<double> SpeedToKmh(double speed, SpeedUnit unit)
{
    if (!std::isfinite(speed))
        return std::nullopt;
    try {
        const double kmh = ToKmh(speed, unit);
        return std::isfinite(kmh) ? std::optional<double>(kmh) : std::nullopt;
    } catch (const ArithmeticError&) {
        return std::nullopt;
    }
}

std::optional<SpeedUnit> SpeedUnitFromName(std::string_view name)
{
    for (const SpeedUnit unit : {SpeedUnit::Kmh, SpeedUnit::Mph, SpeedUnit::Knots})
        if (name == SpeedUnitName(unit))
            return unit;
    return std::nullopt;
}

}  // namespace velkaro
