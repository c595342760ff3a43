// A season's log written by an earlier shipped version, brought to this
// one: every reading kept, the figures worked out again from them, a copy of
// the old file beside it until the change has committed, and nothing lost
// when the program is killed at any moment of it.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "log_fixture.h"
#include "season_v1.h"
#include "season_v2.h"
#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {
namespace {

using namespace testing_support;

void PutSeason(const fs::path& path, int version = 1)
{
    if (version == 2)
        Put(path, std::string(reinterpret_cast<const char*>(kSeasonVersion2), sizeof kSeasonVersion2));
    else
        Put(path, std::string(reinterpret_cast<const char*>(kSeasonVersion1), sizeof kSeasonVersion1));
}

// The readings of every run, and with them the rounded figures, read
// straight from the file, in the columns both versions have.
std::string RunsAsStored(const fs::path& path, bool withFigures = true)
{
    RawConnection raw(path);
    return raw.text(std::string("SELECT group_concat(line, char(10)) FROM (SELECT id || '|' || date_time || '|' || "
                                "setup_id || '|' || propeller_id || '|' || engine_rpm || '|' || speed_one_way || "
                                "'|' || coalesce(speed_other_way, '-') || '|' || unit || '|' || note") +
                    (withFigures ? " || '|' || two_way_speed || '|' || two_way_kmh || '|' || slip_percent" : "") +
                    " AS line FROM run ORDER BY id)");
}

std::string ComparisonText(const TrialLog& log, RowId setup, SpeedUnit unit)
{
    std::string text;
    const auto table = log.compare(setup, unit);
    for (const PropellerComparison& row : *table.value) {
        text += row.label + ": " + CountsSentence(row.counts);
        if (row.bestSpeed)
            text += "; best " + WriteNumber(*row.bestSpeed, ',') + ", average " + WriteNumber(*row.averageSpeed, ',') +
                    " at " + WriteNumber(*row.averageRpm, ',') + ", slip " + WriteNumber(*row.averageSlip, ',');
        if (row.averageSlipWithoutCup)
            text += " (" + WriteNumber(*row.averageSlipWithoutCup, ',') + " without cup)";
        text += "\n";
    }
    return text;
}

TEST(SeasonOfVersion1, IsBroughtToThisVersionWithEveryReading)
{
    Workspace w;
    const fs::path path = w / "season.velkarolog";
    PutSeason(path);
    const std::string before = RunsAsStored(path);
    ASSERT_NE(before, "");

    OpenOutcome opened = TrialLog::Open(path, OpenMode::OpenExisting);
    ASSERT_TRUE(opened.log) << opened.failure->message;
    EXPECT_FALSE(opened.log->readOnly());
    EXPECT_FALSE(opened.notice) << *opened.notice;
    TrialLog& log = *opened.log;
    EXPECT_EQ(RunsAsStored(path), before);
    EXPECT_FALSE(fs::exists(w / "season.version-1.velkarolog"));

    // The season (worked out by hand from the runs' readings): 19 in turns
    // above the range, with a day of current (flagged) and a run started
    // from the calculator (one-way); 21 in cupped has a tachometer error
    // (negative slip), the day of current and a one-way GPS pass, and a run
    // in mph (82,62 km/h); 23 in has the day of current, a run in knots
    // (43,1 knots, 79,82 km/h) and a one-way downwind run. The slips are
    // the means of the unrounded slips: 21 in cupped's 17,2406 (13,6160
    // against the theoretical speed without the cup bonus).
    EXPECT_EQ(ComparisonText(log, 1, SpeedUnit::Kmh),
              "19 in: 5 runs: 3 counted, 1 one-way, 1 with a warning; best 84, average 83,98 at 5845, slip 7,21\n"
              "21 in cupped: 6 runs: 3 counted, 1 one-way, 2 with a warning; best 83,2, average 82,84 at 5603, "
              "slip 17,24 (13,62 without cup)\n"
              "23 in: 6 runs: 4 counted, 1 one-way, 1 with a warning; best 81,6, average 81,12 at 5069, slip 14,63\n");
    const BoatSetup boat = *log.setup(1).value;
    const ComparisonSummary summary = SummaryOf(*log.compare(1, SpeedUnit::Kmh).value, boat, SpeedUnit::Kmh, ',');
    EXPECT_EQ(summary.countsSentence, "17 runs: 10 counted, 3 one-way, 4 with a warning");
    EXPECT_EQ(
        summary.verdict,
        "Fastest clean two-way: 19 in, 83,98 km/h at 5845 RPM, above the range; 23 in at the bottom of the range");
    // The passes the track import wrote into notes are known passes now:
    // the same pass again is refused, a new one taken.
    RawConnection raw(path);
    EXPECT_EQ(raw.text("SELECT group_concat(run_id || ':' || way || ':' || track_name || ':' || pass_number || ':' || "
                       "start_ms || '-' || end_ms, ' ') FROM run_track_pass"),
              "15:1:trial.gpx:1:1779526870000-1779526900000 15:2:trial.gpx:2:1779526985000-1779527016000 "
              "16:1:trial.gpx:3:1779527400000-1779527431000");
    RunInput again{
        .dateTime = "2026-05-23T12:00",
        .setupId = 1,
        .propellerId = 2,
        .engineRpm = 5600,
        .speedOneWay = 83,
        .trackPasses = {{.trackName = "trial.gpx", .passNumber = 3, .startMs = 1779527405000, .endMs = 1779527431000}}};
    const auto refused = log.addRun(again);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure->message,
              "Pass 3 of trial.gpx is already in the log: pass 3 of trial.gpx, in the run of 2026-05-23 11:20");
    again.trackPasses[0].startMs = 1779527500000;
    again.trackPasses[0].endMs = 1779527530000;
    EXPECT_TRUE(log.addRun(again));

    // In mph each mean is converted before it is rounded: 23 in's 81,1178 km/h
    // is 50,4150 mph.
    EXPECT_EQ(WriteNumber(*log.compare(1, SpeedUnit::Mph).value->at(2).averageSpeed, ','), "50,42");
    EXPECT_TRUE(summary.mixesCup);
}

// The same season as the second version kept it, with a run set aside
// since: nothing is worked out again (every run of it is a full-throttle
// run), so every stored figure and summary stays as it was, and the new
// pages start empty.
TEST(SeasonOfVersion2, IsBroughtToThisVersionWithEveryFigure)
{
    Workspace w;
    const fs::path path = w / "season.velkarolog";
    PutSeason(path, 2);
    const auto stored = [&] {
        RawConnection raw(path);
        return RunsAsStored(path) + "\n" +
               raw.text("SELECT group_concat(id || '|' || two_way_kmh_exact || '|' || slip_exact || '|' || "
                        "slip_without_cup || '|' || flagged || '|' || set_aside, ' ') FROM run") +
               "\n" +
               raw.text("SELECT group_concat(setup_id || '|' || propeller_id || '|' || runs || '|' || counted || "
                        "'|' || one_way || '|' || flagged || '|' || set_aside || '|' || best_two_way_kmh || '|' || "
                        "sum_two_way_kmh || '|' || sum_engine_rpm || '|' || sum_slip || '|' || runs_outside_wot, ' ') "
                        "FROM run_summary") +
               "\n" + raw.text("SELECT group_concat(run_id || ':' || way || ':' || start_ms, ' ') FROM run_track_pass");
    };
    const std::string before = stored();

    OpenOutcome opened = TrialLog::Open(path, OpenMode::OpenExisting);
    ASSERT_TRUE(opened.log) << opened.failure->message;
    EXPECT_FALSE(opened.notice) << *opened.notice;
    TrialLog& log = *opened.log;
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(fs::exists(w / "season.version-2.velkarolog"));
    {
        RawConnection raw(path);
        EXPECT_EQ(raw.text("PRAGMA user_version"), std::to_string(TrialLog::SchemaVersion()));
        EXPECT_EQ(raw.text("SELECT count(*) || ' ' || sum(kind) FROM run"), "19 0");
    }
    EXPECT_EQ(ComparisonText(log, 1, SpeedUnit::Kmh),
              "19 in: 6 runs: 3 counted, 1 one-way, 1 with a warning, 1 set aside; best 84, average 83,98 at 5845, "
              "slip 7,21\n"
              "21 in cupped: 6 runs: 3 counted, 1 one-way, 2 with a warning; best 83,2, average 82,84 at 5603, "
              "slip 17,24 (13,62 without cup)\n"
              "23 in: 6 runs: 4 counted, 1 one-way, 1 with a warning; best 81,6, average 81,12 at 5069, slip 14,63\n");
    EXPECT_TRUE(log.cruise(1, SpeedUnit::Kmh, EconomyUnit::KmPerLitre).value->empty());
    EXPECT_TRUE(log.holeShots(1).value->empty());
    const TrialRun first = *log.run(1).value;
    EXPECT_EQ(first.input.kind, RunKind::FullThrottle);
    EXPECT_EQ(first.input.conditions, Conditions{});
    EXPECT_EQ(log.setup(1).value->tankLitres, std::nullopt);
}

#ifndef _WIN32

// The season grown to thousands of runs, so that the change takes long
// enough to be killed in the middle of it.
void PutLargeSeason(const fs::path& path, int version)
{
    PutSeason(path, version);
    RawConnection raw(path);
    for (int doubling = 0; doubling < 8; ++doubling)
        ASSERT_EQ(raw.execute("INSERT INTO run (date_time, setup_id, propeller_id, engine_rpm, speed_one_way, "
                              "speed_other_way, unit, note, two_way_speed, two_way_kmh, theoretical_kmh, "
                              "slip_percent) SELECT date_time, setup_id, propeller_id, engine_rpm + 1, "
                              "speed_one_way, speed_other_way, unit, note, two_way_speed, two_way_kmh, "
                              "theoretical_kmh, slip_percent FROM run"),
                  SQLITE_OK);
}

// Killed at a random moment of opening (the copy being written, the runs
// worked out again, the commit): the log opens afterwards, brought to this
// version, with every reading it had; a copy left beside it is the old log
// whole.
class KilledSeason : public testing::TestWithParam<int> {};

TEST_P(KilledSeason, WhileBroughtToThisVersionLosesNothing)
{
    const int version = GetParam();
    const std::string copyName = "season.version-" + std::to_string(version) + ".velkarolog";
    Workspace w;
    const fs::path original = w / "original.velkarolog";
    PutLargeSeason(original, version);
    // Its runs' figures were copied with them, so only the readings are
    // compared: the figures are worked out again.
    const std::string before = RunsAsStored(original, false);
    const fs::path path = w / "season.velkarolog";

    // How long the change takes here, to kill it within that time.
    fs::copy_file(original, path);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(MustOpen(path, OpenMode::OpenExisting));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    RecordProperty("migration_us", std::to_string(took.count()));

    std::mt19937 random(7);
    int killedMidway = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        SCOPED_TRACE(attempt);
        for (const std::string& leftover : {std::string("season.velkarolog"),
                                            std::string("season.velkarolog-wal"),
                                            std::string("season.velkarolog-shm"),
                                            copyName,
                                            copyName + "-journal"})
            fs::remove(w / leftover);
        fs::copy_file(original, path);
        Child child([&](auto report) {
            report('s');
            auto opened = TrialLog::Open(path, OpenMode::OpenExisting);
            report(opened.log ? 'o' : 'f');
        });
        ASSERT_TRUE(child.started());
        ASSERT_EQ(child.next(), 's');
        const auto delay =
            std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, took.count() * 6 / 5)(random));
        std::this_thread::sleep_for(delay);
        child.killNow();
        const std::string told = child.rest();
        child.wait();
        if (told.empty())
            ++killedMidway;

        const fs::path copy = w / copyName;
        if (fs::exists(copy) && !fs::exists(fs::path(copy).concat("-journal"))) {
            RawConnection raw(copy);
            if (raw.text("PRAGMA user_version") == std::to_string(version)) {
                EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
                EXPECT_TRUE(RunsAsStored(copy, false) == before) << "the copy beside lost runs";
            }
        }
        auto log = MustOpen(path, OpenMode::OpenExisting);
        ASSERT_TRUE(log);
        EXPECT_FALSE(log->readOnly());
        log.reset();
        EXPECT_TRUE(RunsAsStored(path, false) == before) << "runs were lost or changed";
        RawConnection raw(path);
        EXPECT_EQ(raw.text("PRAGMA user_version"), std::to_string(TrialLog::SchemaVersion()));
        EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
    }
    RecordProperty("killed_midway", killedMidway);
}

INSTANTIATE_TEST_SUITE_P(Versions, KilledSeason, testing::Values(1, 2), [](const testing::TestParamInfo<int>& param) {
    return "Version_" + std::to_string(param.param);
});

#endif

}  // namespace
}  // namespace velkaro::triallog
