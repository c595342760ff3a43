/*
 * Checks fuel economy figures: the economy of one run in several units, the best of a set of
 * steps, the range on a tank, the economy between steps, and the best and average of a list of
 * times. Table rows go through one body per function. Figures come back as optionals, where an
 * empty one means there is nothing to show. Steps may mix litres and US gallons, so the expected
 * values rest on both being brought to one unit first.
 */
#include "velkaro/core/cruise_economy.h"

#include <gtest/gtest.h>

#include <limits>

#include "case_name.h"
#include "velkaro/core/arithmetic.h"
#include "velkaro/core/number_text.h"

namespace velkaro {
namespace {

using testing_support::CaseName;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// A figure as the log shows it: 2 decimals, "" for none.
std::string Shown(const std::optional<double>& value)
{
    // Rounding here keeps differences in the last binary digits out of the comparison, so
    // 33.333... can be expected as 33,33.
    return value ? WriteNumber(RoundTo2Decimals(*value), ',') : "";
}

// Worked by hand in decimal; none lies near a rounding tie.
struct EconomyCase {
    const char* name;
    double kmh;
    double flow;
    FuelFlowUnit flowUnit;
    EconomyUnit unit;
    const char* expected;
};

class EconomyTable : public testing::TestWithParam<EconomyCase> {};

// Zero, negative or not-a-number input gives an empty result instead of an arithmetic failure. So
// does 1e308 / 1e-308, whose quotient of about 1e616 no double can hold.
TEST_P(EconomyTable, AsWorkedByHand)
{
    const EconomyCase& c = GetParam();
    EXPECT_EQ(Shown(Economy(c.kmh, c.flow, c.flowUnit, c.unit)), c.expected);
}

constexpr auto kLitres = FuelFlowUnit::LitresPerHour;
constexpr auto kGallons = FuelFlowUnit::UsGallonsPerHour;

INSTANTIATE_TEST_SUITE_P(
    Table, EconomyTable,
    testing::Values(EconomyCase{"Km_per_litre", 48, 16, kLitres, EconomyUnit::KmPerLitre, "3"},
                    // 16 x 100 / 48 = 33,333...
                    EconomyCase{"Litres_per_100_km", 48, 16, kLitres, EconomyUnit::LitresPer100Km, "33,33"},
                    // 30 mph typed is 48,27 km/h; 30 / 4 = 7,5
                    EconomyCase{"Mpg_of_a_run_typed_in_mph", 48.27, 4, kGallons, EconomyUnit::MilesPerUsGallon, "7,5"},
                    // 25 knots typed is 46,3 km/h; 25 / 5 = 5
                    EconomyCase{
                        "Nmpg_of_a_run_typed_in_knots", 46.3, 5, kGallons, EconomyUnit::NauticalMilesPerUsGallon, "5"},
                    // 5 US gal/h = 18,92705892 l/h; 60 / 18,92705892 = 3,17006...
                    EconomyCase{"Km_per_litre_from_gallons", 60, 5, kGallons, EconomyUnit::KmPerLitre, "3,17"},
                    // 40 mph = 64,36 km/h; 20 l/h = 5,28344... US gal/h; 40 / 5,28344 = 7,5708...
                    EconomyCase{"Mpg_from_litres", 64.36, 20, kLitres, EconomyUnit::MilesPerUsGallon, "7,57"},
                    EconomyCase{"No_fuel_flow", 48, 0, kLitres, EconomyUnit::KmPerLitre, ""},
                    EconomyCase{"No_speed", 0, 16, kLitres, EconomyUnit::LitresPer100Km, ""},
                    EconomyCase{"Negative_flow", 48, -16, kGallons, EconomyUnit::MilesPerUsGallon, ""},
                    EconomyCase{"Speed_not_a_number", kNan, 16, kLitres, EconomyUnit::KmPerLitre, ""},
                    EconomyCase{"Beyond_the_arithmetic", 1e308, 1e-308, kLitres, EconomyUnit::KmPerLitre, ""}),
    CaseName{});

// The optional flag turns km/l into l/100 km, where a smaller figure is better, but knots with the
// flag set still gives nautical miles per gallon.
TEST(EconomyUnits, FollowTheSpeedUnit)
{
    EXPECT_STREQ(EconomyUnitName(EconomyUnitFor(SpeedUnit::Kmh)), "km/l");
    EXPECT_STREQ(EconomyUnitName(EconomyUnitFor(SpeedUnit::Kmh, true)), "l/100 km");
    EXPECT_STREQ(EconomyUnitName(EconomyUnitFor(SpeedUnit::Mph)), "mpg (US)");
    EXPECT_STREQ(EconomyUnitName(EconomyUnitFor(SpeedUnit::Knots, true)), "nmpg (US)");
}

// A propeller's cruise steps; km/l by hand: 3,75, 4,444..., 4,1666..., 3,5.
const std::vector<CruiseStep> kSteps = {
    {3000, 30, 8, kLitres}, {3500, 40, 9, kLitres}, {4000, 50, 12, kLitres}, {4500, 56, 16, kLitres}};

struct BestCase {
    const char* name;
    std::vector<CruiseStep> steps;
    std::optional<double> rpm;  // of the best step
};

class BestEconomyTable : public testing::TestWithParam<BestCase> {};

// Best means most distance per litre, not highest speed: among kSteps 40 / 9 = 4.44 km/l at 3500
// beats 50 / 12 = 4.17 at 4000. On equal economy the lower rpm wins, even when it comes later in
// the list. A step without flow takes no part, although its 60 km/h is the highest speed in that
// row.
TEST_P(BestEconomyTable, PicksTheStepThatGoesFurthest)
{
    const std::optional<CruiseStep> best = BestEconomyStep(GetParam().steps);
    // Ends the test when just one side is empty, so that both optionals hold a value where they
    // are read below.
    ASSERT_EQ(best.has_value(), GetParam().rpm.has_value());
    if (best) {
        EXPECT_EQ(best->engineRpm, *GetParam().rpm);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BestEconomyTable,
    testing::Values(BestCase{"Season", kSteps, 3500},
                    BestCase{"Equal_economy_lower_rpm", {{3500, 40, 9, kLitres}, {3000, 40, 9, kLitres}}, 3000},
                    // 3 US gal/h = 11,356 l/h: 50 / 11,356 = 4,403 km/l, below 40 / 9.
                    BestCase{"Units_mixed", {{3500, 40, 9, kLitres}, {4000, 50, 3, kGallons}}, 3500},
                    BestCase{"Step_without_flow_is_left_out", {{3000, 60, 0, kLitres}, {4000, 50, 12, kLitres}}, 4000},
                    BestCase{"No_steps", {}, std::nullopt}),
    CaseName{});

struct RangeCase {
    const char* name;
    double tankLitres;
    SpeedUnit unit;
    const char* expected;
};

class RangeTable : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeTable, FullTankAtTheStep)
{
    // 40 km/h at 9 l/h: 4,444... km/l; 90 l go 400 km.
    const CruiseStep step{3500, 40, 9, kLitres};
    // Only the unit of the result changes between the first three rows. A tank of zero litres
    // gives no figure rather than a range of zero.
    EXPECT_EQ(Shown(RangeOnTank(step, GetParam().tankLitres, GetParam().unit)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RangeTable,
                         testing::Values(RangeCase{"Km", 90, SpeedUnit::Kmh, "400"},
                                         // 400 / 1,609 = 248,601...
                                         RangeCase{"Statute_miles", 90, SpeedUnit::Mph, "248,6"},
                                         // 400 / 1,852 = 215,982...
                                         RangeCase{"Nautical_miles", 90, SpeedUnit::Knots, "215,98"},
                                         RangeCase{"No_tank", 0, SpeedUnit::Kmh, ""}),
                         CaseName{});

struct AtRpmCase {
    const char* name;
    std::vector<CruiseStep> steps;
    double rpm;
    const char* expected;  // km/l
};

class EconomyAtRpmTable : public testing::TestWithParam<AtRpmCase> {};

// The figures in between come from the economies themselves: halfway between 3500 and 4000 the
// mean of 4.444 and 4.167 is 4.306. Averaging speed and flow first would give 45 / 10.5 = 4.29,
// which the row at 3750 rules out. Both end steps count as inside, while 2500 and 5000 give
// nothing.
TEST_P(EconomyAtRpmTable, OnTheLineBetweenSteps)
{
    EXPECT_EQ(Shown(EconomyAtRpm(GetParam().steps, GetParam().rpm, EconomyUnit::KmPerLitre)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EconomyAtRpmTable,
    testing::Values(
        // Halfway between 4,444... and 4,1666...: 4,30555...
        AtRpmCase{"Between_two_steps", kSteps, 3750, "4,31"}, AtRpmCase{"At_a_step", kSteps, 3500, "4,44"},
        AtRpmCase{"At_the_first_step", kSteps, 3000, "3,75"}, AtRpmCase{"At_the_last_step", kSteps, 4500, "3,5"},
        AtRpmCase{"Below_the_steps", kSteps, 2500, ""}, AtRpmCase{"Above_the_steps", kSteps, 5000, ""},
        // 4,1666... and 4,3333... at 4000: their mean 4,25.
        AtRpmCase{"Two_steps_at_one_rpm", {{4000, 50, 12, kLitres}, {4000, 52, 12, kLitres}}, 4000, "4,25"},
        AtRpmCase{"No_steps", {}, 4000, ""}),
    CaseName{});

struct HoleShotCase {
    const char* name;
    std::vector<double> seconds;
    std::optional<TimeFigures> expected;
};

class HoleShotTable : public testing::TestWithParam<HoleShotCase> {};

// Times that are zero, negative or not a number are left out of all three figures, so a list of
// NaN and 4 counts one time, and both best and average are 4.
TEST_P(HoleShotTable, BestAndAverage)
{
    const std::optional<TimeFigures> figures = HoleShotFigures(GetParam().seconds);
    ASSERT_EQ(figures.has_value(), GetParam().expected.has_value());
    if (!figures)
        return;
    // The best is one of the inputs and can be compared exactly, whereas the average is computed
    // and may differ in its last digits, so it gets a tolerance of a few units in the last place.
    EXPECT_EQ(figures->best, GetParam().expected->best);
    EXPECT_DOUBLE_EQ(figures->average, GetParam().expected->average);
    EXPECT_EQ(figures->count, GetParam().expected->count);
}

INSTANTIATE_TEST_SUITE_P(Table, HoleShotTable,
                         testing::Values(HoleShotCase{"Three_times", {3.2, 2.8, 3.0}, TimeFigures{2.8, 3.0, 3}},
                                         HoleShotCase{"Time_not_a_number_left_out", {kNan, 4}, TimeFigures{4, 4, 1}},
                                         HoleShotCase{"No_time_above_zero", {0, -1}, std::nullopt},
                                         HoleShotCase{"None", {}, std::nullopt}),
                         CaseName{});

}  // namespace
}  // namespace velkaro
