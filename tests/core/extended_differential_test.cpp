// The software extended type against the x87 hardware it stands for. On
// x86 the compiler's long double is the 80-bit format itself, an independent
// reference for every operation the calculations use; elsewhere the test is
// skipped (the session digests in session_digest_test hold the other CPUs to
// the same results).

#include <gtest/gtest.h>

#include <cfloat>

#if LDBL_MANT_DIG != 64 || LDBL_MAX_EXP != 16384

TEST(ExtendedDifferentialTest, NeedsTheHardwareFormat)
{
    GTEST_SKIP() << "long double is not the x87 extended format here";
}

#else

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "velkaro/core/arithmetic.h"

namespace {

using velkaro::ArithmeticError;
using velkaro::Extended;
using Kind = ArithmeticError::Kind;

// A long double as the software type, exactly: its significand and exponent
// written as a hexadecimal text.
Extended ToExtended(long double x)
{
    if (std::isnan(x))
        return Extended::FromText("nan");
    if (std::isinf(x))
        return Extended::FromText(x < 0 ? "-inf" : "inf");
    // Zero has no leading bit to normalise, and its sign must survive, so it takes a separate path
    // through the double constructor.
    if (x == 0)
        return Extended(std::signbit(x) ? -0.0 : 0.0);
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(x), &exponent);  // [0.5, 1)
    // Scaling by 2^64 moves the whole 64-bit significand into an integer with the top bit set, so
    // the cast loses nothing. For 1.5 the fraction is 0.75 and the exponent 1, which gives the
    // text 0xc000000000000000p-63.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    char hex[17];
    for (int i = 15; i >= 0; --i)
        hex[15 - i] = "0123456789abcdef"[(significand >> (4 * i)) & 0xF];
    hex[16] = '\0';
    const std::string text = std::string(x < 0 ? "-0x" : "0x") + hex + "p" + std::to_string(exponent - 64);
    return Extended::FromText(text.c_str());
}

// What the hardware gives, or the failure the calculator reads from it.
struct Outcome {
    // An extended step fills value, a store to double fills stored and a failing step fills
    // failure. Comparing all three therefore also catches a failure that happens on one side only.
    std::optional<Extended> value;
    std::optional<double> stored;
    std::optional<Kind> failure;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::string Describe(const Outcome& o)
{
    if (o.failure)
        return ArithmeticError::messageFor(*o.failure);
    if (o.stored) {
        char text[40];
        std::snprintf(text, sizeof text, "%a", *o.stored);
        return text;
    }
    return o.value->describe();
}

// Runs the step and turns an ArithmeticError into an outcome that can be compared. An exception of
// another type passes through and ends the test.
Outcome Software(const std::function<Extended()>& step)
{
    try {
        return {step(), std::nullopt, std::nullopt};
    } catch (const ArithmeticError& e) {
        return {std::nullopt, std::nullopt, e.kind()};
    }
}

Outcome SoftwareStore(const std::function<double()>& step)
{
    try {
        return {std::nullopt, step(), std::nullopt};
    } catch (const ArithmeticError& e) {
        return {std::nullopt, std::nullopt, e.kind()};
    }
}

// The hardware's result of one extended step, failing as the FPU flags would.
Outcome Hardware(long double r)
{
    // The hardware result arrives as a special value, not as an exception, so these stand for the
    // failures. An infinity is taken as overflow, which holds only because division by zero is
    // sorted out before this call.
    if (std::isnan(r))
        return {std::nullopt, std::nullopt, Kind::InvalidOperation};
    if (std::isinf(r))
        return {std::nullopt, std::nullopt, Kind::Overflow};
    return {ToExtended(r), std::nullopt, std::nullopt};
}

Outcome HardwareDivide(long double x, long double y)
{
    // Checked before dividing, because 5 / 0 would give an infinity and be read as overflow. 0 / 0
    // is an invalid operation, 5 / 0 a division by zero.
    if (y == 0)
        return {std::nullopt, std::nullopt, x == 0 || std::isnan(x) ? Kind::InvalidOperation : Kind::DivisionByZero};
    return Hardware(x / y);
}

Outcome HardwareStore(long double x)
{
    if (std::isnan(x))
        return {std::nullopt, std::nullopt, Kind::InvalidOperation};
    // Halfway between the largest double and 2^1024. The tie would go to the even neighbour,
    // 2^1024, so this value already overflows, while anything below it rounds down to the largest
    // double or less. NaN must be handled first, since it compares false here.
    if (std::fabs(x) >= 0x1.fffffffffffff8p+1023L)
        return {std::nullopt, std::nullopt, Kind::Overflow};
    return {std::nullopt, static_cast<double>(x), std::nullopt};
}

Outcome HardwareRound(long double x)
{
    const long double r = std::nearbyint(x);
    // The range of a signed 64-bit integer is lopsided: -2^63 fits and 2^63 does not. The test is
    // made after rounding, so a value just below 2^63 that rounds up to it fails too.
    if (std::isnan(r) || r < -0x1p63L || r >= 0x1p63L)
        return {std::nullopt, std::nullopt, Kind::InvalidOperation};
    return {ToExtended(r), std::nullopt, std::nullopt};
}

// Supplies operands spread over the ranges where rounding and range limits matter. Each test that
// draws from it passes a fixed seed of its own, so a mismatch comes back on the next run.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : m_random(seed) {}

    std::uint64_t bits() { return m_random(); }

    double finiteDouble()
    {
        switch (bits() % 8) {
        case 0: {  // any finite double
            double d = 0;
            // A random bit pattern can be an infinity or not a number, about one in 2048, so draw
            // again until it is finite.
            for (;;) {
                const std::uint64_t b = bits();
                std::memcpy(&d, &b, sizeof d);
                if (std::isfinite(d))
                    return d;
            }
        }
        case 1:  // a value a boater types
            return static_cast<double>(bits() % 1000000) / 100.0;
        case 2:  // whole numbers
            return static_cast<double>(bits() % 100000);
        case 3: {  // subnormal
            const std::uint64_t b = bits() & 0x000FFFFFFFFFFFFFULL;
            double d = 0;
            std::memcpy(&d, &b, sizeof d);
            return d;
        }
        case 4:  // near the largest double
            // The sum is exact and below 2, as 52 random bits fill the fraction, so times 2^1023
            // it stays below 2^1024 and finite.
            return std::ldexp(1.0 + static_cast<double>(bits() >> 12) * 0x1p-52, 1023);
        case 5:  // near the smallest normal double
            return std::ldexp(1.0 + static_cast<double>(bits() >> 12) * 0x1p-52, -1022 + static_cast<int>(bits() % 8));
        default:  // anywhere, with a full significand
            return std::ldexp(1.0 + static_cast<double>(bits() >> 12) * 0x1p-52,
                              static_cast<int>(bits() % 2000) - 1000);
        }
    }

    double signedDouble()
    {
        const double d = finiteDouble();
        return bits() & 1 ? -d : d;
    }

    // Extended values the calculations meet: results of earlier steps.
    long double extendedValue()
    {
        // Widened first, so the operation runs in the extended format. Products of doubles stay
        // under 2^2048 and quotients under 2^2098, far inside its range, so no infinity comes out.
        const long double x = signedDouble(), y = signedDouble();
        switch (bits() % 3) {
        case 0:
            return x * y;
        case 1:
            return y != 0 ? x / y : x;
        default:
            return x + y;
        }
    }

private:
    std::mt19937_64 m_random;
};

class ExtendedDifferentialTest : public testing::Test {
protected:
    // Counts mismatches and reports the first few.
    void check(const char* what, const Outcome& software, const Outcome& hardware, const std::string& operands)
    {
        ++m_checked;
        if (software == hardware)
            return;
        // All mismatches are counted but at most five are printed, as one wrong rounding rule
        // could otherwise fill the log with thousands of lines.
        if (++m_mismatches <= 5)
            ADD_FAILURE() << what << "(" << operands << "): software " << Describe(software) << ", hardware "
                          << Describe(hardware);
    }

    // Google Test makes a new fixture for each test, so the counters belong to one test. The
    // second check fails a test that compared nothing.
    void TearDown() override
    {
        EXPECT_EQ(m_mismatches, 0u) << "of " << m_checked << " checked";
        EXPECT_GT(m_checked, 0u);
    }

    static std::string Pair(long double x, long double y)
    {
        return ToExtended(x).describe() + ", " + ToExtended(y).describe();
    }

    std::uint64_t m_checked = 0;
    std::uint64_t m_mismatches = 0;
};

constexpr int kRandomRounds = 200000;

TEST_F(ExtendedDifferentialTest, ArithmeticOnRandomOperands)
{
    Operands operands(11);
    for (int i = 0; i < kRandomRounds; ++i) {
        // Doubles, as the stored quantities are, and extended intermediates.
        const bool wide = operands.bits() % 4 == 0;
        const long double x = wide ? operands.extendedValue() : operands.signedDouble();
        const long double y = operands.bits() % 4 == 0 ? operands.extendedValue() : operands.signedDouble();
        const Extended ex = ToExtended(x), ey = ToExtended(y);
        const std::string args = Pair(x, y);
        check("Multiply", Software([&] { return velkaro::Multiply(ex, ey); }), Hardware(x * y), args);
        check("Divide", Software([&] { return velkaro::Divide(ex, ey); }), HardwareDivide(x, y), args);
        check("Add", Software([&] { return velkaro::Add(ex, ey); }), Hardware(x + y), args);
        check("Subtract", Software([&] { return velkaro::Subtract(ex, ey); }), Hardware(x - y), args);
    }
}

// Operands whose exact result lies halfway between two extended values, so
// only ties to even decides.
TEST_F(ExtendedDifferentialTest, ExactTies)
{
    Operands operands(12);
    for (int i = 0; i < kRandomRounds / 4; ++i) {
        const int scale = static_cast<int>(operands.bits() % 200) - 100;
        // (1 + k 2^-32)(1 + j 2^-32) = 1 + (k + j) 2^-32 + kj 2^-64: with k
        // and j odd, kj 2^-64 leaves exactly half a unit of the 64th bit.
        const auto k = static_cast<double>((operands.bits() % (1u << 20)) | 1u);
        const auto j = static_cast<double>((operands.bits() % (1u << 20)) | 1u);
        const long double x = std::ldexp(1.0 + k * 0x1p-32, scale);
        const long double y = std::ldexp(1.0 + j * 0x1p-32, -scale / 2);
        check("Multiply tie",
              Software([&] { return velkaro::Multiply(ToExtended(x), ToExtended(y)); }),
              Hardware(x * y),
              Pair(x, y));
        // x + an odd multiple of half the unit at x's 64th bit.
        const long double a = std::ldexp(1.0 + static_cast<double>(operands.bits() >> 12) * 0x1p-52, scale);
        // The unit at the 64th bit of a is 2^(scale - 63), so an odd count of 2^(scale - 64) ends
        // on half a unit. That holds while the result keeps the exponent of a.
        const long double b = std::ldexp(static_cast<long double>(2 * (operands.bits() % 1000) + 1), scale - 64);
        check("Add tie",
              Software([&] { return velkaro::Add(ToExtended(a), ToExtended(b)); }),
              Hardware(a + b),
              Pair(a, b));
        check("Subtract tie",
              Software([&] { return velkaro::Subtract(ToExtended(a), ToExtended(b)); }),
              Hardware(a - b),
              Pair(a, b));
    }
}

TEST_F(ExtendedDifferentialTest, StoringAsDouble)
{
    Operands operands(13);
    const long double limit = 0x1.fffffffffffff8p+1023L;
    // The two ties at 53 bits go different ways: 1 + 2^-53 falls back to the even 1, and 1 + 3 *
    // 2^-53 rises to 1 + 2^-51. Half the smallest subnormal goes to 0, and the next value above
    // that half goes to the subnormal itself.
    const long double edges[] = {limit,
                                 std::nextafter(limit, 0.0L),
                                 std::nextafter(limit, std::numeric_limits<long double>::infinity()),
                                 0x1.fffffffffffffp+1023L,
                                 std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::denorm_min() / 2,     // tie to 0
                                 std::numeric_limits<double>::denorm_min() * 1.5L,  // tie to even
                                 std::nextafter(std::numeric_limits<double>::denorm_min() / 2, 1.0L),
                                 0x1.00000000000008p+0L,  // tie at 53 bits
                                 0x1.00000000000018p+0L};
    for (const long double e : edges)
        for (const long double x : {e, -e})
            check("Store",
                  SoftwareStore([&] { return velkaro::Store(ToExtended(x)); }),
                  HardwareStore(x),
                  ToExtended(x).describe());
    for (int i = 0; i < kRandomRounds; ++i) {
        // A full 64-bit significand, anywhere from beyond the double range
        // down through its subnormals; a quarter of them are exact ties.
        std::uint64_t significand = operands.bits() | (1ULL << 63);
        // A double keeps the top 53 of the 64 bits. Clearing the low 11 and setting the highest of
        // them leaves exactly half a unit, a tie for values in the normal range.
        if (operands.bits() % 4 == 0)
            significand = (significand & ~0x7FFULL) | 0x400;
        // Runs from -1150 to 1089, and x lies between 2^(exponent - 1) and 2^exponent, so both
        // overflow above 2^1024 and values below the smallest subnormal occur.
        const int exponent = static_cast<int>(operands.bits() % 2240) - 1150;
        long double x = std::ldexp(static_cast<long double>(significand), exponent - 64);
        if (operands.bits() & 1)
            x = -x;
        check("Store",
              SoftwareStore([&] { return velkaro::Store(ToExtended(x)); }),
              HardwareStore(x),
              ToExtended(x).describe());
    }
}

TEST_F(ExtendedDifferentialTest, RoundingToInteger)
{
    Operands operands(14);
    // The last edge, 2^63 - 0.5, is a tie that rounds to the even 2^63 and fails, while its
    // negative rounds to -2^63, which fits. Among the small ones 1.5 and 2.5 both give 2.
    const long double edges[] = {
        0x1p63L, 0x1p63L - 1, 0x1p62L + 0.5L, 0.5L, 1.5L, 2.5L, -0.5L, -2.5L, 0x1.fffffffffffffffep62L};
    for (const long double e : edges)
        for (const long double x : {e, -e})
            check("RoundToInteger",
                  Software([&] { return velkaro::RoundToInteger(ToExtended(x)); }),
                  HardwareRound(x),
                  ToExtended(x).describe());
    for (int i = 0; i < kRandomRounds; ++i) {
        long double x = 0;
        switch (operands.bits() % 3) {
        case 0:  // exact ties k + 1/2
            // The shift is 2 to 61, so k has at most 62 bits and k + 1/2 still fits the 64-bit
            // significand exactly.
            x = static_cast<long double>(operands.bits() >> (2 + operands.bits() % 60)) + 0.5L;
            break;
        case 1:  // around the int64 limit
            x = std::ldexp(static_cast<long double>(operands.bits() | (1ULL << 63)),
                           static_cast<int>(operands.bits() % 4) - 2);
            break;
        default:
            x = operands.extendedValue();
            break;
        }
        if (operands.bits() & 1)
            x = -x;
        check("RoundToInteger",
              Software([&] { return velkaro::RoundToInteger(ToExtended(x)); }),
              HardwareRound(x),
              ToExtended(x).describe());
    }
}

TEST_F(ExtendedDifferentialTest, DecimalConstantsAreTheExtendedLiterals)
{
    // The text must round straight to 64 bits. A decimal such as 2.54 that went through a double
    // first would keep only 53 bits and miss the literal.
    const struct {
        const char* text;
        long double literal;
    } constants[] = {{"2.54", 2.54L}, {"4.2", 4.2L}, {"1.609", 1.609L}, {"1.852", 1.852L}, {"100", 100.0L}};
    for (const auto& c : constants) {
        // This test compares directly instead of through check(), so it counts by hand; otherwise
        // TearDown() would report that nothing was checked.
        ++m_checked;
        EXPECT_EQ(Extended::FromText(c.text), ToExtended(c.literal)) << c.text;
    }
}

TEST_F(ExtendedDifferentialTest, RoundingToTwoDecimals)
{
    Operands operands(15);
    for (int i = 0; i < kRandomRounds; ++i) {
        const double x =
            operands.bits() % 2 ? operands.signedDouble() : static_cast<double>(operands.bits() % 100000000) / 1000.0;
        Outcome hardware;
        // Exact before the rounding: a 53-bit double times 100 needs at most 60 bits. Ties
        // therefore arrive as true ties, 0.125 as 12.5.
        const long double h = std::nearbyint(static_cast<long double>(x) * 100.0L);
        if (std::isinf(static_cast<long double>(x) * 100.0L))
            hardware = {std::nullopt, std::nullopt, Kind::Overflow};
        else if (h < -0x1p63L || h >= 0x1p63L)
            hardware = {std::nullopt, std::nullopt, Kind::InvalidOperation};
        else
            hardware = HardwareStore(h / 100.0L);
        check("RoundTo2Decimals",
              SoftwareStore([&] { return velkaro::RoundTo2Decimals(x); }),
              hardware,
              ToExtended(x).describe());
    }
}

}  // namespace

#endif
