#include <gtest/gtest.h>

#include "case_name.h"
#include "light_run.h"
#include "numeric_locales.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "velkaro/core/calculation.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/planner.h"

namespace {

using velkaro::CalculateSpeed;
using velkaro::CalculationState;
using velkaro::Plan;
using velkaro::PlanFields;
using velkaro::PlanOutcome;
using velkaro::PlanQuantity;
using velkaro::PlanRequest;
using velkaro::SpeedFields;
using velkaro::SpeedUnit;

constexpr std::array<PlanQuantity, 4> kSolvedBackwards = {
    PlanQuantity::Pitch, PlanQuantity::GearRatio, PlanQuantity::EngineRpm, PlanQuantity::Slip};

PlanOutcome Solve(PlanQuantity unknown, PlanFields fields, SpeedUnit unit, bool cupped, char separator = ',',
                  bool withPitchTable = true)
{
    PlanRequest request;
    request.withPitchTable = withPitchTable;
    request.solveFor = unknown;
    request.fields = std::move(fields);
    request.unit = unit;
    request.cupped = cupped;
    request.separator = separator;
    return Plan(request);
}

std::string Caption(const velkaro::SpeedCaptions& captions, SpeedUnit unit)
{
    return unit == SpeedUnit::Kmh ? captions.kmh : unit == SpeedUnit::Mph ? captions.mph : captions.knots;
}

// The example rows of "Calculate new", with the fields as that command
// leaves them (its defaults for 0 already in place), in each unit: the speed
// it shows, and the four others solved back from that speed, as shown.
struct ExampleCase {
    const char* name;
    SpeedFields given;
    bool cupped;
    SpeedUnit unit;
    const char* speed;
    std::array<const char*, 4> solvedBack;  // pitch, gear ratio, RPM, slip
};

std::ostream& operator<<(std::ostream& os, const ExampleCase& c) { return os << c.name; }

class PlannerExampleTest : public testing::TestWithParam<ExampleCase> {};

TEST_P(PlannerExampleTest, SpeedAsCalculateNewAndBackAgain)
{
    const ExampleCase& c = GetParam();
    const auto& g = c.given;
    const PlanOutcome speed =
        Solve(PlanQuantity::Speed, {g.pitch, g.gearRatio, g.engineRpm, g.slipPercent, ""}, c.unit, c.cupped);
    ASSERT_FALSE(speed.problem) << *speed.problem;
    EXPECT_EQ(speed.solvedText, c.speed);

    for (std::size_t i = 0; i < kSolvedBackwards.size(); ++i) {
        PlanFields fields{g.pitch, g.gearRatio, g.engineRpm, g.slipPercent, c.speed};
        const PlanOutcome back = Solve(kSolvedBackwards[i], fields, c.unit, c.cupped);
        ASSERT_FALSE(back.problem) << velkaro::PlanQuantityName(kSolvedBackwards[i]) << ": " << *back.problem;
        EXPECT_EQ(back.solvedText, c.solvedBack[i]) << velkaro::PlanQuantityName(kSolvedBackwards[i]);
    }
}

constexpr auto kKmh = SpeedUnit::Kmh;
constexpr auto kMph = SpeedUnit::Mph;
constexpr auto kKnots = SpeedUnit::Knots;

// The speeds are the captions "Calculate new" shows for these rows; the
// values solved back were worked out in exact decimal arithmetic and rounded
// as the planner shows them. A slip of 0 comes back a little below 0 where
// the speed was rounded up.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, PlannerExampleTest,
    testing::Values(
        ExampleCase{"Defaults_kmh", {"19", "2", "1000", "0"}, false, kKmh, "14,48", {"19", "2", "1000", "-0,01"}},
        ExampleCase{"Defaults_mph", {"19", "2", "1000", "0"}, false, kMph, "9", {"19", "2", "1000", "-0,02"}},
        ExampleCase{"Defaults_knots", {"19", "2", "1000", "0"}, false, kKnots, "7,82", {"19,01", "2", "1000", "-0,03"}},
        ExampleCase{"Defaults_cupped_kmh", {"19", "2", "1000", "0"}, true, kKmh, "18,68", {"19", "2", "1000", "-0,01"}},
        ExampleCase{"Defaults_cupped_mph", {"19", "2", "1000", "0"}, true, kMph, "11,61", {"19", "2", "1000", "-0,02"}},
        ExampleCase{"Defaults_cupped_knots", {"19", "2", "1000", "0"}, true, kKnots, "10,09",
                    {"19,01", "2", "1001", "-0,06"}},
        ExampleCase{"Pitch_21_kmh", {"21", "1,87", "5500", "10"}, false, kKmh, "84,72", {"21", "1,87", "5500", "10"}},
        ExampleCase{"Pitch_21_mph", {"21", "1,87", "5500", "10"}, false, kMph, "52,65", {"21", "1,87", "5500", "10"}},
        ExampleCase{"Pitch_21_knots", {"21", "1,87", "5500", "10"}, false, kKnots, "45,75",
                    {"21", "1,87", "5501", "9,99"}},
        ExampleCase{"Pitch_21_cupped_kmh", {"21", "1,87", "5500", "10"}, true, kKmh, "88,92",
                    {"21", "1,87", "5500", "10"}},
        ExampleCase{"Pitch_21_cupped_mph", {"21", "1,87", "5500", "10"}, true, kMph, "55,26",
                    {"21", "1,87", "5500", "10"}},
        ExampleCase{"Pitch_21_cupped_knots", {"21", "1,87", "5500", "10"}, true, kKnots, "48,01",
                    {"21", "1,87", "5500", "10"}},
        ExampleCase{"Pitch_19_kmh", {"19", "2", "5500", "6"}, false, kKmh, "74,85", {"19", "2", "5500", "6"}},
        ExampleCase{"Pitch_19_mph", {"19", "2", "5500", "6"}, false, kMph, "46,52", {"19", "2", "5500", "6"}},
        ExampleCase{"Pitch_19_knots", {"19", "2", "5500", "6"}, false, kKnots, "40,42", {"19", "2", "5500", "5,99"}},
        ExampleCase{"Pitch_23_kmh", {"23", "1,75", "5800", "8"}, false, kKmh, "106,88", {"23", "1,75", "5800", "8"}},
        ExampleCase{"Pitch_23_mph", {"23", "1,75", "5800", "8"}, false, kMph, "66,43",
                    {"23", "1,75", "5800", "7,99"}},
        ExampleCase{"Pitch_23_knots", {"23", "1,75", "5800", "8"}, false, kKnots, "57,71",
                    {"23", "1,75", "5800", "8"}}),
    velkaro::testing_support::CaseName());
// clang-format on

TEST(PlannerWorkedExample, PitchForAHigherRpm)
{
    // The speed of 21 inches at 5500 RPM, reached at 5800 RPM.
    const PlanOutcome outcome = Solve(PlanQuantity::Pitch, {"", "1,87", "5800", "10", "84,72"}, kKmh, false);
    ASSERT_FALSE(outcome.problem);
    EXPECT_EQ(outcome.solvedText, "19,91");
    ASSERT_TRUE(outcome.forCalculator);
    EXPECT_EQ(*outcome.forCalculator, (SpeedFields{"19,91", "1,87", "5800", "10"}));
}

// A case where there is nothing to show: the solved field says why in words.
struct NoSolutionCase {
    const char* name;
    PlanQuantity solveFor;
    PlanFields fields;
    SpeedUnit unit;
    bool cupped;
    const char* problem;
};

std::ostream& operator<<(std::ostream& os, const NoSolutionCase& c) { return os << c.name; }

class PlannerNoSolutionTest : public testing::TestWithParam<NoSolutionCase> {};

TEST_P(PlannerNoSolutionTest, SaysWhyInWords)
{
    const NoSolutionCase& c = GetParam();
    const PlanOutcome outcome = Solve(c.solveFor, c.fields, c.unit, c.cupped);
    ASSERT_TRUE(outcome.problem);
    EXPECT_EQ(*outcome.problem, c.problem);
    EXPECT_EQ(outcome.solvedText, "no solution");
    EXPECT_FALSE(outcome.solved);
    EXPECT_FALSE(outcome.shown);
    EXPECT_TRUE(outcome.pitchTable.empty());
    EXPECT_FALSE(outcome.forCalculator);
}

constexpr auto kPitch = PlanQuantity::Pitch;
constexpr auto kGear = PlanQuantity::GearRatio;
constexpr auto kRpm = PlanQuantity::EngineRpm;
constexpr auto kSlip = PlanQuantity::Slip;
constexpr auto kSpeed = PlanQuantity::Speed;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, PlannerNoSolutionTest,
    testing::Values(
        // Only the calculator replaces 0 by a default.
        NoSolutionCase{"Zeros_are_not_defaults", kSpeed, {"0", "0", "0", "0", ""}, kKmh, false,
                       "No solution: the propeller pitch is 0; type a value above 0."},
        NoSolutionCase{"Zero_gear_ratio_for_pitch", kPitch, {"", "0", "5500", "10", "80"}, kKmh, false,
                       "No solution: the gear ratio is 0; type a value above 0."},
        NoSolutionCase{"Zero_rpm_for_pitch", kPitch, {"", "1,87", "0", "10", "80"}, kKmh, false,
                       "No solution: the RPM is 0; type a value above 0."},
        NoSolutionCase{"Zero_rpm_for_gear_ratio", kGear, {"21", "", "0", "10", "80"}, kKmh, false,
                       "No solution: the RPM is 0; type a value above 0."},
        NoSolutionCase{"Zero_pitch_for_rpm", kRpm, {"0", "1,87", "", "10", "80"}, kKmh, false,
                       "No solution: the propeller pitch is 0; type a value above 0."},
        NoSolutionCase{"Zero_pitch_for_slip", kSlip, {"0", "1,87", "5500", "", "80"}, kKmh, false,
                       "No solution: the propeller pitch is 0; type a value above 0."},
        // The calculator would put its default in for a 0.
        NoSolutionCase{"Zero_pitch_for_speed", kSpeed, {"0", "1,87", "5500", "10", ""}, kKmh, false,
                       "No solution: the propeller pitch is 0; type a value above 0."},
        NoSolutionCase{"Zero_rpm_for_speed_cupped", kSpeed, {"21", "1,87", "0", "10", ""}, kKnots, true,
                       "No solution: the RPM is 0; type a value above 0."},
        NoSolutionCase{"Rpm_rounds_to_0", kRpm, {"21", "1,87", "", "0", "0,001"}, kKmh, false,
                       "No solution: the RPM comes out as 0; check the other values."},
        NoSolutionCase{"Slip_of_100_for_speed", kSpeed, {"21", "1,87", "5500", "100", ""}, kKmh, false,
                       "No solution: the slip must be below 100 %."},
        NoSolutionCase{"Slip_above_100_for_rpm", kRpm, {"21", "1,87", "", "150", "80"}, kMph, false,
                       "No solution: the slip must be below 100 %."},
        NoSolutionCase{"Speed_of_0", kPitch, {"", "1,87", "5500", "10", "0"}, kKnots, false,
                       "No solution: the speed must be above 0."},
        NoSolutionCase{"Speed_at_the_cup_bonus", kPitch, {"", "1,87", "5500", "10", "4,2"}, kKmh, true,
                       "No solution: the speed must be above the cup bonus of 4,2 km/h."},
        // 4,2 / 1,609 and 4,2 / 1,852, to 2 decimals.
        NoSolutionCase{"Speed_below_the_cup_bonus_in_mph", kSlip, {"21", "1,87", "5500", "", "2,6"}, kMph, true,
                       "No solution: the speed must be above the cup bonus of 2,61 mph."},
        NoSolutionCase{"Speed_at_the_cup_bonus_in_knots", kGear, {"21", "", "5500", "10", "2,26"}, kKnots, true,
                       "No solution: the speed must be above the cup bonus of 2,27 knots."},
        NoSolutionCase{"Negative_pitch", kSpeed, {"-21", "1,87", "5500", "10", ""}, kKmh, false,
                       "Propeller pitch: cannot be negative; type a value above 0."},
        NoSolutionCase{"Negative_speed", kGear, {"21", "", "5500", "10", "-80"}, kKmh, false,
                       "Speed: cannot be negative; type a value above 0."},
        NoSolutionCase{"Letters_in_gear_ratio", kSpeed, {"21", "abc", "5500", "10", ""}, kKmh, false,
                       "Gear ratio: not a number; type digits only, such as 1,87."},
        NoSolutionCase{"Point_under_german_settings", kPitch, {"", "1.87", "5500", "10", "80"}, kKmh, false,
                       "Gear ratio: the regional decimal separator is a comma; type 1,87."},
        NoSolutionCase{"Empty_speed", kRpm, {"21", "1,87", "", "10", ""}, kKmh, false, "Speed: type a value."},
        NoSolutionCase{"Blank_slip", kSpeed, {"21", "1,87", "5500", "  ", ""}, kKmh, false, "Slip: type a value."},
        NoSolutionCase{"First_bad_field_named", kSlip, {"x", "y", "5500", "", "80"}, kKmh, false,
                       "Propeller pitch: not a number; type digits only, such as 21."},
        NoSolutionCase{"Speed_too_large_to_round", kSpeed, {"1E300", "2", "1000", "0", ""}, kKmh, false,
                       "No solution: the numbers are out of range; check the propeller pitch."},
        NoSolutionCase{"Knots_beyond_double_range", kPitch, {"", "2", "1000", "0", "1E308"}, kKnots, false,
                       "No solution: the numbers are out of range; check the speed."},
        NoSolutionCase{"Tiny_rpm_overflows", kPitch, {"", "2", "1E-300", "0", "1E10"}, kKmh, false,
                       "No solution: the numbers are out of range; check the RPM."}),
    velkaro::testing_support::CaseName());
// clang-format on

TEST(PlannerNothingTyped, AHintNotAFault)
{
    const PlanOutcome outcome = Solve(kSpeed, {"", " ", "", "", "80"}, kKmh, false);
    EXPECT_TRUE(outcome.nothingTyped);
    EXPECT_EQ(outcome.problem,
              std::string("Type the four values you know; the one chosen under Solve for is worked out as you type."));
    EXPECT_TRUE(outcome.faultyFields.empty());
    EXPECT_FALSE(outcome.forCalculator);
}

TEST(PlannerSeparator, EnglishSettings)
{
    const PlanOutcome outcome = Solve(kGear, {"21", "", "5500", "10", "84.72"}, kKmh, false, '.');
    EXPECT_EQ(outcome.solvedText, "1.87");
    EXPECT_EQ(Solve(kSpeed, {"21", "1,87", "5500", "10", ""}, kKmh, false, '.').problem,
              std::string("Gear ratio: the regional decimal separator is a point; type 1.87."));
}

// The worked example's table: 21 inches at 5500 RPM, 1,87, 10 % slip.
TEST(PlannerPitchTable, AroundTwentyOneInches)
{
    PlanRequest request;
    request.solveFor = kSpeed;
    request.fields = {"21", "1,87", "5500", "10", ""};
    request.rpmRangeFrom = "5000";
    request.rpmRangeTo = "5800";
    request.separator = ',';
    const PlanOutcome outcome = Plan(request);
    ASSERT_EQ(outcome.solvedText, "84,72");
    struct Row {
        const char* pitch;
        const char* rpm;    // at 84,72 km/h and 10 % slip
        const char* speed;  // at 5500 RPM and 10 % slip
        bool inRange;
    };
    // Worked out in exact decimal arithmetic.
    const Row expected[] = {{"18", "6417", "72,61", false},
                            {"19", "6079", "76,65", false},
                            {"20", "5775", "80,68", true},
                            {"21", "5500", "84,72", true},
                            {"22", "5250", "88,75", true},
                            {"23", "5022", "92,78", true},
                            {"24", "4812", "96,82", false}};  // 5500 x 21 / 24 = 4812,5, to even
    ASSERT_EQ(outcome.pitchTable.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& row = outcome.pitchTable[i];
        EXPECT_EQ(row.inchesChanged, static_cast<int>(i) - 3);
        EXPECT_EQ(row.pitch, expected[i].pitch);
        EXPECT_EQ(row.engineRpm, expected[i].rpm) << row.pitch;
        EXPECT_EQ(row.speed, expected[i].speed) << row.pitch;
        EXPECT_EQ(row.inRpmRange, expected[i].inRange) << row.pitch;
        EXPECT_EQ(row.current, i == 3) << row.pitch;
    }
    EXPECT_FALSE(outcome.rangeProblem);
}

struct RangeCase {
    const char* name;
    const char* from;
    const char* to;
    int marked;  // rows inside the range
    bool problem;
};

std::ostream& operator<<(std::ostream& os, const RangeCase& c) { return os << c.name; }

class PlannerRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(PlannerRangeTest, MarksThePitchesInside)
{
    const RangeCase& c = GetParam();
    PlanRequest request;
    request.fields = {"21", "1,87", "5500", "10", ""};
    request.rpmRangeFrom = c.from;
    request.rpmRangeTo = c.to;
    request.separator = ',';
    const PlanOutcome outcome = Plan(request);
    ASSERT_EQ(outcome.pitchTable.size(), 7U);
    EXPECT_EQ(std::count_if(outcome.pitchTable.begin(),
                            outcome.pitchTable.end(),
                            [](const velkaro::PitchRow& row) { return row.inRpmRange; }),
              c.marked);
    EXPECT_EQ(outcome.rangeProblem.has_value(), c.problem);
}

INSTANTIATE_TEST_SUITE_P(Table, PlannerRangeTest,
                         testing::Values(RangeCase{"None", "", " ", 0, false},
                                         RangeCase{"Ends_count_as_inside", "5250", "5500", 2, false},
                                         RangeCase{"Reversed_is_the_same", "5800", "5000", 4, false},
                                         RangeCase{"One_end_missing", "5000", "", 0, true},
                                         RangeCase{"Not_a_number", "5000", "6000 rpm", 0, true}),
                         velkaro::testing_support::CaseName());

TEST(PlannerPitchTable, NoRowAtOrBelowZeroInches)
{
    const PlanOutcome outcome = Solve(kSpeed, {"2", "2", "5000", "10", ""}, kKmh, false);
    ASSERT_EQ(outcome.pitchTable.size(), 7U);
    // 2 - 3 and 2 - 2 inches are no pitch.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(outcome.pitchTable[i].pitch, "");
        EXPECT_EQ(outcome.pitchTable[i].engineRpm, "-");
        EXPECT_EQ(outcome.pitchTable[i].speed, "-");
    }
    EXPECT_EQ(outcome.pitchTable[2].pitch, "1");
    EXPECT_EQ(outcome.pitchTable[3].pitch, "2");
}

// A pitch between whole inches: its own row among the whole inches around
// it, showing the fields' own RPM and speed.
TEST(PlannerPitchTable, CurrentPitchBetweenWholeInches)
{
    PlanRequest request;
    request.solveFor = kPitch;
    request.fields = {"", "1,87", "5500", "10", "80"};
    request.separator = ',';
    const PlanOutcome outcome = Plan(request);
    ASSERT_EQ(outcome.solvedText, "19,83");
    std::vector<std::string> pitches;
    for (const auto& row : outcome.pitchTable) {
        pitches.push_back(row.pitch);
        EXPECT_EQ(row.current, row.pitch == "19,83") << row.pitch;
        if (row.current) {
            EXPECT_EQ(row.engineRpm, "5500");
            EXPECT_EQ(row.speed, "80");
            EXPECT_EQ(row.speedFixed, "80,00");
        }
    }
    EXPECT_EQ(pitches, (std::vector<std::string>{"17", "18", "19", "19,83", "20", "21", "22", "23"}));
    // 5500 x 19,83 / 22 is 4957,5 in decimals; the stored 19,83 lies a hair
    // below, so it rounds down.
    EXPECT_EQ(outcome.pitchTable[6].engineRpm, "4957");
}

// At the same speed and slip, RPM goes with 1 / pitch whatever unit the
// speed is shown in.
TEST(PlannerPitchTable, RpmColumnDoesNotDependOnTheUnit)
{
    std::vector<std::string> columns[3];
    for (const SpeedUnit unit : {kKmh, kMph, kKnots}) {
        const PlanOutcome outcome = Solve(kSpeed, {"21", "1,87", "5500", "10", ""}, unit, false);
        for (const auto& row : outcome.pitchTable)
            columns[static_cast<int>(unit)].push_back(row.engineRpm);
    }
    EXPECT_EQ(columns[0], (std::vector<std::string>{"6417", "6079", "5775", "5500", "5250", "5022", "4812"}));
    EXPECT_EQ(columns[1], columns[0]);
    EXPECT_EQ(columns[2], columns[0]);
}

// Which whole-inch pitch puts the RPM nearest the middle of the WOT range.
// Worked by hand: RPM at pitch P is RPM x pitch / P, whole.
struct SuggestionCase {
    const char* name;
    PlanQuantity solveFor;
    PlanFields fields;
    const char* from;
    const char* to;
    const char* words;  // "" for none
    int markedRows;     // rows marked as suggested
};

std::ostream& operator<<(std::ostream& os, const SuggestionCase& c) { return os << c.name; }

class PlannerSuggestionTest : public testing::TestWithParam<SuggestionCase> {};

TEST_P(PlannerSuggestionTest, NamesTheWholeInchPitch)
{
    const SuggestionCase& c = GetParam();
    PlanRequest request;
    request.solveFor = c.solveFor;
    request.fields = c.fields;
    request.rpmRangeFrom = c.from;
    request.rpmRangeTo = c.to;
    request.separator = ',';
    const PlanOutcome outcome = Plan(request);
    EXPECT_EQ(outcome.suggestionText.value_or(""), c.words);
    int marked = 0;
    for (const auto& row : outcome.pitchTable)
        if (row.suggested) {
            ++marked;
            ASSERT_TRUE(outcome.suggestion);
            EXPECT_EQ(row.pitch, std::to_string(outcome.suggestion->inches));
        }
    EXPECT_EQ(marked, c.markedRows);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, PlannerSuggestionTest,
    testing::Values(
        // 5200 x 23 = 119600; / 5400 = 22,15: 22 in gives 5436,4 (36 off), 23 in 5200 (200 off).
        SuggestionCase{"Pitch_23_at_5200_rpm", kSlip, {"23", "1,87", "5200", "", "80"}, "5000", "5800",
                       "22 in: 5436 RPM, nearest the middle of 5000-5800", 1},
        // 5500 x 21 / 5400 = 21,39: 21 in is 100 off, 22 in (5250) 150 off.
        SuggestionCase{"Already_the_best", kSpeed, {"21", "1,87", "5500", "10", ""}, "5000", "5800",
                       "21 in: 5500 RPM, nearest the middle of 5000-5800", 1},
        SuggestionCase{"Range_typed_the_other_way_round", kSpeed, {"21", "1,87", "5500", "10", ""}, "5800", "5000",
                       "21 in: 5500 RPM, nearest the middle of 5000-5800", 1},
        // 1000 x 19 / 5400 = 3,52: 3 in gives 6333 (933 off), 4 in 4750 (650 off); beyond the table.
        SuggestionCase{"Far_below_the_range", kSpeed, {"19", "2", "1000", "0", ""}, "5000", "5800",
                       "4 in: 4750 RPM, nearest the middle of 5000-5800, outside the range", 0},
        // 1000 x 2 / 5400 is below 1 inch: 1 inch at 2000 RPM is the nearest there is.
        SuggestionCase{"Never_below_one_inch", kSpeed, {"2", "2", "1000", "0", ""}, "5000", "5800",
                       "1 in: 2000 RPM, nearest the middle of 5000-5800, outside the range", 1},
        // 5000 x 20 = 100000: 19 in gives 5263, 20 in 5000, both 131,5 from 5131,5.
        SuggestionCase{"Tie_goes_to_the_larger_pitch", kSpeed, {"20", "1,87", "5000", "10", ""}, "5000", "5263",
                       "20 in: 5000 RPM, nearest the middle of 5000-5263", 1},
        SuggestionCase{"No_range", kSpeed, {"21", "1,87", "5500", "10", ""}, "", "", "", 0},
        SuggestionCase{"No_solution", kSpeed, {"21", "1,87", "5500", "100", ""}, "5000", "5800", "", 0}),
    velkaro::testing_support::CaseName());
// clang-format on

// Results no boat gives are still solved, with a note each.
struct NotesCase {
    const char* name;
    PlanQuantity solveFor;
    PlanFields fields;
    SpeedUnit unit;
    std::vector<std::string> notes;  // each note up to its colon
};

std::ostream& operator<<(std::ostream& os, const NotesCase& c) { return os << c.name; }

class PlannerNotesTest : public testing::TestWithParam<NotesCase> {};

TEST_P(PlannerNotesTest, SolvedWithANote)
{
    const NotesCase& c = GetParam();
    const PlanOutcome outcome = Solve(c.solveFor, c.fields, c.unit, false);
    ASSERT_FALSE(outcome.problem) << *outcome.problem;
    ASSERT_TRUE(outcome.forCalculator);
    std::vector<std::string> heads;
    for (const std::string& note : outcome.notes)
        heads.push_back(note.substr(0, note.find(':')));
    EXPECT_EQ(heads, c.notes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, PlannerNotesTest,
    testing::Values(
        NotesCase{"Ordinary_boat", kSpeed, {"21", "1,87", "5500", "10", ""}, kKmh, {}},
        // The slip the planner itself shows for the defaults: taken as input.
        NotesCase{"Negative_slip_taken", kPitch, {"", "2", "1000", "-0,01", "14,48"}, kKmh, {"Slip below 0"}},
        NotesCase{"Negative_slip_solved", kSlip, {"21", "1,87", "5500", "", "100"}, kKmh, {"Slip below 0"}},
        NotesCase{"Slip_above_50", kSpeed, {"21", "1,87", "5500", "60", ""}, kKmh, {"Slip above 50 %"}},
        NotesCase{"Rpm_above_12000", kRpm, {"9", "1,87", "", "10", "84,72"}, kKmh, {"RPM above 12000"}},
        NotesCase{"Gear_ratio_below_1", kSpeed, {"21", "0,5", "5500", "10", ""}, kKmh,
                  {"Gear ratio outside 1 to 4", "Speed above 300 km/h"}},
        NotesCase{"Gear_ratio_above_4", kGear, {"21", "", "5500", "10", "30"}, kKmh, {"Gear ratio outside 1 to 4"}},
        // 200 mph is 321,8 km/h.
        NotesCase{"Speed_above_300_kmh_typed_in_mph", kRpm, {"40", "1,5", "", "10", "200"}, kMph,
                  {"Speed above 300 km/h"}}),
    velkaro::testing_support::CaseName());
// clang-format on

TEST(PlannerNotes, NegativeSlipSaysWhatToCheck)
{
    const PlanOutcome outcome = Solve(kPitch, {"", "2", "1000", "-0,01", "14,48"}, kKmh, false);
    EXPECT_EQ(outcome.solvedText, "19");
    ASSERT_EQ(outcome.notes.size(), 1U);
    EXPECT_EQ(outcome.notes[0],
              "Slip below 0: the boat ran faster than the theory allows. Check the tachometer, the pitch and the gear "
              "ratio, and average runs in both directions.");
}

// A cupped propeller gives two slips for one GPS speed: the planner's
// through the speed relation, and "Calculate slip"'s, which compares with
// the theoretical speed plus the bonus. Both are named.
TEST(PlannerCupped, BothSlipsNamed)
{
    const PlanOutcome outcome = Solve(kSlip, {"21", "1,87", "5500", "", "80"}, kKmh, true);
    ASSERT_EQ(outcome.solvedText, "19,47");
    ASSERT_TRUE(outcome.cuppedSlips);
    EXPECT_EQ(*outcome.cuppedSlips,
              "Cupped: slip 19,47 % through the speed relation (the 4,2 km/h bonus off the speed); Calculate slip "
              "shows 18,64 % for the same 80 km/h (the bonus on the theoretical speed).");

    // The calculator's own figure for the same measurement.
    CalculationState state;
    ASSERT_TRUE(CalculateSpeed(state, {"21", "1,87", "5500", "10"}, true, ',').captions);
    EXPECT_EQ(velkaro::CalculateSlip(state, "80", ',').slipCaption, std::string("18,64"));

    EXPECT_FALSE(Solve(kSlip, {"21", "1,87", "5500", "", "80"}, kKmh, false).cuppedSlips);
}

// The fields a problem is about, for the window to mark.
struct FaultCase {
    const char* name;
    PlanQuantity solveFor;
    PlanFields fields;
    const char* rangeTo;
    std::vector<velkaro::PlanField> faulty;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c) { return os << c.name; }

class PlannerFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(PlannerFaultTest, NamesTheFieldsAtFault)
{
    const FaultCase& c = GetParam();
    PlanRequest request;
    request.solveFor = c.solveFor;
    request.fields = c.fields;
    request.rpmRangeFrom = "5000";
    request.rpmRangeTo = c.rangeTo;
    request.separator = ',';
    EXPECT_EQ(Plan(request).faultyFields, c.faulty);
}

using PF = velkaro::PlanField;
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, PlannerFaultTest,
    testing::Values(
        FaultCase{"None", kSpeed, {"21", "1,87", "5500", "10", ""}, "5800", {}},
        FaultCase{"Letters", kSpeed, {"21", "1,8x", "5500", "10", ""}, "5800", {PF::GearRatio}},
        FaultCase{"Zero_rpm", kPitch, {"", "1,87", "0", "10", "80"}, "5800", {PF::EngineRpm}},
        FaultCase{"Slip_of_100", kSpeed, {"21", "1,87", "5500", "100", ""}, "5800", {PF::Slip}},
        FaultCase{"Speed_at_the_bonus", kGear, {"21", "", "5500", "10", "0"}, "5800", {PF::Speed}},
        FaultCase{"Out_of_range", kSpeed, {"1E300", "2", "1000", "0", ""}, "5800", {PF::Pitch}},
        FaultCase{"Range_and_field", kSpeed, {"21", "", "5500", "10", ""}, "5.800", {PF::RangeTo, PF::GearRatio}}),
    velkaro::testing_support::CaseName());
// clang-format on

TEST(PlannerRange, MessageNamesTheField)
{
    PlanRequest request;
    request.fields = {"21", "1,87", "5500", "10", ""};
    request.rpmRangeFrom = "";
    request.rpmRangeTo = "5.800";
    request.separator = ',';
    EXPECT_EQ(Plan(request).rangeProblem,
              std::string("WOT from: type a value. WOT to: the regional decimal separator is a comma; type 5,8."));
}

struct ConvertCase {
    const char* name;
    const char* text;
    SpeedUnit from;
    SpeedUnit to;
    std::optional<std::string> converted;
};

std::ostream& operator<<(std::ostream& os, const ConvertCase& c) { return os << c.name; }

class PlannerConvertTest : public testing::TestWithParam<ConvertCase> {};

TEST_P(PlannerConvertTest, ThroughTheCalculatorsConstants)
{
    const ConvertCase& c = GetParam();
    EXPECT_EQ(velkaro::ConvertSpeedText(c.text, c.from, c.to, ','), c.converted);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, PlannerConvertTest,
    testing::Values(
        ConvertCase{"Mph_to_kmh", "52,65", kMph, kKmh, "84,71"},        // x 1,609 = 84,71385
        ConvertCase{"Kmh_to_mph", "84,72", kKmh, kMph, "52,65"},        // / 1,609 = 52,6538
        ConvertCase{"Knots_to_kmh", "45,75", kKnots, kKmh, "84,73"},    // x 1,852 = 84,729
        ConvertCase{"Mph_to_knots", "52,65", kMph, kKnots, "45,74"},    // 84,71385 / 1,852 = 45,7418
        ConvertCase{"Same_unit_as_typed", " 80,5 ", kKmh, kKmh, " 80,5 "},
        ConvertCase{"Not_a_number_stays", "fast", kKmh, kMph, std::nullopt},
        ConvertCase{"Empty_stays", "", kMph, kKmh, std::nullopt},
        ConvertCase{"Too_large_stays", "1E308", kKnots, kKmh, std::nullopt}),
    velkaro::testing_support::CaseName());
// clang-format on

TEST(PlannerTwoDecimals, AlwaysTwoWhateverTheCLibrarysLocale)
{
    const struct {
        double value;
        char separator;
        const char* text;
    } cases[] = {{84.7, ',', "84,70"},
                 {80, ',', "80,00"},
                 {0.125, ',', "0,12"},
                 {-0.001, ',', "0,00"},
                 {-3.456, ',', "-3,46"},
                 {1e20, ',', "1E20"},
                 {84.7, '.', "84.70"},
                 {-3.456, '.', "-3.46"}};
    for (const char* locale : velkaro::testing_support::NumericLocales()) {
        const velkaro::testing_support::NumericLocaleScope scope(locale);
        for (const auto& c : cases)
            EXPECT_EQ(velkaro::WriteTwoDecimals(c.value, c.separator), c.text) << c.value << " under " << locale;
    }
}

struct StartCase {
    const char* name;
    SpeedFields calculator;
    const char* measured;
    PlanFields taken;
    bool measuredTaken;
};

std::ostream& operator<<(std::ostream& os, const StartCase& c) { return os << c.name; }

class PlannerStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(PlannerStartTest, TakesTheCalculatorsFields)
{
    const StartCase& c = GetParam();
    const velkaro::PlanStart start = velkaro::PlanFromCalculator(c.calculator, c.measured, ',');
    EXPECT_EQ(start.fields.pitch, c.taken.pitch);
    EXPECT_EQ(start.fields.gearRatio, c.taken.gearRatio);
    EXPECT_EQ(start.fields.engineRpm, c.taken.engineRpm);
    EXPECT_EQ(start.fields.slipPercent, c.taken.slipPercent);
    EXPECT_EQ(start.fields.speed, c.taken.speed);
    EXPECT_EQ(start.measuredSpeedTaken, c.measuredTaken);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, PlannerStartTest,
    testing::Values(
        StartCase{"As_typed", {"21", "1,87", "5500", "10"}, "0", {"21", "1,87", "5500", "10", ""}, false},
        StartCase{"Read_by_the_number_rules", {" 21 ", "1,870", "+5500", "1E1"}, "80,50",
                  {"21", "1,87", "5500", "10", "80,5"}, true},
        StartCase{"Calculator_as_it_starts_gives_empty_fields", {"0", "0", "0", "0"}, ",", {"", "", "", "", ""}, false},
        StartCase{"One_value_keeps_the_zeros", {"21", "0", "0", "0"}, "0", {"21", "0", "0", "0", ""}, false},
        StartCase{"Blank_calculator_with_a_gps_speed", {"", "0", "0", "0"}, "80", {"", "", "", "", "80"}, true},
        StartCase{"Unreadable_kept_for_the_planner_to_name", {"abc", "1.87", "5500", ""}, "fast",
                  {"abc", "1.87", "5500", "", ""}, false}),
    velkaro::testing_support::CaseName());
// clang-format on

// Random inputs as a user types them, solved back from the speed "Calculate
// new" shows for them.
//
// The error bound, derived. Let v be the exact speed with slip in km/h that
// the stored inputs give, v = 2.54 x 60 / 100000 x p x r / g x (100 - s) / 100,
// and T = v x 100 / (100 - s) the speed without slip.
//  - "Calculate new" rounds v to hundredths: its km/h is v + e1, |e1| <= 0.005;
//    the cup bonus is added after that and taken off again exactly.
//  - In mph it rounds k / 1.609 to hundredths once more; read back as km/h,
//    x 1.609, that adds e2 x 1.609, |e2| <= 0.005. Knots alike with 1.852.
//    So the planner solves from a slip speed v' with |v' - v| <= E, where
//    E = 0.005 for km/h, 0.005 x (1 + 1.609) for mph, 0.005 x (1 + 1.852)
//    for knots.
//  - Through the relation, exactly: p' = p v'/v, r' = r v'/v, g' = g v/v',
//    s' = 100 (1 - v'/T). Hence
//      |p' - p| <= p E / v,   |r' - r| <= r E / v,
//      |g' - g| <= g E / (v - E),   |s' - s| <= (100 - s) E / v.
//  - Floating point adds to that: each step of the program stores a double
//    (relative error at most u = 2^-53; the extended steps less). Up to 16
//    stores lie between the inputs and v' (the speed steps, the bonus on and
//    off, the unit there and back), and the reference v below is itself a
//    chain of under 16 operations: E grows by 32 u (v + 4.2). Solving back
//    takes under 16 further roundings of the result: a relative 16 u of it
//    (of 100 for the slip, a ratio scaled by 100).
// The floating-point terms are about 1e-14 of the rounding term (E / v is at
// least 0.005 / 150 here), so they cannot hide a fault; and the test also
// checks that the rounding term is reached, so the bound is not loose.
struct RoundTrip {
    double worstRatio = 0;  // largest error / rounding term
    std::int64_t count = 0;
};

TEST(PlannerRoundTrip, HundredThousandRandomInputsWithinTheRoundingBound)
{
    constexpr int kCases = 100000;
    // A light run checks every seventh of the same inputs: every unit, cup,
    // zero slip and pitch table still comes up, as 7 shares no factor with
    // the tenth that gets a table.
    const int stride = velkaro::testing_support::LightRun() ? 7 : 1;
    constexpr double kU = 0x1p-53;
    std::mt19937_64 random(23);
    const auto uniform = [&random](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    // [quantity][unit]
    RoundTrip stats[4][3];
    std::int64_t tableRowsChecked = 0;

    for (int i = 0; i < kCases; ++i) {
        // Pitch to hundredths of an inch, gear ratios to thousandths, whole
        // RPM, slip to hundredths with every tenth exactly 0.
        const double p = static_cast<double>(uniform(800, 3200)) / 100;
        const double g = static_cast<double>(uniform(1200, 3200)) / 1000;
        const double r = static_cast<double>(uniform(2000, 7500));
        const double s = uniform(0, 9) == 0 ? 0.0 : static_cast<double>(uniform(0, 5000)) / 100;
        const bool cupped = uniform(0, 1) == 1;
        const auto unit = static_cast<SpeedUnit>(uniform(0, 2));
        if (i % stride != 0)
            continue;
        const SpeedFields typed{velkaro::WriteNumber(p, ','),
                                velkaro::WriteNumber(g, ','),
                                velkaro::WriteNumber(r, ','),
                                velkaro::WriteNumber(s, ',')};

        CalculationState state;
        const auto calculated = CalculateSpeed(state, typed, cupped, ',');
        ASSERT_TRUE(calculated.captions);
        const std::string speed = Caption(*calculated.captions, unit);

        // The speed: exactly the caption, and its table's speed column
        // exactly the captions of the rows' pitches.
        PlanRequest request;
        request.fields = {typed.pitch, typed.gearRatio, typed.engineRpm, typed.slipPercent, ""};
        request.unit = unit;
        request.cupped = cupped;
        request.separator = ',';
        request.withPitchTable = i % 10 == 0;
        const PlanOutcome forward = Plan(request);
        ASSERT_EQ(forward.solvedText, speed) << typed.pitch << " " << typed.gearRatio << " " << typed.engineRpm;
        for (const auto& row : forward.pitchTable) {
            CalculationState rowState;
            const auto rowCaptions =
                CalculateSpeed(rowState, {row.pitch, typed.gearRatio, typed.engineRpm, typed.slipPercent}, cupped, ',');
            ASSERT_EQ(row.speed, Caption(*rowCaptions.captions, unit)) << row.pitch;
            ++tableRowsChecked;
        }

        const long double exact =
            2.54L * 60 / 100000 * static_cast<long double>(p) * r / g * (100 - static_cast<long double>(s)) / 100;
        const double v = static_cast<double>(exact);
        const double factor = unit == kKmh ? 0 : unit == kMph ? 1.609 : 1.852;
        const double e = 0.005 * (1 + factor);
        const double eFloat = 32 * kU * (v + 4.2);
        const double inputs[4] = {p, g, r, s};
        const double roundingTerm[4] = {p * e / v, g * e / (v - e), r * e / v, (100 - s) * e / v};
        const double floatTerm[4] = {p * eFloat / v + 16 * kU * p,
                                     g * eFloat / (v - e - eFloat) + 16 * kU * g,
                                     r * eFloat / v + 16 * kU * r,
                                     (100 - s) * eFloat / v + 16 * kU * 100};

        for (std::size_t q = 0; q < kSolvedBackwards.size(); ++q) {
            PlanFields fields{typed.pitch, typed.gearRatio, typed.engineRpm, typed.slipPercent, speed};
            const PlanOutcome back = Solve(kSolvedBackwards[q], fields, unit, cupped, ',', false);
            ASSERT_TRUE(back.solved) << velkaro::PlanQuantityName(kSolvedBackwards[q]) << " " << *back.problem;
            const double error = std::abs(*back.solved - inputs[q]);
            ASSERT_LE(error, roundingTerm[q] + floatTerm[q])
                << velkaro::PlanQuantityName(kSolvedBackwards[q]) << " from " << typed.pitch << " " << typed.gearRatio
                << " " << typed.engineRpm << " " << typed.slipPercent << " speed " << speed;
            RoundTrip& st = stats[q][static_cast<int>(unit)];
            st.worstRatio = std::max(st.worstRatio, error / roundingTerm[q]);
            ++st.count;
        }
    }

    const char* const unitNames[] = {"km/h", "mph", "knots"};
    for (std::size_t q = 0; q < kSolvedBackwards.size(); ++q)
        for (int u = 0; u < 3; ++u) {
            const RoundTrip& st = stats[q][u];
            std::cout << velkaro::PlanQuantityName(kSolvedBackwards[q]) << " from " << unitNames[u] << ": " << st.count
                      << " inputs, worst error " << st.worstRatio << " of the rounding bound\n";
            // The bound is reached, so it is not wider than the rounding allows.
            EXPECT_GT(st.worstRatio, 0.9) << velkaro::PlanQuantityName(kSolvedBackwards[q]) << " " << unitNames[u];
        }
    std::cout << tableRowsChecked << " table rows equal to the captions of Calculate new\n";
    EXPECT_GT(tableRowsChecked, 0);
}

}  // namespace
