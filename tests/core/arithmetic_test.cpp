/*
 * Runs two tables of cases against the arithmetic functions. One pins the value that rounding to
 * two decimals returns, the other pins whether a step fails and with which kind and message. Each
 * row is a struct that Google Test hands to one parameterised body, so a new case needs only a new
 * row. The rows share no state, and a step in the failure table runs only when the body calls it.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <functional>
#include <optional>
#include <string>

#include "velkaro/core/arithmetic.h"

namespace {

using velkaro::ArithmeticError;
using Kind = velkaro::ArithmeticError::Kind;

// Operands beyond a double, written exactly: a long double literal is the
// 64-bit double itself on some CPUs.
velkaro::Extended Ext(const char* text) { return velkaro::Extended::FromText(text); }

struct RoundCase {
    const char* name;
    double value;
    // Compared exactly, so it must be the double nearest to the decimal result.
    double expected;
};

// Google Test prints a failing parameter through this operator; without it the report would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const RoundCase& c) { return os << c.name; }

class RoundTo2DecimalsTest : public testing::TestWithParam<RoundCase> {};

// An exact tie goes to the even neighbour: 0.125 is 12.5 hundredths and gives 0.12, while 0.375 is
// 37.5 hundredths and gives 0.38. The double for 0.135 lies just above its tie, so it goes up to
// 0.14.
TEST_P(RoundTo2DecimalsTest, Rounds) { EXPECT_EQ(velkaro::RoundTo2Decimals(GetParam().value), GetParam().expected); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, RoundTo2DecimalsTest,
    testing::Values(RoundCase{"Up", 14.478, 14.48},
                    RoundCase{"Down", 74.85126, 74.85},
                    RoundCase{"To_whole", 8.99938, 9.0},
                    RoundCase{"Exact_tie_goes_to_even", 0.125, 0.12},
                    RoundCase{"Exact_tie_to_even_upwards", 0.375, 0.38},
                    RoundCase{"Stored_double_above_tie", 0.135, 0.14},
                    RoundCase{"Negative_tie_goes_to_even", -0.125, -0.12},
                    RoundCase{"Negative", -31.1571, -31.16},
                    RoundCase{"Already_two_decimals", 77.77, 77.77},
                    RoundCase{"Tiny_goes_to_zero", 1e-300, 0.0},
                    RoundCase{"Near_int64_limit", 9e16, 9e16}),
    velkaro::testing_support::CaseName());
// clang-format on

struct FailureCase {
    const char* name;
    // Held as a callable so that the throw happens inside the test body, not while the table is
    // built.
    std::function<void()> step;
    std::optional<Kind> expected;  // nullopt: must not fail
    const char* message;
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

class ArithmeticFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ArithmeticFailureTest, FailsAtTheStep)
{
    const FailureCase& c = GetParam();
    // Rows that must not fail end here, so expected holds a kind wherever it is dereferenced
    // further down.
    if (!c.expected) {
        EXPECT_NO_THROW(c.step());
        return;
    }
    // An exception of another type is not caught here, and Google Test reports it as a failure of
    // the test.
    try {
        c.step();
        // Reached only when the step returned normally; without it a missing failure would pass
        // unnoticed.
        FAIL() << "no failure raised";
    } catch (const ArithmeticError& e) {
        EXPECT_EQ(e.kind(), *c.expected);
        EXPECT_STREQ(e.what(), c.message);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ArithmeticFailureTest,
    testing::Values(
        FailureCase{"Divide_by_zero", [] { velkaro::Divide(5, 0); }, Kind::DivisionByZero,
                    "Floating point division by zero"},
        FailureCase{"Negative_divide_by_zero", [] { velkaro::Divide(-5, 0); }, Kind::DivisionByZero,
                    "Floating point division by zero"},
        FailureCase{"Zero_by_zero", [] { velkaro::Divide(0, 0); }, Kind::InvalidOperation,
                    "Invalid floating point operation"},
        FailureCase{"Round_beyond_int64", [] { velkaro::RoundTo2Decimals(1e17); }, Kind::InvalidOperation,
                    "Invalid floating point operation"},
        FailureCase{"Round_at_two_to_63", [] { velkaro::RoundToInteger(Ext("0x1p63")); }, Kind::InvalidOperation,
                    "Invalid floating point operation"},
        FailureCase{"Round_at_minus_two_to_63", [] { velkaro::RoundToInteger(Ext("-0x1p63")); }, std::nullopt, ""},
        FailureCase{"Round_just_below_minus_two_to_63", [] { velkaro::RoundToInteger(Ext("-0x1.0000000000000002p63")); },
                    Kind::InvalidOperation, "Invalid floating point operation"},
        FailureCase{"Store_beyond_double", [] { velkaro::Store(velkaro::Multiply(1e308, 10)); }, Kind::Overflow,
                    "Floating point overflow"},
        FailureCase{"Store_rounding_to_largest_double", [] { velkaro::Store(Ext("0x1.fffffffffffff7fep+1023")); },
                    std::nullopt, ""},
        FailureCase{"Store_at_rounding_midpoint", [] { velkaro::Store(Ext("0x1.fffffffffffff8p+1023")); }, Kind::Overflow,
                    "Floating point overflow"},
        FailureCase{"Extended_overflow", [] { velkaro::Multiply(Ext("0x1p16000"), Ext("0x1p16000")); }, Kind::Overflow,
                    "Floating point overflow"},
        FailureCase{"Underflow_is_silent", [] { velkaro::Store(velkaro::Divide(1e-300, 1e300)); }, std::nullopt, ""}),
    velkaro::testing_support::CaseName());
// clang-format on

}  // namespace
