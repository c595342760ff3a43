/*
 * Checks the speed and slip calculations by feeding them typed field texts and comparing the
 * rewritten fields, the caption texts and the stored numbers. CalculationState carries values from
 * one call to the next: a speed calculation leaves the theoretical speed that a slip calculation
 * divides by, so the slip tests normally calculate a speed first. Bad text gives a warning and the
 * calculation goes on with older values, while an arithmetic failure ends it and leaves the
 * earlier steps stored.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <string>

#include "velkaro/core/calculation.h"
#include "velkaro/core/number_text.h"

namespace {

using velkaro::CalculateSlip;
using velkaro::CalculateSpeed;
using velkaro::CalculationState;
using velkaro::SpeedCaptions;
using velkaro::SpeedFields;
using Kind = velkaro::ArithmeticError::Kind;

// Comparing the written text instead of the double lets the tables hold 15-digit values such as
// 94.1294117647059, which are not the exact stored number.
std::string Fifteen(double v) { return velkaro::WriteNumber(v, '.'); }

struct SpeedCase {
    const char* name;
    SpeedFields typed;
    bool cupped;
    SpeedCaptions captions;
    const char* theoreticalSpeed;  // to 15 digits
};

std::ostream& operator<<(std::ostream& os, const SpeedCase& c) { return os << c.name; }

class SpeedTest : public testing::TestWithParam<SpeedCase> {};

// For the row Pitch_21 the theory is 21 * 152.4 * 5500 / 1.87 / 100000 = 94.129 km/h, and 10 per
// cent slip leaves 84.72. A cupped propeller adds 4.2 after the slip is taken off, 84.716 + 4.2 =
// 88.92, which is why full slip still shows 4,2.
TEST_P(SpeedTest, ShowsTheCaptions)
{
    const SpeedCase& c = GetParam();
    CalculationState state;
    const auto outcome = CalculateSpeed(state, c.typed, c.cupped, ',');
    EXPECT_FALSE(outcome.warning);
    EXPECT_FALSE(outcome.failure);
    ASSERT_TRUE(outcome.captions);
    EXPECT_EQ(outcome.captions->kmh, c.captions.kmh);
    EXPECT_EQ(outcome.captions->mph, c.captions.mph);
    EXPECT_EQ(outcome.captions->knots, c.captions.knots);
    // The theoretical speed is stored without the slip but with the cupped bonus, 94.129 + 4.2 =
    // 98.329.
    EXPECT_EQ(Fifteen(state.theoreticalSpeed), c.theoreticalSpeed);
    EXPECT_EQ(state.cupped, c.cupped);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SpeedTest,
    testing::Values(
        SpeedCase{"All_defaults", {"0", "0", "0", "0"}, false, {"14,48", "9", "7,82"}, "14.478"},
        SpeedCase{"All_defaults_cupped", {"0", "0", "0", "0"}, true, {"18,68", "11,61", "10,09"}, "18.678"},
        SpeedCase{"Pitch_21", {"21", "1,87", "5500", "10"}, false, {"84,72", "52,65", "45,75"}, "94.1294117647059"},
        SpeedCase{"Pitch_21_cupped", {"21", "1,87", "5500", "10"}, true, {"88,92", "55,26", "48,01"},
                  "98.3294117647059"},
        SpeedCase{"Pitch_19", {"19", "2", "5500", "6"}, false, {"74,85", "46,52", "40,42"}, "79.629"},
        SpeedCase{"Pitch_23", {"23", "1,75", "5800", "8"}, false, {"106,88", "66,43", "57,71"}, "116.172342857143"},
        // A 64-bit working precision shows 45,48, 28,27 and 24,56 here.
        SpeedCase{"Pitch_12_5_cupped_rounds_as_the_extended_format", {"12,5", "2,25", "6250", "22"}, true,
                  {"45,47", "28,26", "24,55"}, "57.1166666666667"},
        SpeedCase{"Full_slip", {"21", "1,87", "5500", "100"}, false, {"0", "0", "0"}, "94.1294117647059"},
        SpeedCase{"Full_slip_cupped", {"21", "1,87", "5500", "100"}, true, {"4,2", "2,61", "2,27"},
                  "98.3294117647059"},
        SpeedCase{"Negative_slip_is_faster", {"21", "1,87", "5500", "-10"}, false, {"103,54", "64,35", "55,91"},
                  "94.1294117647059"}),
    velkaro::testing_support::CaseName());
// clang-format on

struct NormaliseCase {
    const char* name;
    SpeedFields typed;
    char separator;
    SpeedFields written;
};

std::ostream& operator<<(std::ostream& os, const NormaliseCase& c) { return os << c.name; }

class NormaliseTest : public testing::TestWithParam<NormaliseCase> {};

// A zero is replaced by the default for its field (19, 2, 1000 and 0). Other values are kept and
// written back without trailing zeros, using the same separator, so 1,870 returns as 1,87.
// Negative numbers do not count as missing.
TEST_P(NormaliseTest, RewritesTheFields)
{
    const NormaliseCase& c = GetParam();
    CalculationState state;
    EXPECT_EQ(CalculateSpeed(state, c.typed, false, c.separator).fields, c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NormaliseTest,
    testing::Values(
        NormaliseCase{"Zeros_become_defaults", {"0", "0", "0", "0"}, ',', {"19", "2", "1000", "0"}},
        NormaliseCase{"Trailing_zero_dropped", {"21", "1,870", "5500", "10"}, ',', {"21", "1,87", "5500", "10"}},
        NormaliseCase{"Leading_space_dropped", {" 21", "1,87", "5500", "10"}, ',', {"21", "1,87", "5500", "10"}},
        NormaliseCase{"English_separator", {"21", "1.870", "5500", "7.50"}, '.', {"21", "1.87", "5500", "7.5"}},
        NormaliseCase{"Negative_values_stay", {"-21", "-2", "-5500", "-3"}, ',', {"-21", "-2", "-5500", "-3"}},
        NormaliseCase{"Lone_comma_is_zero_and_defaults", {",", ",", ",", ","}, ',', {"19", "2", "1000", "0"}}),
    velkaro::testing_support::CaseName());

TEST(SpeedWarning, FirstBadFieldStopsReadingAndKeepsOldValues)
{
    CalculationState state;
    const auto first = CalculateSpeed(state, {"abc", "1,87", "5500", "10"}, false, ',');
    ASSERT_TRUE(first.warning);
    EXPECT_EQ(*first.warning, "Bitte Komma benutzen und keine buchstaben!! / Use commas and do not use letters");
    // Reading stopped at the pitch, so the good gear ratio, rpm and slip were not taken over and
    // the defaults stand in all four fields.
    EXPECT_EQ(first.fields, (SpeedFields{"19", "2", "1000", "0"}));
    // A warning does not suppress the result: the captions are calculated from the values that
    // were kept.
    ASSERT_TRUE(first.captions);
    EXPECT_EQ(first.captions->kmh, "14,48");
    EXPECT_EQ(first.captions->mph, "9");
    EXPECT_EQ(first.captions->knots, "7,82");

    // A later bad gear ratio keeps the pitch just read and the older rest.
    const auto second = CalculateSpeed(state, {"21", "1.87", "5500", "10"}, false, ',');
    ASSERT_TRUE(second.warning);
    // The full stop in 1.87 is the wrong separator here. The pitch of 21 was read before it and
    // stays, and the later fields keep 1000 and 0 although 5500 and 10 were valid.
    EXPECT_EQ(second.fields, (SpeedFields{"21", "2", "1000", "0"}));
}

// 1E300 * 152.4 * 1000 / 2 / 100000 gives 7.62E299, which a double holds, but its hundredths are
// far beyond the 64-bit integer range that rounding allows.
TEST(SpeedFailure, HugePitchFailsWhileRoundingWithFieldsNormalised)
{
    CalculationState state;
    const auto outcome = CalculateSpeed(state, {"1E300", "0", "0", "0"}, false, ',');
    EXPECT_FALSE(outcome.warning);
    EXPECT_EQ(outcome.fields, (SpeedFields{"1E300", "2", "1000", "0"}));
    EXPECT_FALSE(outcome.captions);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->kind(), Kind::InvalidOperation);
    EXPECT_STREQ(outcome.failure->what(), "Invalid floating point operation");
    // Everything up to the unrounded speed was stored; the rest was not.
    EXPECT_EQ(Fifteen(state.theoreticalSpeed), "7.62E299");
    // With zero slip the two are equal, and speedKmh is still unrounded because the rounding
    // failed.
    EXPECT_EQ(state.speedKmh, state.theoreticalSpeed);
    EXPECT_EQ(state.speedMph, 0.0);
}

// The speed would be 1.524E308 * 1E20 / 100000 = 1.524E323. The extended format can hold that but
// a double cannot, so storing it overflows. The pitch factor and propeller rpm were stored earlier
// and keep their values.
TEST(SpeedFailure, SpeedBeyondDoubleRangeOverflows)
{
    CalculationState state;
    const auto outcome = CalculateSpeed(state, {"1E306", "1E-10", "1E10", "0"}, false, '.');
    ASSERT_TRUE(outcome.failure);
    EXPECT_STREQ(outcome.failure->what(), "Floating point overflow");
    EXPECT_EQ(Fifteen(state.pitchFactor), "1.524E308");
    EXPECT_EQ(Fifteen(state.propellerRpm), "1E20");
    EXPECT_EQ(state.theoreticalSpeed, 0.0);
}

struct SlipCase {
    const char* name;
    SpeedFields speedFields;
    const char* typed;
    const char* shown;
    const char* slip;
};

std::ostream& operator<<(std::ostream& os, const SlipCase& c) { return os << c.name; }

class SlipTest : public testing::TestWithParam<SlipCase> {};

// The slip is (theory - measured) * 100 / theory: (94.129 - 80) * 100 / 94.129 = 15.01. The slip
// typed into the speed fields plays no part, since the theory does not include it, and a boat
// faster than the theory gives a negative figure.
TEST_P(SlipTest, ShowsTheSlip)
{
    const SlipCase& c = GetParam();
    CalculationState state;
    // Slip needs a stored theoretical speed; with a fresh state the division would fail.
    ASSERT_TRUE(CalculateSpeed(state, c.speedFields, false, ',').captions);
    const auto outcome = CalculateSlip(state, c.typed, ',');
    EXPECT_FALSE(outcome.warning);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(outcome.measuredSpeed, c.shown);
    EXPECT_EQ(outcome.slipCaption, c.slip);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SlipTest,
    testing::Values(SlipCase{"Eighty", {"21", "1,87", "5500", "10"}, "80", "80", "15,01"},
                    SlipCase{"Two_decimals", {"21", "1,87", "5500", "3"}, "77,77", "77,77", "17,38"},
                    SlipCase{"Faster_than_theory", {"21", "1,87", "5500", "0"}, "123,456", "123,46", "-31,16"},
                    SlipCase{"Defaults", {"0", "0", "0", "0"}, "12", "12", "17,12"},
                    SlipCase{"Lone_comma_is_zero", {"0", "0", "0", "0"}, ",", "0", "100"}),
    velkaro::testing_support::CaseName());

TEST(SlipWarning, BadTextReusesThePreviousMeasuredSpeed)
{
    CalculationState state;
    CalculateSpeed(state, {"21", "1,87", "5500", "10"}, false, ',');
    ASSERT_EQ(CalculateSlip(state, "80", ',').slipCaption, "15,01");
    // The text cannot be read, so the 80 still stored is used again and the caption repeats.
    const auto outcome = CalculateSlip(state, "fast", ',');
    ASSERT_TRUE(outcome.warning);
    EXPECT_EQ(*outcome.warning, "Bitte Komma benutzen und keine Buchstaben!! / Use commas and do not use letters");
    EXPECT_EQ(outcome.measuredSpeed, "80");
    EXPECT_EQ(outcome.slipCaption, "15,01");
}

TEST(SlipUsesLastSpeed, CuppedTheoryIncludesTheBonus)
{
    CalculationState state;
    CalculateSpeed(state, {"0", "0", "0", "0"}, true, ',');
    const auto outcome = CalculateSlip(state, "12", ',');
    // (18.678 - 12) * 100 / 18.678
    EXPECT_EQ(outcome.slipCaption, "35,75");
}

struct SlipFailureCase {
    const char* name;
    const char* typed;
    const char* message;
    const char* measuredSpeed;
    const char* shortfall;
};

std::ostream& operator<<(std::ostream& os, const SlipFailureCase& c) { return os << c.name; }

class SlipBeforeSpeedTest : public testing::TestWithParam<SlipFailureCase> {};

// With no speed calculated yet, the divisor is zero. A shortfall of -50 over zero is a division by
// zero, but 0 over 0 is an invalid operation, so the last row expects a different message.
TEST_P(SlipBeforeSpeedTest, FailsAndStoresOnlyTheFirstSteps)
{
    const SlipFailureCase& c = GetParam();
    CalculationState state;
    state.measuredSlip = 42;  // must survive the failing step
    const auto outcome = CalculateSlip(state, c.typed, ',');
    EXPECT_FALSE(outcome.warning);
    // Neither text is set when the division fails, though the measured speed has already been
    // stored.
    EXPECT_FALSE(outcome.measuredSpeed);
    EXPECT_FALSE(outcome.slipCaption);
    ASSERT_TRUE(outcome.failure);
    EXPECT_STREQ(outcome.failure->what(), c.message);
    EXPECT_EQ(Fifteen(state.measuredSpeed), c.measuredSpeed);
    EXPECT_EQ(Fifteen(state.speedShortfall), c.shortfall);
    EXPECT_EQ(state.measuredSlip, 42.0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SlipBeforeSpeedTest,
    testing::Values(SlipFailureCase{"Fifty", "50", "Floating point division by zero", "50", "-50"},
                    SlipFailureCase{"Unrounded_speed_is_stored", "50,127", "Floating point division by zero",
                                    "50.127", "-50.127"},
                    SlipFailureCase{"Zero_by_zero", "0", "Invalid floating point operation", "0", "0"}),
    velkaro::testing_support::CaseName());
// clang-format on

TEST(CalculateSpeedDoesNotTouchSlip, MeasuredQuantitiesUnchanged)
{
    CalculationState state;
    CalculateSpeed(state, {"21", "1,87", "5500", "10"}, false, ',');
    CalculateSlip(state, "80", ',');
    // A copy, so that the second speed calculation cannot alter the reference values.
    const CalculationState before = state;
    // Another pitch, gear ratio and slip change the theory, so a slip recalculated along with the
    // speed would show up as a difference.
    CalculateSpeed(state, {"19", "2", "5500", "6"}, false, ',');
    EXPECT_EQ(state.measuredSpeed, before.measuredSpeed);
    EXPECT_EQ(state.measuredSlip, before.measuredSlip);
    EXPECT_EQ(state.speedShortfall, before.speedShortfall);
}

}  // namespace
