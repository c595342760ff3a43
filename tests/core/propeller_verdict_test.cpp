/*
 * Checks how run figures become places and sentences: PositionInRange puts an RPM into a band of
 * the range, Verdict names the fastest propeller and where each one turns, and CountsSentence sums
 * up which runs counted. Each function has its own table of rows worked by hand and a short test
 * body that runs once per row. The bands checked as enumerators in the first table come back as
 * words in the second, so moving a band edge can break both.
 */
#include "velkaro/core/propeller_verdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "case_name.h"

namespace velkaro {
namespace {

using testing_support::CaseName;

// Positions are worked by hand: (RPM - from) x 100 / (to - from).
struct PositionCase {
    const char* name;
    double rpm;
    double from;
    double to;
    std::optional<double> percent;  // nothing: no position
    // Compared only when percent holds a value. In the rows without a position, Below just fills
    // the field.
    RangePlace place;
};

// Empty on purpose: it carries the row type, and its name ties the test body to the table that
// feeds it.
class PositionTable : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionTable, PlacesTheRpm)
{
    const PositionCase& c = GetParam();
    const std::optional<RangePosition> position = PositionInRange(c.rpm, c.from, c.to);
    // Both sides must agree on whether there is a position before either optional is read. A
    // mismatch ends the test here, and agreement on none returns just below.
    ASSERT_EQ(position.has_value(), c.percent.has_value());
    if (!position)
        return;
    // Needs a tolerance because values such as 4999,8 have no exact binary form, so -0,025 is only
    // nearly reached.
    EXPECT_NEAR(position->percent, *c.percent, 1e-9);
    EXPECT_EQ(position->place, c.place) << RangePlaceWords(position->place);
}

// Every ordered comparison with this value is false, so checks such as rpm < from or rpm > to let
// it through. It needs a check of its own to end up without a position.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The rows sit on and beside the band edges. Both ends belong to the range, 50 % belongs to the
// upper half, and the edges of the outer fifths belong to the halves: 5160 gives 160 x 100 / 800 =
// 20, already the lower half, and 5640 gives 80, still the upper half. A range with equal or
// reversed ends has no position at all, which also avoids dividing by zero.
INSTANTIATE_TEST_SUITE_P(
    Table, PositionTable,
    testing::Values(PositionCase{"Bottom_fifth", 5066, 5000, 5800, 8.25, RangePlace::Bottom},
                    PositionCase{"Upper_half", 5608, 5000, 5800, 76, RangePlace::UpperHalf},
                    // Rounded to the whole RPM it would be 5000, inside: the unrounded mean is not.
                    PositionCase{"Just_below_unrounded", 4999.8, 5000, 5800, -0.025, RangePlace::Below},
                    PositionCase{"Start_belongs_to_the_range", 5000, 5000, 5800, 0, RangePlace::Bottom},
                    PositionCase{"End_belongs_to_the_range", 5800, 5000, 5800, 100, RangePlace::Top},
                    PositionCase{"Just_above", 5800.1, 5000, 5800, 100.0125, RangePlace::Above},
                    PositionCase{"Fifth_itself_is_the_lower_half", 5160, 5000, 5800, 20, RangePlace::LowerHalf},
                    PositionCase{"Middle_is_the_upper_half", 5400, 5000, 5800, 50, RangePlace::UpperHalf},
                    PositionCase{"Below_the_middle", 5399.9, 5000, 5800, 49.9875, RangePlace::LowerHalf},
                    PositionCase{"Four_fifths_itself_is_the_upper_half", 5640, 5000, 5800, 80, RangePlace::UpperHalf},
                    PositionCase{"Range_of_one_RPM_is_no_range", 5000, 5000, 5000, std::nullopt, RangePlace::Below},
                    PositionCase{"Reversed_range", 5400, 5800, 5000, std::nullopt, RangePlace::Below},
                    PositionCase{"Rpm_not_a_number", kNan, 5000, 5800, std::nullopt, RangePlace::Below}),
    CaseName{});

struct VerdictCase {
    const char* name;
    VerdictRequest request;
    // The whole sentence, so a change of wording, separator or order in Verdict means changing
    // these rows too.
    const char* expected;
};

class VerdictTable : public testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictTable, SaysWhichIsFastestAndWhereEachTurns)
{
    EXPECT_EQ(Verdict(GetParam().request), GetParam().expected);
}

// Always sets a range, so the row without one builds its VerdictRequest directly. The separator
// defaults to the comma, and one row passes a point to show that only the printed number changes.
VerdictRequest Season(std::vector<PropellerFigures> propellers, SpeedUnit unit = SpeedUnit::Kmh, char separator = ',')
{
    return VerdictRequest{std::move(propellers), 5000.0, 5800.0, unit, separator};
}

// Slowest of the three here, unlike the 84,0 km/h of the constant with this name in the ranking
// test, so the fastest propeller of this season is one inside the range.
const PropellerFigures k19{"19 in", 3, 80.1, 5850};
const PropellerFigures k21Cupped{"21 in cupped", 3, 82.7, 5608};
const PropellerFigures k23{"23 in", 4, 81.5, 5066};

// Only the fastest propeller gets speed and RPM; the others get just their place. They are not
// sorted by speed: 19 in at 80,1 is named before 23 in at 81,5, as in the request. Propellers that
// tie after rounding to two decimals are all written out in full, in request order. A propeller
// with 0 runs is passed over, and if none is left the sentence asks for runs instead. Without a
// range the fastest is still named, but every place is dropped, and with it the other propellers.
INSTANTIATE_TEST_SUITE_P(
    Table, VerdictTable,
    testing::Values(
        VerdictCase{"Season_of_three",
                    Season({k19, k21Cupped, k23}),
                    "Fastest clean two-way: 21 in cupped, 82,70 km/h at 5608 RPM, in the upper half of the range; "
                    "19 in above the range; 23 in at the bottom of the range"},
        VerdictCase{"Point_as_separator",
                    Season({k21Cupped}, SpeedUnit::Kmh, '.'),
                    "Fastest clean two-way: 21 in cupped, 82.70 km/h at 5608 RPM, in the upper half of the range"},
        // 43,2 knots = 80,0064 km/h = 49,7243... mph: converted before rounding, not from 80,01.
        VerdictCase{"Knots_run_shown_in_mph",
                    Season({{"21 in", 1, 80.0064, 5500}}, SpeedUnit::Mph),
                    "Fastest clean two-way: 21 in, 49,72 mph at 5500 RPM, in the upper half of the range"},
        // The mean of 80,006, 80,006 and 80,002 is 80,00466...: 80,00, not the 80,01 of rounded means.
        VerdictCase{"Mean_rounded_once",
                    Season({{"21 in", 3, (80.006 + 80.006 + 80.002) / 3, 5500}}),
                    "Fastest clean two-way: 21 in, 80,00 km/h at 5500 RPM, in the upper half of the range"},
        VerdictCase{"Half_rpm_rounds_up",
                    Season({{"21 in", 2, 80, 5607.5}}),
                    "Fastest clean two-way: 21 in, 80,00 km/h at 5608 RPM, in the upper half of the range"},
        // 82,704 and 82,696 both show 82,70: neither is faster as far as anyone can see.
        VerdictCase{"Equal_as_shown_both_named",
                    Season({{"21 in", 2, 82.704, 5608}, {"22 in", 2, 82.696, 5420}}),
                    "Fastest clean two-way: 21 in, 82,70 km/h at 5608 RPM, in the upper half of the range; "
                    "22 in, 82,70 km/h at 5420 RPM, in the upper half of the range"},
        VerdictCase{"Propeller_without_clean_runs_is_not_named",
                    Season({{"19 in", 0, 0, 0}, k21Cupped}),
                    "Fastest clean two-way: 21 in cupped, 82,70 km/h at 5608 RPM, in the upper half of the range"},
        VerdictCase{"Without_a_range_no_places",
                    VerdictRequest{{k19, k21Cupped, k23}, std::nullopt, std::nullopt, SpeedUnit::Kmh, ','},
                    "Fastest clean two-way: 21 in cupped, 82,70 km/h at 5608 RPM"},
        VerdictCase{
            "No_clean_runs", Season({{"19 in", 0, 0, 0}}), "No clean two-way runs yet: run each propeller both ways"},
        VerdictCase{"No_propellers", Season({}), "No clean two-way runs yet: run each propeller both ways"}),
    CaseName{});

// The four counts stand in the order of the sentence: counted, one-way, with a warning, set aside.
// Swapping two of them still compiles, as they are plain numbers.
struct CountsCase {
    const char* name;
    RunCounts counts;
    const char* expected;
};

class CountsTable : public testing::TestWithParam<CountsCase> {};

// The total is not part of the input: CountsSentence has to add it up, as in 4 + 1 + 2 + 1 = 8.
TEST_P(CountsTable, SaysWhatWasLeftOut) { EXPECT_EQ(CountsSentence(GetParam().counts), GetParam().expected); }

// Kinds with a count of 0 are left out, except the counted runs, which are named even when there
// are none. The singular is for a total of exactly 1, so an empty season reads "0 runs".
INSTANTIATE_TEST_SUITE_P(Table, CountsTable,
                         testing::Values(CountsCase{"Every_kind",
                                                    {4, 1, 2, 1},
                                                    "8 runs: 4 counted, 1 one-way, 2 with a warning, 1 set aside"},
                                         CountsCase{"All_counted", {3, 0, 0, 0}, "3 runs: 3 counted"},
                                         CountsCase{"One_run", {1, 0, 0, 0}, "1 run: 1 counted"},
                                         CountsCase{"None_counted", {0, 1, 0, 0}, "1 run: 0 counted, 1 one-way"},
                                         CountsCase{"Empty", {0, 0, 0, 0}, "0 runs: 0 counted"}),
                         CaseName{});

}  // namespace
}  // namespace velkaro
