/*
 * Checks that ReadNumber and WriteNumber turn text into doubles and back by the separator they are
 * given, whatever LC_NUMERIC is set to. Two tables of cases feed parameterized tests, and each row
 * runs under every locale NumericLocales returns, with NumericLocaleScope switching the setting
 * for one pass and putting it back. A third test chains the two functions: it writes a value,
 * reads the text and writes again. NumericLocales leaves out a German locale that is not
 * installed, so the last test exists to make that gap show.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <cmath>
#include <optional>
#include <string>

#include "numeric_locales.h"
#include "velkaro/core/number_text.h"

namespace {

using velkaro::testing_support::NumericLocales;
using velkaro::testing_support::NumericLocaleScope;

using velkaro::ReadNumber;
using velkaro::WriteNumber;

// One text to read and its outcome. The locale is no field here, because a row must give the same
// result under each of them.
struct ReadCase {
    const char* name;
    const char* text;
    // Passed straight to ReadNumber as the decimal mark: "1,87" is a number with ',' and a failure
    // with '.'.
    char separator;
    // An empty optional means the read must fail, which is not the same as reading zero: "," gives
    // 0.0 while "" gives nothing.
    std::optional<double> expected;
};

// GoogleTest prints a parameter through this operator, and finds it by the struct's namespace.
// Without it, a failure would show the struct as raw bytes.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class ReadNumberTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumberTest, ReadsAsExpected)
{
    const ReadCase& c = GetParam();
    for (const char* locale : NumericLocales()) {
        // Adds the locale to any failure message of this pass; the row's name alone would not tell
        // which pass went wrong.
        SCOPED_TRACE(locale);
        // Must stand before the ReadNumber call. Its destructor restores the old locale at the end
        // of each pass, also when an ASSERT below returns early.
        const NumericLocaleScope scope(locale);
        const std::optional<double> got = ReadNumber(c.text, c.separator);
        // ASSERT, not EXPECT: past this point both optionals are filled or both are empty, so
        // testing got alone is enough before dereferencing the two.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (got) {
            // Exact equality on purpose: a result one bit away from the expected double fails.
            EXPECT_EQ(*got, *c.expected) << '"' << c.text << '"';
            // -0.0 == 0.0 holds, so the line above cannot tell them apart. The sign bit does:
            // "-1E-400" must give -0.0, and "1E-400" must give 0.0.
            EXPECT_EQ(std::signbit(*got), std::signbit(*c.expected)) << '"' << c.text << '"';
        }
    }
}

constexpr std::optional<double> kFails = std::nullopt;

// 0x1.deb851eb851ecp+0 is the double nearest 1.87.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ReadNumberTest,
    testing::Values(
        ReadCase{"German_plain", "1,87", ',', 0x1.deb851eb851ecp+0},
        ReadCase{"German_leading_space", " 1,87", ',', 0x1.deb851eb851ecp+0},
        ReadCase{"German_trailing_space", "1,87 ", ',', 0x1.deb851eb851ecp+0},
        ReadCase{"German_plus_sign", "+1,87", ',', 0x1.deb851eb851ecp+0},
        ReadCase{"German_exponent_zero", "1,87E0", ',', 0x1.deb851eb851ecp+0},
        ReadCase{"German_lower_case_exponent", "187e-2", ',', 0x1.deb851eb851ecp+0},
        ReadCase{"German_point_fails", "1.87", ',', kFails},
        ReadCase{"German_unit_fails", "1,87 km", ',', kFails},
        ReadCase{"German_thousands_space_fails", "1 000", ',', kFails},
        ReadCase{"German_empty_fails", "", ',', kFails},
        ReadCase{"German_spaces_only_fail", "   ", ',', kFails},
        ReadCase{"German_lone_sign_fails", "-", ',', kFails},
        ReadCase{"German_lone_comma_is_zero", ",", ',', 0.0},
        ReadCase{"German_signed_lone_comma_is_zero", "-,", ',', -0.0},
        ReadCase{"German_second_separator_fails", "1,8,7", ',', kFails},
        ReadCase{"German_trailing_comma", "5,", ',', 5.0},
        ReadCase{"German_leading_comma", ",5", ',', 0.5},
        ReadCase{"English_plain", "1.87", '.', 0x1.deb851eb851ecp+0},
        ReadCase{"English_comma_fails", "1,87", '.', kFails},
        ReadCase{"English_thousands_fails", "1,000", '.', kFails},
        ReadCase{"Sign_then_space_fails", "- 5", '.', kFails},
        ReadCase{"Negative", "-5", '.', -5.0},
        ReadCase{"Double_sign_fails", "+-5", '.', kFails},
        ReadCase{"Tab_is_not_skipped_before", "\t5", '.', kFails},
        ReadCase{"Tab_is_not_skipped_after", "5\t", '.', kFails},
        ReadCase{"Letters_fail", "abc", '.', kFails},
        ReadCase{"Exponent_alone_fails", "E5", '.', kFails},
        ReadCase{"Exponent_without_digits_is_zero", "7E", '.', 7.0},
        ReadCase{"Exponent_sign_without_digits", "7E-", '.', 7.0},
        ReadCase{"Exponent_then_space", "7E2 ", '.', 700.0},
        ReadCase{"Exponent_with_space_fails", "7E 2", '.', kFails},
        ReadCase{"Separator_only_with_exponent", ".E5", '.', 0.0},
        ReadCase{"Tiny_underflows_to_zero", "1E-400", '.', 0.0},
        ReadCase{"Tiny_negative_underflows_to_negative_zero", "-1E-400", '.', -0.0},
        ReadCase{"Subnormal_is_kept", "1E-310", '.', 0x0.012688b70e62bp-1022},
        ReadCase{"Huge_fails", "1E400", ',', kFails},
        ReadCase{"Just_over_double_range_fails", "1.8E308", '.', kFails},
        ReadCase{"Largest_double", "1.7976931348623157E308", '.', 0x1.fffffffffffffp+1023},
        ReadCase{"Largest_double_as_written", "-1,79769313486232E308", ',', -0x1.fffffffffffffp+1023},
        ReadCase{"Largest_written_with_zeros", "0179769313486232000E291", '.', 0x1.fffffffffffffp+1023},
        ReadCase{"Just_over_largest_written_fails", "1.797693134862321E308", '.', kFails},
        ReadCase{"Exponent_499_is_read", "1E-499", '.', 0.0},
        ReadCase{"Exponent_500_leaves_trailing_digit", "1E-500", '.', kFails},
        ReadCase{"Exponent_digits_beyond_limit_fail", "0E5000", '.', kFails},
        ReadCase{"Many_digits_scaled_back", "100000000000000000000000000000000000000000E-41", '.', 1.0},
        ReadCase{"Mantissa_beyond_range_scaled_back",
                 "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000E-"
                 "399",
                 '.', 1.0},
        ReadCase{"Leading_zeros", "007", '.', 7.0}),
    velkaro::testing_support::CaseName());
// clang-format on

struct WriteCase {
    const char* name;
    double value;
    char separator;
    // The whole text, at no more than 15 significant digits: 0.1 + 0.2 is stored slightly above
    // 0.3 and still shows as "0.3". Negative zero loses its sign.
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) { return os << c.name; }

class WriteNumberTest : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteNumberTest, WritesAsExpected)
{
    const WriteCase& c = GetParam();
    for (const char* locale : NumericLocales()) {
        SCOPED_TRACE(locale);
        // Half of the point is the mismatch: rows with '.' must keep their point under a
        // decimal-comma locale, and rows with ',' their comma under "C".
        const NumericLocaleScope scope(locale);
        // EXPECT lets the remaining locales run after a mismatch, so one run shows whether it
        // depends on the locale.
        EXPECT_EQ(WriteNumber(c.value, c.separator), c.expected);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, WriteNumberTest,
    testing::Values(
        WriteCase{"Zero", 0.0, ',', "0"},
        WriteCase{"Negative_zero", -0.0, ',', "0"},
        WriteCase{"German_fraction", 2.5, ',', "2,5"},
        WriteCase{"English_fraction", 2.5, '.', "2.5"},
        WriteCase{"Whole", 19.0, ',', "19"},
        WriteCase{"Fifteen_digits", 0x1.7884848484848p+6 /* 94.12941176470588 */, ',', "94,1294117647059"},
        WriteCase{"Smallest_fixed", 0.0001, ',', "0,0001"},
        WriteCase{"Scientific_below_fixed", 0.00001, ',', "1E-5"},
        WriteCase{"Scientific_with_fraction", 0.000015, ',', "1,5E-5"},
        WriteCase{"Fixed_with_leading_zeros", 0.00015, ',', "0,00015"},
        WriteCase{"Largest_fixed", 999999999999999.0, ',', "999999999999999"},
        WriteCase{"Rounds_into_scientific", 999999999999999.5, ',', "1E15"},
        WriteCase{"Ten_to_fifteen", 1e15, ',', "1E15"},
        WriteCase{"Ten_to_twenty", 1e20, ',', "1E20"},
        WriteCase{"Negative_fraction", -31.16, ',', "-31,16"},
        WriteCase{"Negative_scientific", -1.5e-7, '.', "-1.5E-7"},
        WriteCase{"Nearest_to_point_one", 0.1, '.', "0.1"},
        WriteCase{"Sum_shows_15_digits", 0.1 + 0.2, '.', "0.3"},
        WriteCase{"Sixteenth_digit_rounds_up", 0.1234567890123456, '.', "0.123456789012346"},
        WriteCase{"Sixteenth_digit_below_five", 1.234567890123454, '.', "1.23456789012345"},
        WriteCase{"Carry_through_nines", 9.9999999999999995, '.', "10"},
        WriteCase{"Kilometres_per_hour", 14.48, ',', "14,48"},
        WriteCase{"Nine", 9.0, ',', "9"},
        WriteCase{"Largest_double", 0x1.fffffffffffffp+1023, '.', "1.79769313486232E308"},
        WriteCase{"Smallest_subnormal", 0x0.0000000000001p-1022, '.', "4.94065645841247E-324"}),
    velkaro::testing_support::CaseName());
// clang-format on

// Writing must always give a text that reads back to the same value at 15 digits.
TEST(NumberTextRoundTrip, WrittenTextsReadBack)
{
    // Includes both ends of the range. The last value, one step inside the negative limit, rounds
    // to the same 15 digits as the limit itself, -1.79769313486232E308, which lies just beyond the
    // largest double and must still be readable.
    const double values[] = {1.87,
                             94.12941176470588,
                             1e-5,
                             0.00015,
                             123456789012345.0,
                             1e300,
                             -7.25e-300,
                             5e-324,
                             0x1.fffffffffffffp+1023,
                             -0x1.ffffffffffffep+1023};
    for (const char* locale : NumericLocales()) {
        const NumericLocaleScope scope(locale);
        // Crossed with the locales, so that the separator asked for also differs from the C
        // library's own.
        for (char separator : {',', '.'}) {
            for (double v : values) {
                const std::string text = WriteNumber(v, separator);
                const std::optional<double> back = ReadNumber(text, separator);
                // Stops before back is dereferenced below. The locale goes into the message by
                // hand, as this loop sets no trace.
                ASSERT_TRUE(back.has_value()) << locale << ": " << text;
                // Compares texts, not doubles, since 15 digits do not hold every double:
                // 94.12941176470588 is written as 94,1294117647059 and reads back as a slightly
                // different value.
                EXPECT_EQ(WriteNumber(*back, separator), text) << locale;
            }
        }
    }
}

// Where the German locale can be installed (scripts/install-deps does), the
// checks above must really have run under it.
TEST(NumberTextLocales, GermanNumericLocaleIsThere)
{
#if defined(VELKARO_REQUIRE_GERMAN_LOCALE)
    // Without this check, a missing locale would leave the tests above passing under "C" alone.
    EXPECT_TRUE(velkaro::testing_support::NumericLocaleAvailable(velkaro::testing_support::kGermanNumericLocale))
        << "scripts/install-deps generates it";
#else
    // Reported as skipped rather than passed, so the test output shows that the German locale was
    // not checked for.
    GTEST_SKIP() << "not required on this build (cross-compiled or no locale data)";
#endif
}

}  // namespace
