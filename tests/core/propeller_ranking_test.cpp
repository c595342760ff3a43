/*
 * Checks WhichPropeller by comparing whole answers, wording and punctuation included, with text
 * worked out by hand. A table row holds a request and the answer expected for it, and one test
 * body runs for every row, taking the four purposes in turn and then the pitch advice. Rows build
 * their requests from shared propeller constants through Season and Renamed, so a change to a
 * constant or to the fixed range alters the expected text of several rows at once. No state passes
 * from one row to the next.
 */
#include "velkaro/core/propeller_ranking.h"

#include <gtest/gtest.h>

#include "case_name.h"

namespace velkaro {
namespace {

using testing_support::CaseName;

// Every cruise step here is given in litres per hour. What is shown follows the speed unit
// instead: km/l for km/h, mpg (US) for mph.
constexpr auto kLitres = FuelFlowUnit::LitresPerHour;

// Hand-made seasons whose answers were worked out by hand. WOT range
// 5000-5800 (middle 5400), cruise at 4000 RPM.
//  19 in: 84,00 km/h at 5850 RPM (above the range); planes in 3,0 and 3,2 s;
//         40 km/h at 9 l/h at 3500 (4,444 km/l), 50 at 13 at 4500 (3,846):
//         4,145 at 4000.
//  21 in cupped: 82,70 at 5608 (76 %: upper half); 3,4 s; 44 km/h at 10 l/h
//         at 4000: 4,40.
//  23 in: 81,50 at 5066 (8,25 %: bottom fifth); no hole shot; 4,60 at 4000.
// All round, over 19 in and 21 in cupped (23 in has no hole shot):
//  19 in: (84/84 + 3,1/3,1 + 4,145/4,4) / 3 = 0,9807 -> 98
//  21 in cupped: (82,7/84 + 3,1/3,4 + 4,4/4,4) / 3 = 0,9654 -> 97
// Pitch advice (n x p / P, the whole inch nearest 5400):
//  19 in: 20 in gives 5557,5, 21 in 5292,9 -> 21, about 5300;
//  23 in: 22 in gives 5296,1, 21 in 5548,4 -> 22, about 5300.
const PropellerMeasures k19{"19 in", 19, 3, 84.0, 5850, {3.0, 3.2}, {{3500, 40, 9, kLitres}, {4500, 50, 13, kLitres}}};
// The step at 4000 RPM is used as it stands, 44 / 10 = 4,40, and the one at 3000 plays no part. 19
// in has no such step, so its km/l is interpolated, not its speed and flow: 45 km/h at 11 l/h
// would give 4,09, where the table expects 4,15.
const PropellerMeasures k21{
    "21 in cupped", 21, 3, 82.7, 5608, {3.4}, {{3000, 30, 8, kLitres}, {4000, 44, 10, kLitres}}};
// A single step exactly at the cruise RPM is enough for a cruise figure. Because the empty list of
// times keeps 23 in out of the all-round score, its 4,60 is not the best the others are measured
// against; 4,40 is.
const PropellerMeasures k23{"23 in", 23, 4, 81.5, 5066, {}, {{4000, 46, 10, kLitres}}};

// The request goes in and the three lists must come out. The test reads sentences and missing by
// index without checking their length, so a row needs four entries in both, with {} where nothing
// is missing.
struct SeasonCase {
    const char* name;
    RankingRequest request;
    std::vector<std::string> sentences;  // top speed, hole shot, cruise, all round
    // The outer index is the purpose; the inner list has one line for each propeller left out of
    // it. An empty season therefore has four empty lists, even though its sentences say that
    // nothing is measured yet.
    std::vector<std::vector<std::string>> missing;
    // Being off the middle is not enough for advice: 21 in cupped at 5608 gets none, although 22
    // in would come closer to 5400 (5608 x 21 / 22 = 5353).
    std::vector<std::string> advice;
};

class SeasonTable : public testing::TestWithParam<SeasonCase> {};

TEST_P(SeasonTable, AnswersAsWorkedByHand)
{
    const SeasonCase& c = GetParam();
    const RankingAnswer answer = WhichPropeller(c.request);
    // Ends the test on a wrong count, because the loop below indexes the purposes up to 3.
    ASSERT_EQ(answer.purposes.size(), 4U);
    for (std::size_t i = 0; i < 4; ++i) {
        // Ties the order of the answer to the numeric values of Purpose, so reordering just one of
        // them fails here.
        EXPECT_EQ(answer.purposes[i].purpose, static_cast<Purpose>(i));
        EXPECT_EQ(answer.purposes[i].sentence, c.sentences[i]);
        // The expected sentence is printed too, since a missing list, often empty, does not tell
        // which purpose failed.
        EXPECT_EQ(answer.purposes[i].missing, c.missing[i]) << c.sentences[i];
    }
    // The order counts as well: 19 in comes before 23 in, as in the request.
    EXPECT_EQ(answer.pitchAdvice, c.advice);
}

// Fixes the range, the cruise RPM and the decimal comma. The measures stay in km/h whatever the
// unit; it changes only how the answer shows them.
RankingRequest Season(std::vector<PropellerMeasures> propellers, SpeedUnit unit = SpeedUnit::Kmh)
{
    return RankingRequest{std::move(propellers), 5000.0, 5800.0, 4000, unit, ','};
}

// Works on its own copy, so k21 keeps its name and pitch. Two copies with the same figures tie on
// every purpose.
PropellerMeasures Renamed(PropellerMeasures p, const char* name, double pitch)
{
    p.name = name;
    p.pitch = pitch;
    return p;
}

// A propeller above the range comes after those inside it whatever its figure: 84,00 km/h follows
// 81,50, and 98 of 100 follows 97. Hole shot goes by time alone, so 19 in can lead there. Advice
// names a difference when it is whole inches (19 to 21) and otherwise the pitch itself (21,5 to
// 20). Its RPM is rounded coarsely: 5292,9 reads 5300 and 5445,95 reads 5450. Steps at 3000 and
// 3500 are not stretched to 4000, and the missing line then differs from the one for no steps at
// all.
INSTANTIATE_TEST_SUITE_P(
    Table, SeasonTable,
    testing::Values(
        SeasonCase{
            "Season_of_three",
            Season({k19, k21, k23}),
            {"Top speed: first 21 in cupped (82,70 km/h at 5608 RPM, in the upper half of the range), then 23 in "
             "(81,50 km/h at 5066 RPM, at the bottom of the range), then 19 in (84,00 km/h at 5850 RPM, above the "
             "range).",
             "Hole shot: first 19 in (3,10 s to plane on average, best 3,00 s), then 21 in cupped (3,40 s to plane "
             "on average, best 3,40 s).",
             "Cruise at 4000 RPM: first 23 in (4,60 km/l), then 21 in cupped (4,40 km/l), then 19 in (4,15 km/l).",
             "All round: first 21 in cupped (97 of 100), then 19 in (98 of 100, above the range)."},
            {{}, {"no hole-shot times for 23 in"}, {}, {"23 in is left out: not every measure yet"}},
            {"19 in: two inches more pitch would bring 5850 RPM to about 5300",
             "23 in: one inch less pitch would bring 5066 RPM to about 5300"}},
        // 82,7 km/h = 51,40 mph (82,7 / 1,609 = 51,398...); 44 km/h at
        // 10 l/h (2,6417 US gal/h): 27,346 mph / 2,6417 = 10,35 mpg.
        SeasonCase{"In_mph",
                   Season({k21}, SpeedUnit::Mph),
                   {"Top speed: first 21 in cupped (51,40 mph at 5608 RPM, in the upper half of the range).",
                    "Hole shot: first 21 in cupped (3,40 s to plane on average, best 3,40 s).",
                    "Cruise at 4000 RPM: first 21 in cupped (10,35 mpg (US)).",
                    "All round: first 21 in cupped (100 of 100)."},
                   {{}, {}, {}, {}},
                   {}},
        SeasonCase{"Equal_as_shown_share_a_place",
                   Season({Renamed(k21, "21 in", 21), Renamed(k21, "22 in", 22)}),
                   {"Top speed: first 21 in (82,70 km/h at 5608 RPM, in the upper half of the range) and 22 in "
                    "(82,70 km/h at 5608 RPM, in the upper half of the range).",
                    "Hole shot: first 21 in (3,40 s to plane on average, best 3,40 s) and 22 in (3,40 s to plane on "
                    "average, best 3,40 s).",
                    "Cruise at 4000 RPM: first 21 in (4,40 km/l) and 22 in (4,40 km/l).",
                    "All round: first 21 in (100 of 100) and 22 in (100 of 100)."},
                   {{}, {}, {}, {}},
                   {}},
        // 21,5 in at 5066: 5066 x 21,5 / P nearest 5400 -> 20 in (5445,95).
        SeasonCase{"Pitch_between_inches_named_whole",
                   Season({{"21,5 in", 21.5, 2, 80, 5066, {}, {}}}),
                   {"Top speed: first 21,5 in (80,00 km/h at 5066 RPM, at the bottom of the range).",
                    "Hole shot: no times yet.",
                    "Cruise at 4000 RPM: no cruise steps around that RPM yet.",
                    "All round: no propeller has top speed, hole-shot and cruise figures yet."},
                   {{},
                    {"no hole-shot times for 21,5 in"},
                    {"no cruise steps for 21,5 in"},
                    {"21,5 in is left out: not every measure yet"}},
                   {"21,5 in: a 20 in pitch would bring 5066 RPM to about 5450"}},
        SeasonCase{"Steps_on_one_side_of_the_rpm_only",
                   Season({{"19 in", 19, 0, 0, 0, {2.9}, {{3000, 30, 8, kLitres}, {3500, 40, 9, kLitres}}}}),
                   {"Top speed: no clean two-way runs yet.",
                    "Hole shot: first 19 in (2,90 s to plane on average, best 2,90 s).",
                    "Cruise at 4000 RPM: no cruise steps around that RPM yet.",
                    "All round: no propeller has top speed, hole-shot and cruise figures yet."},
                   {{"no clean two-way runs for 19 in"},
                    {},
                    {"no cruise steps around 4000 RPM for 19 in"},
                    {"19 in is left out: not every measure yet"}},
                   {}},
        SeasonCase{"Nothing_measured",
                   Season({}),
                   {"Top speed: no clean two-way runs yet.",
                    "Hole shot: no times yet.",
                    "Cruise at 4000 RPM: no cruise steps around that RPM yet.",
                    "All round: no propeller has top speed, hole-shot and cruise figures yet."},
                   {{}, {}, {}, {}},
                   {}}),
    CaseName{});

}  // namespace
}  // namespace velkaro
