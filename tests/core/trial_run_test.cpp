/*
 * Checks how a trial run is evaluated, from the speeds, RPM and propeller figures to the averaged
 * speed, the theoretical speed, the slip and the flags. Small builders start from one standard
 * propeller and change just what a row is about, so most expected texts share the same theoretical
 * speed. Separate tables then cover arithmetic failures, the 10 % comparison, the unrounded
 * figures, readings too large to work with, and unit conversion. Most figures are compared as
 * written texts with a decimal comma, which tests the rounding along with the value; the unrounded
 * ones are compared within a tolerance.
 */
#include "velkaro/core/trial_run.h"

#include <gtest/gtest.h>

#include "case_name.h"
#include "velkaro/core/number_text.h"

namespace velkaro {
namespace {

// Expected texts are worked out by hand in decimal (pitch 21, gear ratio
// 1,87, RPM 5500 give 94,1294117647059 km/h, as "Calculate new" keeps it);
// none lies near a rounding tie.
struct RunCase {
    const char* name;
    TrialRunInput input;
    // In the unit the run was entered in, unlike twoWayKmh: a run of 50 mph expects 50 here and
    // 80,45 there.
    const char* twoWaySpeed;
    const char* twoWayKmh;
    const char* theoretical;
    const char* slip;
    // True when the run was faster than the theory allows, as 123,46 against 94,13 km/h.
    bool negativeSlip;
    bool directionsApart;
    // An RPM equal to a bound still counts as inside.
    bool rpmOutsideWot;
};

// Marks a run without a second direction. It is compared exactly, which works because the value is
// passed through untouched, and no row may use it as a real speed.
constexpr double kNone = -1;

// The standard run of the tables: 21 pitch, gear ratio 1,87 and 5500 RPM, with the speed, unit and
// cup left to the row.
TrialRunInput Run(double speed, double otherWay = kNone, SpeedUnit unit = SpeedUnit::Kmh, bool cupped = false)
{
    TrialRunInput input{
        .pitch = 21, .gearRatio = 1.87, .engineRpm = 5500, .cupped = cupped, .unit = unit, .speedOneWay = speed};
    // speedOtherWay is left unset for a one-way run. Storing the marker instead would average -1
    // into the speed.
    if (otherWay != kNone)
        input.speedOtherWay = otherWay;
    return input;
}

// Takes the RPM together with the range, so a row can place it right at a bound. The RPM also
// enters the theoretical speed: 5000 gives 85,57 km/h where 5500 gives 94,13. A missing bound is
// passed as std::nullopt and leaves that side open.
TrialRunInput WithWot(TrialRunInput input, double rpm, std::optional<double> from, std::optional<double> to)
{
    input.engineRpm = rpm;
    input.wotFrom = from;
    input.wotTo = to;
    return input;
}

class TrialRunTable : public testing::TestWithParam<RunCase> {};

TEST_P(TrialRunTable, MatchesTheCalculator)
{
    const RunCase& c = GetParam();
    const TrialRunResult result = EvaluateTrialRun(c.input);
    // Fatal, because the figures below mean nothing once the arithmetic has failed.
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(WriteNumber(result.twoWaySpeed, ','), c.twoWaySpeed);
    EXPECT_EQ(WriteNumber(result.twoWayKmh, ','), c.twoWayKmh);
    // The theory keeps up to 15 significant digits, while the speeds and the slip are rounded to 2
    // decimals.
    EXPECT_EQ(WriteNumber(result.theoreticalKmh, ','), c.theoretical);
    EXPECT_EQ(WriteNumber(result.slipPercent, ','), c.slip);
    EXPECT_EQ(result.negativeSlip, c.negativeSlip);
    EXPECT_EQ(result.directionsApart, c.directionsApart);
    EXPECT_EQ(result.rpmOutsideWot, c.rpmOutsideWot);
}

// The slip is the share of the theoretical speed that was not reached: 1 - 80 / 94,1294 =
// 0,150106, shown as 15,01. The 10 % is measured against the slower direction: 88,02 is apart from
// 80 because 10 % of 80 is 8, although the gap is just 9,1 % of 88,02. The range rows differ by a
// single RPM to fix the bounds: 5000 is inside a range from 5000 and outside one from 5001. With
// one bound given, that bound alone decides.
INSTANTIATE_TEST_SUITE_P(
    Table, TrialRunTable,
    testing::Values(
        // "Calculate slip" shows 15,01 for 80 after "Calculate new" with 21 / 1,87 / 5500.
        RunCase{"One_way_as_calculate_slip", Run(80), "80", "80", "94,1294117647059", "15,01", false, false, false},
        RunCase{"Two_ways_averaged", Run(78, 82), "80", "80", "94,1294117647059", "15,01", false, false, false},
        RunCase{
            "Faster_than_theory", Run(123.456), "123,46", "123,46", "94,1294117647059", "-31,16", true, false, false},
        // 50 x 1,609 = 80,45 km/h
        RunCase{"Mph_converted",
                Run(50, kNone, SpeedUnit::Mph),
                "50",
                "80,45",
                "94,1294117647059",
                "14,53",
                false,
                false,
                false},
        // (49 x 1,609 + 51 x 1,609) / 2 = 80,45 km/h; 50 mph as entered
        RunCase{"Mph_two_ways",
                Run(49, 51, SpeedUnit::Mph),
                "50",
                "80,45",
                "94,1294117647059",
                "14,53",
                false,
                false,
                false},
        // 43,2 x 1,852 = 80,0064 km/h
        RunCase{"Knots_converted",
                Run(43.2, kNone, SpeedUnit::Knots),
                "43,2",
                "80,01",
                "94,1294117647059",
                "15",
                false,
                false,
                false},
        // The cup bonus of 4,2 km/h enters the theory, as in "Calculate new".
        RunCase{"Cupped",
                Run(80, kNone, SpeedUnit::Kmh, true),
                "80",
                "80",
                "98,3294117647059",
                "18,64",
                false,
                false,
                false},
        // 88 is exactly 10 % above 80: not yet apart.
        RunCase{"Ten_percent_is_not_apart", Run(80, 88), "84", "84", "94,1294117647059", "10,76", false, false, false},
        RunCase{
            "Just_over_ten_percent", Run(80, 88.02), "84,01", "84,01", "94,1294117647059", "10,75", false, true, false},
        RunCase{"Apart_either_way_round",
                Run(88.02, 80),
                "84,01",
                "84,01",
                "94,1294117647059",
                "10,75",
                false,
                true,
                false},
        // 5000 RPM, gear 1,87: 2,54 x 21 x 60 x 5000 / 1,87 / 100000 = 85,5721925133690
        RunCase{"Rpm_inside_range",
                WithWot(Run(75), 5000, 5000, 5800),
                "75",
                "75",
                "85,572192513369",
                "12,35",
                false,
                false,
                false},
        RunCase{"Rpm_below_range",
                WithWot(Run(75), 5000, 5001, 5800),
                "75",
                "75",
                "85,572192513369",
                "12,35",
                false,
                false,
                true},
        RunCase{"Rpm_above_range",
                WithWot(Run(80), 5500, 5000, 5499),
                "80",
                "80",
                "94,1294117647059",
                "15,01",
                false,
                false,
                true},
        RunCase{"Only_lower_bound",
                WithWot(Run(80), 5500, 6000, std::nullopt),
                "80",
                "80",
                "94,1294117647059",
                "15,01",
                false,
                false,
                true},
        RunCase{"Only_upper_bound",
                WithWot(Run(80), 5500, std::nullopt, 6000),
                "80",
                "80",
                "94,1294117647059",
                "15,01",
                false,
                false,
                false}),
    velkaro::testing_support::CaseName());

// A run whose arithmetic cannot finish, with the kind of error it must report.
struct FailureCase {
    const char* name;
    TrialRunInput input;
    ArithmeticError::Kind kind;
};

class TrialRunFailure : public testing::TestWithParam<FailureCase> {};

// The error is returned in the result, not thrown, so callers have to look at failure before using
// the figures.
TEST_P(TrialRunFailure, EndsWithTheArithmeticError)
{
    const TrialRunResult result = EvaluateTrialRun(GetParam().input);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->kind(), GetParam().kind);
    // A failed run must raise no flag, or a warning could be shown for figures that were never
    // worked out.
    EXPECT_FALSE(result.negativeSlip || result.directionsApart || result.rpmOutsideWot);
}

// Changes the gear ratio alone. Zero is the value of interest, since the theoretical speed is
// divided by it.
TrialRunInput WithGear(double gear)
{
    TrialRunInput input = Run(80);
    input.gearRatio = gear;
    return input;
}

// 1.7e308 fits a double, but multiplied by 1,609 it is about 2,7e308, beyond the largest double of
// about 1,8e308. The overflow therefore comes from the conversion to km/h, not from the input.
INSTANTIATE_TEST_SUITE_P(
    Table, TrialRunFailure,
    testing::Values(FailureCase{"Gear_ratio_zero", WithGear(0), ArithmeticError::Kind::DivisionByZero},
                    FailureCase{
                        "Huge_speed_in_mph", Run(1.7e308, kNone, SpeedUnit::Mph), ArithmeticError::Kind::Overflow}),
    velkaro::testing_support::CaseName());

// "More than 10 % apart" on the decimals as typed: each speed pair below
// the line is exactly 10 % apart, each above it by the least the typed
// digits allow.
struct ApartCase {
    const char* name;
    double oneWay;
    double otherWay;
    SpeedUnit unit;
    bool apart;
};

class DirectionsApartTable : public testing::TestWithParam<ApartCase> {};

// Compares on the decimals because binary doubles misjudge the boundary: 7.7 - 7 comes out
// slightly above 0.7, so a plain comparison could call an exact 10 % apart.
TEST_P(DirectionsApartTable, ComparedOnTheTypedDecimals)
{
    const ApartCase& c = GetParam();
    // The qualification is needed: inside a fixture, plain Run would find the member function of
    // testing::Test first.
    const TrialRunResult result = EvaluateTrialRun(velkaro::Run(c.oneWay, c.otherWay, c.unit));
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(result.directionsApart, c.apart);
}

// The first two rows swap the directions, since the result must not depend on which was run first.
// The tiny and the many-digit pairs rule out a fixed tolerance: 0.000077 is exactly 10 % above
// 0.00007, while 135802.4680001 exceeds its limit of 135802.4679 by 0.0001001.
INSTANTIATE_TEST_SUITE_P(
    Table, DirectionsApartTable,
    testing::Values(ApartCase{"Seven_and_seven_point_seven", 7, 7.7, SpeedUnit::Kmh, false},
                    ApartCase{"Seven_point_seven_and_seven", 7.7, 7, SpeedUnit::Kmh, false},
                    ApartCase{"Thirty_one_and_thirty_four_point_one", 31, 34.1, SpeedUnit::Kmh, false},
                    ApartCase{"Eighty_and_eighty_eight", 80, 88, SpeedUnit::Kmh, false},
                    ApartCase{"Knots_exactly_ten_percent", 43.2, 47.52, SpeedUnit::Knots, false},
                    ApartCase{"Mph_exactly_ten_percent", 50.3, 55.33, SpeedUnit::Mph, false},
                    ApartCase{"Many_digits_exactly_ten_percent", 123456.789, 135802.4679, SpeedUnit::Kmh, false},
                    ApartCase{"Tiny_speeds_exactly_ten_percent", 0.00007, 0.000077, SpeedUnit::Kmh, false},
                    ApartCase{"Seven_and_a_hair_over", 7, 7.7000000001, SpeedUnit::Kmh, true},
                    ApartCase{"Thirty_one_and_a_hundredth_over", 31, 34.11, SpeedUnit::Kmh, true},
                    ApartCase{"Many_digits_a_hair_over", 123456.789, 135802.4680001, SpeedUnit::Kmh, true},
                    ApartCase{"Far_apart", 40, 80, SpeedUnit::Mph, true},
                    ApartCase{"A_hair_under", 80, 87.99999, SpeedUnit::Kmh, false}),
    velkaro::testing_support::CaseName());

struct WarningCase {
    const char* name;
    TrialRunInput input;
    bool oneWay;
};

class OneWayTable : public testing::TestWithParam<WarningCase> {};

TEST_P(OneWayTable, SaysWhenOnlyOneDirectionWasRun)
{
    const TrialRunResult result = EvaluateTrialRun(GetParam().input);
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(result.oneWay, GetParam().oneWay);
}

// Two equal speeds still count as two directions. What matters is whether a second speed was
// entered, not whether it differs.
INSTANTIATE_TEST_SUITE_P(Table, OneWayTable,
                         testing::Values(WarningCase{"One_way_kmh", Run(80), true},
                                         WarningCase{"One_way_knots", Run(43.2, kNone, SpeedUnit::Knots), true},
                                         WarningCase{"Two_ways", Run(78, 82), false},
                                         WarningCase{"Two_equal_ways", Run(80, 80), false}),
                         velkaro::testing_support::CaseName());

// The figures before their one rounding, for the log's means, and a cupped
// propeller's slip against the theoretical speed without the cup bonus
// (worked out by hand: 94,1294 km/h without the bonus, 98,3294 with it).
struct UnroundedCase {
    const char* name;
    TrialRunInput input;
    double twoWayKmhExact;
    double slipExact;
    // Equals slipExact when the propeller is not cupped.
    double slipWithoutCupExact;
};

class UnroundedTable : public testing::TestWithParam<UnroundedCase> {};

TEST_P(UnroundedTable, KeepsTheFiguresBeforeRounding)
{
    const UnroundedCase& c = GetParam();
    const TrialRunResult result = EvaluateTrialRun(c.input);
    ASSERT_FALSE(result.failure);
    // The tolerance absorbs the last binary digits and is still far finer than the 2 decimals
    // shown, so a figure rounded too early would fail.
    EXPECT_NEAR(result.twoWayKmhExact, c.twoWayKmhExact, 1e-9);
    EXPECT_NEAR(result.slipExact, c.slipExact, 1e-9);
    EXPECT_NEAR(result.slipWithoutCupExact, c.slipWithoutCupExact, 1e-9);
    // Compared exactly, since the shown slip must be the rounding of this very value and not come
    // from a second calculation.
    EXPECT_EQ(result.slipPercent, RoundTo2Decimals(result.slipExact));
}

// The slip starts from the km/h already rounded to 2 decimals, even in its unrounded form. For
// 51,2 and 51,31 mph the mean is 82,469295 km/h, but 12,38657... follows from 82,47; the unrounded
// mean would give about 12,3873.
INSTANTIATE_TEST_SUITE_P(
    Table, UnroundedTable,
    testing::Values(
        UnroundedCase{"Not_cupped", Run(80), 80, 15.010623672040994, 15.010623672040994},
        UnroundedCase{"Cupped", Run(80, kNone, SpeedUnit::Kmh, true), 80, 18.640823163436227, 15.010623672040994},
        // 43,2 knots are 80,0064 km/h; the slip is that of the
        // 80,01 written into the calculator.
        UnroundedCase{"Knots", Run(43.2, kNone, SpeedUnit::Knots), 80.0064, 15.0, 15.0},
        UnroundedCase{
            "Mph_two_ways", Run(51.2, 51.31, SpeedUnit::Mph), 82.469295, 12.38657667791526, 12.38657667791526}),
    velkaro::testing_support::CaseName());

struct BeyondCase {
    const char* name;
    TrialRunInput input;
    const char* refused;  // nullptr: the readings can be worked out
};

class BeyondArithmeticTable : public testing::TestWithParam<BeyondCase> {};

// The answer names the reading to blame, so a user knows which field to correct.
TEST_P(BeyondArithmeticTable, NamesTheReading)
{
    const BeyondCase& c = GetParam();
    const std::optional<std::string> refused = ReadingBeyondArithmetic(c.input);
    if (c.refused) {
        // An empty optional never equals a text, so a missing refusal fails here without being
        // dereferenced.
        EXPECT_EQ(refused, c.refused);
    } else {
        EXPECT_EQ(refused, std::nullopt);
    }
}

// A tiny pitch and a huge gear ratio keep the theoretical speed ordinary
// while the RPM grows past what a rounding to whole RPM can hold.
TrialRunInput TinyPitch(double rpm, double speed, double otherWay = kNone)
{
    TrialRunInput input = Run(speed, otherWay);
    // These values give 2,54 x 1e-12 x 60 / 1e-3 / 100000 = 1,524e-12 km/h for each RPM, so even
    // 1e16 RPM stays at 15240 km/h. A refusal at a huge RPM then comes from the RPM itself.
    input.pitch = 1e-12;
    input.gearRatio = 1e-3;
    input.engineRpm = rpm;
    return input;
}

// 9.2e18 would still fit a signed 64-bit integer, whose largest value is about 9,22e18, and is
// refused all the same. A gear ratio of zero makes EvaluateTrialRun fail, yet no reading is at
// fault, so nothing is named.
INSTANTIATE_TEST_SUITE_P(
    Table, BeyondArithmeticTable,
    testing::Values(
        BeyondCase{"Ordinary_run", Run(80, 82), nullptr}, BeyondCase{"Rpm_at_the_limit", TinyPitch(1e16, 80), nullptr},
        BeyondCase{"Rpm_too_large_for_the_average", TinyPitch(9.2e18, 80), "The RPM is too large to be worked out"},
        BeyondCase{"Speed_one_way_too_large", Run(2e16), "The speed one way is too large to be worked out"},
        BeyondCase{"Speed_other_way_too_large", Run(80, 2e16), "The speed the other way is too large to be worked out"},
        // Within the limit, but 1E15 km/h against a theoretical speed of
        // 0,0000015 km/h is a slip beyond the rounding.
        BeyondCase{"Slip_beyond_the_rounding", TinyPitch(1e6, 1e15), "The speed one way is too large to be worked out"},
        BeyondCase{"Gear_ratio_zero_is_no_reading", WithGear(0), nullptr}),
    velkaro::testing_support::CaseName());

struct UnitCase {
    const char* name;
    double kmh;
    SpeedUnit unit;
    const char* shown;
};

class SpeedUnitTable : public testing::TestWithParam<UnitCase> {};

TEST_P(SpeedUnitTable, ConvertsAsCalculateNewShows)
{
    const UnitCase& c = GetParam();
    EXPECT_EQ(WriteNumber(SpeedFromKmh(c.kmh, c.unit), ','), c.shown);
    // The name of a unit must lead back to the same unit, or a unit stored by name would change
    // when read again.
    EXPECT_EQ(SpeedUnitFromName(SpeedUnitName(c.unit)), c.unit);
}

// "Calculate new" shows 84,72 km/h as 52,65 mph and 45,75 knots.
INSTANTIATE_TEST_SUITE_P(Table, SpeedUnitTable,
                         testing::Values(UnitCase{"Kmh", 84.72, SpeedUnit::Kmh, "84,72"},
                                         UnitCase{"Mph", 84.72, SpeedUnit::Mph, "52,65"},
                                         UnitCase{"Knots", 84.72, SpeedUnit::Knots, "45,75"}),
                         velkaro::testing_support::CaseName());

struct ShownInCase {
    const char* name;
    double speed;
    SpeedUnit from;
    SpeedUnit to;
    const char* shown;
};

class SpeedShownInTable : public testing::TestWithParam<ShownInCase> {};

// A speed passes through km/h without being rounded there: 43,2 knots are 80,0064 km/h and 49,7243
// mph, shown as 49,72.
TEST_P(SpeedShownInTable, RoundsOnceAfterTheCalculatorsConstants)
{
    const ShownInCase& c = GetParam();
    EXPECT_EQ(WriteNumber(SpeedInUnit(c.speed, c.from, c.to), ','), c.shown);
}

// Even an unchanged unit is rounded to 2 decimals, so 49,999 mph shows as 50.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeedShownInTable,
    testing::Values(ShownInCase{"Same_unit_to_2_decimals", 49.999, SpeedUnit::Mph, SpeedUnit::Mph, "50"},
                    ShownInCase{"Kmh_to_mph", 84.72, SpeedUnit::Kmh, SpeedUnit::Mph, "52,65"},
                    ShownInCase{"Mph_to_kmh", 50, SpeedUnit::Mph, SpeedUnit::Kmh, "80,45"},
                    ShownInCase{"Knots_to_kmh", 43.2, SpeedUnit::Knots, SpeedUnit::Kmh, "80,01"},
                    ShownInCase{"Knots_to_mph", 43.2, SpeedUnit::Knots, SpeedUnit::Mph, "49,72"},
                    // 16,12218 km/h: 8,7052... knots; the km/h rounded first would give 8,70.
                    ShownInCase{"Mph_to_knots_rounded_once", 10.02, SpeedUnit::Mph, SpeedUnit::Knots, "8,71"}),
    velkaro::testing_support::CaseName());

// Names match exactly, including case and spaces, and an unknown or empty text gives no unit
// instead of a default.
TEST(SpeedUnitNames, OnlyTheThreeTexts)
{
    for (const char* text : {"", "kmh", "KM/H", "knot", "mph "})
        EXPECT_FALSE(SpeedUnitFromName(text)) << text;
}

}  // namespace
}  // namespace velkaro
