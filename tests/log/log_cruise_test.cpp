// Beyond top speed: a propeller's cruise curve and economy, its hole shots,
// the load and conditions of its runs, and which propeller the season
// says to take, each read back from a real log. The expected figures are
// worked by hand from the readings (the calculator's 1,609 km per mile and
// 1,852 km per nautical mile, the US gallon of 3,785411784 l).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {
namespace {

using namespace testing_support;

std::string Shown(const std::optional<double>& value)
{
    return value ? WriteTwoDecimals(RoundTo2Decimals(*value), ',') : "-";
}

RunInput Step(RowId setup, RowId propeller, double rpm, double kmh, std::optional<double> flow,
              FuelFlowUnit unit = FuelFlowUnit::LitresPerHour)
{
    static int minute = 0;
    ++minute;
    const std::string time = "2026-07-01T" + std::to_string(10 + minute / 60) + ":" + (minute % 60 < 10 ? "0" : "") +
                             std::to_string(minute % 60);
    return {.dateTime = time,
            .setupId = setup,
            .propellerId = propeller,
            .engineRpm = rpm,
            .speedOneWay = kmh,
            .speedOtherWay = kmh,
            .kind = RunKind::Cruise,
            .fuelFlow = flow,
            .fuelFlowUnit = unit};
}

// One propeller's cruise steps, chosen for what the curve must do with
// them:
//   3000 RPM, 30 km/h at 10 l/h;
//   3990 and 4010 RPM, 50 and 52 km/h at 15 and 17 l/h: the same hundred
//     RPM, one point of their means (4000 RPM, 51 km/h, 16 l/h);
//   5000 RPM, 70 km/h, no fuel flow: a speed without an economy;
//   5500 RPM, 60 km/h at 5 US gal/h (18,927 l/h);
//   4500 RPM one way only, and 3500 RPM set aside: not in the curve.
// The best economy is at 4000 RPM (3,1875 km/l), and a tank of 100 l goes
// 318,75 km there.
struct CurveCase {
    const char* name;
    SpeedUnit unit;
    bool per100Km;
    std::vector<std::string> points;  // "RPM speed economy"
    std::string best;
    std::string range;
};

class CruiseCurve : public testing::TestWithParam<CurveCase> {};

TEST_P(CruiseCurve, MatchesTheTableWorkedByHand)
{
    const CurveCase& c = GetParam();
    Workspace w;
    auto log = MustOpen(w / "cruise.velkarolog");
    const ExampleIds ids = AddExample(*log);
    BoatSetup setup = *log->setup(ids.setup).value;
    setup.tankLitres = 100;
    ASSERT_FALSE(log->updateSetup(setup));
    const RowId a = ids.a;
    std::vector<RunInput> steps = {Step(ids.setup, a, 3000, 30, 10),
                                   Step(ids.setup, a, 3990, 50, 15),
                                   Step(ids.setup, a, 4010, 52, 17),
                                   Step(ids.setup, a, 5000, 70, std::nullopt),
                                   Step(ids.setup, a, 5500, 60, 5, FuelFlowUnit::UsGallonsPerHour),
                                   Step(ids.setup, a, 4500, 58, 20),
                                   Step(ids.setup, a, 3500, 40, 12)};
    steps[5].speedOtherWay.reset();
    steps[6].setAside = true;
    ASSERT_TRUE(log->addRuns(steps));

    const auto curves = log->cruise(ids.setup, c.unit, EconomyUnitFor(c.unit, c.per100Km));
    ASSERT_TRUE(curves);
    ASSERT_EQ(curves.value->size(), 1U);
    const PropellerCruise& curve = curves.value->front();
    EXPECT_EQ(curve.label, "A");
    EXPECT_EQ(curve.steps, 5);
    std::vector<std::string> points;
    for (const CruisePoint& point : curve.points)
        points.push_back(WriteNumber(point.engineRpm, ',') + " " + Shown(point.speed) + " " + Shown(point.economy));
    EXPECT_EQ(points, c.points);
    ASSERT_TRUE(curve.best);
    EXPECT_EQ(WriteNumber(curve.best->engineRpm, ',') + " " + Shown(curve.best->speed), c.best);
    EXPECT_EQ(Shown(curve.rangeOnTank), c.range);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CruiseCurve,
    testing::Values(CurveCase{"Kmh_km_per_litre",
                              SpeedUnit::Kmh,
                              false,
                              {"3000 30,00 3,00", "4000 51,00 3,19", "5000 70,00 -", "5500 60,00 3,17"},
                              "4000 51,00",
                              "318,75"},
                    // The fewest litres is the furthest on a litre: the same best step.
                    CurveCase{"Kmh_litres_per_100_km",
                              SpeedUnit::Kmh,
                              true,
                              {"3000 30,00 33,33", "4000 51,00 31,37", "5000 70,00 -", "5500 60,00 31,55"},
                              "4000 51,00",
                              "318,75"},
                    CurveCase{"Mph_miles_per_us_gallon",
                              SpeedUnit::Mph,
                              false,
                              {"3000 18,65 7,06", "4000 31,70 7,50", "5000 43,51 -", "5500 37,29 7,46"},
                              "4000 31,70",
                              "198,10"},
                    CurveCase{"Knots_nautical_miles_per_us_gallon",
                              SpeedUnit::Knots,
                              false,
                              {"3000 16,20 6,13", "4000 27,54 6,52", "5000 37,80 -", "5500 32,40 6,48"},
                              "4000 27,54",
                              "172,11"}),
    [](const testing::TestParamInfo<CurveCase>& param) { return param.param.name; });

// Cruise steps are not full-throttle runs: the comparison's figures and
// counts stay those of the full-throttle runs, and the steps are counted
// apart. A step moved to full throttle counts there instead.
TEST(CruiseSteps, StayOutOfTheTopSpeedComparison)
{
    Workspace w;
    auto log = MustOpen(w / "apart.velkarolog");
    const ExampleIds ids = AddExample(*log);
    ASSERT_TRUE(log->addRun({.dateTime = "2026-06-14T10:00",
                             .setupId = ids.setup,
                             .propellerId = ids.a,
                             .engineRpm = 5500,
                             .speedOneWay = 78,
                             .speedOtherWay = 82}));
    const auto step = log->addRun(Step(ids.setup, ids.a, 3500, 40, 12));
    ASSERT_TRUE(step);
    const auto row = [&] { return log->compare(ids.setup, SpeedUnit::Kmh).value->front(); };
    EXPECT_EQ(row().runs, 2);
    EXPECT_EQ(row().cruiseSteps, 1);
    EXPECT_EQ(CountsSentence(row().counts), "1 run: 1 counted");
    EXPECT_EQ(Shown(row().averageSpeed), "80,00");
    EXPECT_EQ(*log->runCount(ids.setup).value, 2);
    EXPECT_EQ(log->chartPoints(ids.setup, SpeedUnit::Kmh).value->size(), 1U);

    // 3500 RPM is below the 5000-5800 range, as a cruise step should be.
    EXPECT_TRUE(log->run(*step.value).value->warnings.empty());
    RunInput input = log->run(*step.value).value->input;
    EXPECT_EQ(input.kind, RunKind::Cruise);
    EXPECT_EQ(input.fuelFlow, 12);
    input.kind = RunKind::FullThrottle;
    ASSERT_FALSE(log->updateRun(*step.value, input));
    EXPECT_EQ(row().cruiseSteps, 0);
    EXPECT_EQ(CountsSentence(row().counts), "2 runs: 2 counted");
    EXPECT_TRUE(log->cruise(ids.setup, SpeedUnit::Kmh, EconomyUnit::KmPerLitre).value->empty());
}

// Each propeller's best and average hole shot, the time to speed only over
// those timed to the speed asked for (50 km/h; 30 mph is 48,27 km/h), and
// none set aside.
TEST(HoleShots, BestAndAverageOverThoseAlike)
{
    Workspace w;
    auto log = MustOpen(w / "holeshots.velkarolog");
    const ExampleIds ids = AddExample(*log);
    const auto add = [&](RowId propeller,
                         std::optional<double>
                             plane,
                         std::optional<double>
                             speed,
                         double to = 50,
                         SpeedUnit unit = SpeedUnit::Kmh,
                         bool setAside = false,
                         bool ventilated = false) {
        return log->addHoleShot({.dateTime = "2026-07-02T09:00",
                                 .setupId = ids.setup,
                                 .propellerId = propeller,
                                 .secondsToPlane = plane,
                                 .secondsToSpeed = speed,
                                 .toSpeed = to,
                                 .unit = unit,
                                 .ventilated = ventilated,
                                 .setAside = setAside});
    };
    ASSERT_TRUE(add(ids.a, 3.2, 6.1));
    ASSERT_TRUE(add(ids.a, 3.6, 5.9, 50, SpeedUnit::Kmh, false, true));
    ASSERT_TRUE(add(ids.a, 2.9, std::nullopt));
    ASSERT_TRUE(add(ids.a, std::nullopt, 4.0, 30, SpeedUnit::Mph));
    ASSERT_TRUE(add(ids.a, 1.0, 1.0, 50, SpeedUnit::Kmh, true));
    ASSERT_TRUE(add(ids.b, 4.1, std::nullopt));

    const auto figures = log->holeShotFigures(ids.setup, 50, SpeedUnit::Kmh);
    ASSERT_TRUE(figures);
    ASSERT_EQ(figures.value->size(), 2U);
    const PropellerHoleShots& a = figures.value->at(0);
    EXPECT_EQ(a.label, "A");
    EXPECT_EQ(a.holeShots, 4);
    EXPECT_EQ(a.ventilated, 1);
    ASSERT_TRUE(a.toPlane && a.toSpeed);
    EXPECT_EQ(Shown(a.toPlane->best) + " " + Shown(a.toPlane->average) + " " + std::to_string(a.toPlane->count),
              "2,90 3,23 3");
    EXPECT_EQ(Shown(a.toSpeed->best) + " " + Shown(a.toSpeed->average) + " " + std::to_string(a.toSpeed->count),
              "5,90 6,00 2");
    const PropellerHoleShots& b = figures.value->at(1);
    EXPECT_FALSE(b.toSpeed);
    EXPECT_EQ(Shown(b.toPlane->average), "4,10");

    const auto inMph = log->holeShotFigures(ids.setup, 30, SpeedUnit::Mph);
    EXPECT_EQ(Shown(inMph.value->at(0).toSpeed->average), "4,00");
}

// A hole shot attached to a run goes with it: moved to another propeller
// with it, deleted with it; one on its own keeps the propeller from being
// deleted unasked.
TEST(HoleShots, GoWithTheirRun)
{
    Workspace w;
    auto log = MustOpen(w / "attached.velkarolog");
    const ExampleIds ids = AddExample(*log);
    RunInput run{.dateTime = "2026-06-14T10:00",
                 .setupId = ids.setup,
                 .propellerId = ids.a,
                 .engineRpm = 5500,
                 .speedOneWay = 78,
                 .speedOtherWay = 82};
    const RowId runId = *log->addRun(run).value;
    ASSERT_TRUE(log->addHoleShot({.runId = runId, .secondsToPlane = 3.1}));
    const auto shots = [&] { return *log->holeShots(ids.setup).value; };
    ASSERT_EQ(shots().size(), 1U);
    EXPECT_EQ(shots()[0].propellerId, ids.a);
    EXPECT_EQ(shots()[0].dateTime, "2026-06-14T10:00");

    run.propellerId = ids.b;
    ASSERT_FALSE(log->updateRun(runId, run));
    EXPECT_EQ(shots()[0].propellerId, ids.b);
    ASSERT_FALSE(log->deleteRun(runId));
    EXPECT_TRUE(shots().empty());

    ASSERT_TRUE(log->addHoleShot(
        {.dateTime = "2026-06-15", .setupId = ids.setup, .propellerId = ids.c, .secondsToPlane = 3.5}));
    const Status refused = log->deletePropeller(ids.c);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "The propeller \"C\" still has 1 hole shot");
    EXPECT_FALSE(log->deletePropellerWithRuns(ids.c));
    EXPECT_TRUE(shots().empty());
}

// A GPS track's hole shot comes with the track's runs, in their
// transaction: the same one again refuses the whole import and adds none
// of it; another setup may hold it.
TEST(HoleShots, FromATrackAreKeptOnce)
{
    Workspace w;
    auto log = MustOpen(w / "track.velkarolog");
    const ExampleIds ids = AddExample(*log);
    const HoleShot shot{.dateTime = "2026-05-23T11:02:03",
                        .setupId = ids.setup,
                        .propellerId = ids.a,
                        .secondsToPlane = 3.4,
                        .secondsToSpeed = 6.2,
                        .trackName = "trial.gpx",
                        .startMs = 1779526923000};
    RunInput run{.dateTime = "2026-05-23T11:05",
                 .setupId = ids.setup,
                 .propellerId = ids.a,
                 .engineRpm = 5500,
                 .speedOneWay = 78,
                 .speedOtherWay = 82};
    ASSERT_TRUE(log->addRuns({run}, {shot}));
    run.dateTime = "2026-05-23T11:09";
    const auto again = log->addRuns({run}, {shot});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.failure->message, "The hole shot of trial.gpx is already in the log, of 2026-05-23 11:02:03");
    EXPECT_EQ(*log->runCount(ids.setup).value, 1);
    EXPECT_EQ(log->holeShots(ids.setup).value->size(), 1U);

    const RowId other = *log->addSetup({.name = "Other boat", .gearRatio = 2}).value;
    HoleShot elsewhere = shot;
    elsewhere.setupId = other;
    EXPECT_TRUE(log->addRuns({}, {elsewhere}));
}

struct RefusedHoleShot {
    const char* name;
    HoleShot shot;
    std::string message;
};

class HoleShotRefusals : public testing::TestWithParam<RefusedHoleShot> {};

TEST_P(HoleShotRefusals, SayWhyAndAddNothing)
{
    Workspace w;
    auto log = MustOpen(w / "refused.velkarolog");
    const ExampleIds ids = AddExample(*log);
    HoleShot shot = GetParam().shot;
    if (shot.setupId == 0)
        shot.setupId = ids.setup;
    if (shot.propellerId == 0)
        shot.propellerId = ids.a;
    const auto added = log->addHoleShot(shot);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.failure->message, GetParam().message);
    EXPECT_TRUE(log->holeShots(ids.setup).value->empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HoleShotRefusals,
    testing::Values(
        RefusedHoleShot{
            "No_time", {.dateTime = "2026-07-01"}, "A hole shot needs the time to plane or the time to speed"},
        RefusedHoleShot{"Zero_seconds",
                        {.dateTime = "2026-07-01", .secondsToPlane = 0},
                        "A hole-shot time must be a number of seconds above 0"},
        RefusedHoleShot{"No_speed_to_time_to",
                        {.dateTime = "2026-07-01", .secondsToSpeed = 5, .toSpeed = 0},
                        "The speed the hole shot is timed to must be a number above 0"},
        RefusedHoleShot{"Bad_date",
                        {.dateTime = "yesterday", .secondsToPlane = 3},
                        "The date and time \"yesterday\" is not of the form 2026-06-14T10:32"},
        RefusedHoleShot{"Run_gone", {.runId = 99, .secondsToPlane = 3}, "The run of the hole shot no longer exists"},
        RefusedHoleShot{"Fuel_above_full",
                        {.dateTime = "2026-07-01",
                         .secondsToPlane = 3,
                         .conditions = {.fuelAboard = 120, .fuelAboardUnit = FuelAboardUnit::Percent}},
                        "The fuel aboard cannot be above 100 %"},
        RefusedHoleShot{"Propeller_gone",
                        {.dateTime = "2026-07-01", .propellerId = 99, .secondsToPlane = 3},
                        "The propeller of the hole shot does not exist"}),
    [](const testing::TestParamInfo<RefusedHoleShot>& param) { return param.param.name; });

// A season where the answer is known (worked out in the comment), then
// the same season with a heavy run and a heavy hole shot that change it
// unless the comparison is narrowed to like for like.
//   19 in: 5900 RPM, 78 and 80 km/h (79, above the 5000-5800 range);
//          hole shots 3,0 and 3,2 s (3,10 on average); cruise 45 km/h at
//          3500 RPM on 15 l/h (3 km/l), 60 km/h at 4500 on 24 l/h (2,5):
//          2,75 km/l at 4000 RPM.
//   21 in: 5600 RPM, 80 and 82 km/h (81, in the upper half: 75 %); hole
//          shot 3,6 s; cruise 40 km/h at 3500 on 12,5 l/h (3,2), 56 at
//          4500 on 20 l/h (2,8): 3,00 km/l at 4000.
//   All round, each figure as a share of the best: 21 in (1 + 3,1/3,6 +
//   1) / 3 = 95,4 %; 19 in (79/81 + 1 + 2,75/3) / 3 = 96,4 %, but it turns
//   above the range, so after 21 in.
class Season : public testing::Test {
protected:
    void SetUp() override
    {
        log = MustOpen(w / "season.velkarolog");
        ids = AddExample(*log);
        p19 = *log->addPropeller({.label = "19 in", .pitch = 19}).value;
        p21 = *log->addPropeller({.label = "21 in", .pitch = 21}).value;
        const Conditions light{.people = 2, .loadKg = 160};
        RunInput wot19{.dateTime = "2026-07-03T09:00",
                       .setupId = ids.setup,
                       .propellerId = p19,
                       .engineRpm = 5900,
                       .speedOneWay = 78,
                       .speedOtherWay = 80,
                       .conditions = light};
        RunInput wot21 = wot19;
        wot21.propellerId = p21;
        wot21.engineRpm = 5600;
        wot21.speedOneWay = 80;
        wot21.speedOtherWay = 82;
        std::vector<RunInput> runs = {wot19,
                                      wot21,
                                      Step(ids.setup, p19, 3500, 45, 15),
                                      Step(ids.setup, p19, 4500, 60, 24),
                                      Step(ids.setup, p21, 3500, 40, 12.5),
                                      Step(ids.setup, p21, 4500, 56, 20)};
        for (std::size_t i = 2; i < runs.size(); ++i)
            runs[i].conditions = light;
        ASSERT_TRUE(log->addRuns(runs));
        for (const auto& [propeller, seconds] : {std::pair{p19, 3.0}, std::pair{p19, 3.2}, std::pair{p21, 3.6}})
            ASSERT_TRUE(log->addHoleShot({.dateTime = "2026-07-03T10:00",
                                          .setupId = ids.setup,
                                          .propellerId = propeller,
                                          .secondsToPlane = seconds,
                                          .conditions = light}));
    }

    std::vector<std::string> Sentences(const LikeForLike& filter = {}) const
    {
        const auto answer = log->whichPropeller(ids.setup, SpeedUnit::Kmh, 4000, ',', filter);
        EXPECT_TRUE(answer) << answer.failure->message;
        if (!answer)
            return {};
        std::vector<std::string> lines;
        for (const PurposeAnswer& purpose : answer.value->purposes)
            lines.push_back(purpose.sentence);
        for (const std::string& advice : answer.value->pitchAdvice)
            lines.push_back(advice);
        return lines;
    }

    Workspace w;
    std::unique_ptr<TrialLog> log;
    ExampleIds ids;
    RowId p19 = 0;
    RowId p21 = 0;
};

const std::vector<std::string> kLightSeason = {
    "Top speed: first 21 in (81,00 km/h at 5600 RPM, in the upper half of the range), then 19 in (79,00 km/h at "
    "5900 RPM, above the range).",
    "Hole shot: first 19 in (3,10 s to plane on average, best 3,00 s), then 21 in (3,60 s to plane on average, "
    "best 3,60 s).",
    "Cruise at 4000 RPM: first 21 in (3,00 km/l), then 19 in (2,75 km/l).",
    "All round: first 21 in (95 of 100), then 19 in (96 of 100, above the range).",
    "19 in: two inches more pitch would bring 5900 RPM to about 5350"};

TEST_F(Season, AnswersWhichPropellerForEachPurpose)
{
    EXPECT_EQ(Sentences(), kLightSeason);
    EXPECT_FALSE(*log->loadsDiffer(ids.setup).value);
}

TEST_F(Season, WithDifferentLoadsSaysSoAndNarrowsToLikeForLike)
{
    // Five aboard: 21 in slower (it still comes first: 19 in turns above
    // the range) and the 19 in's hole shot longer.
    ASSERT_TRUE(log->addRun({.dateTime = "2026-07-04T09:00",
                             .setupId = ids.setup,
                             .propellerId = p21,
                             .engineRpm = 5400,
                             .speedOneWay = 70,
                             .speedOtherWay = 72,
                             .conditions = {.people = 5, .loadKg = 400}}));
    ASSERT_TRUE(log->addHoleShot({.dateTime = "2026-07-04T10:00",
                                  .setupId = ids.setup,
                                  .propellerId = p19,
                                  .secondsToPlane = 4.6,
                                  .conditions = {.people = 5, .loadKg = 400}}));
    EXPECT_TRUE(*log->loadsDiffer(ids.setup).value);
    const std::vector<std::string> mixed = Sentences();
    EXPECT_EQ(mixed[0],
              "Top speed: first 21 in (76,00 km/h at 5500 RPM, in the upper half of the range), then 19 in (79,00 "
              "km/h at 5900 RPM, above the range).");

    struct Narrowed {
        const char* name;
        LikeForLike filter;
    };
    for (const Narrowed& narrowed : {Narrowed{"two aboard", {.people = 2}},
                                     Narrowed{"load within 50 kg of 180", {.loadKg = 180, .loadToleranceKg = 50}}}) {
        SCOPED_TRACE(narrowed.name);
        EXPECT_FALSE(*log->loadsDiffer(ids.setup, narrowed.filter).value);
        EXPECT_EQ(Sentences(narrowed.filter), kLightSeason);
        const auto table = log->compare(ids.setup, SpeedUnit::Kmh, ComparisonColumn::Label, false, narrowed.filter);
        ASSERT_TRUE(table);
        std::string rows;
        for (const PropellerComparison& row : *table.value)
            rows += row.label + " " + CountsSentence(row.counts) + " " + Shown(row.averageSpeed) + "; ";
        EXPECT_EQ(rows, "19 in 1 run: 1 counted 79,00; 21 in 1 run: 1 counted 81,00; ");
    }
    // A run without the value a filter asks about cannot be shown alike.
    EXPECT_TRUE(
        log->compare(ids.setup, SpeedUnit::Kmh, ComparisonColumn::Label, false, {.mountingHole = 2}).value->empty());
}

}  // namespace
}  // namespace velkaro::triallog
