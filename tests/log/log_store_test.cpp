// The log on a real SQLite file: its schema and versions, what it keeps of
// setups, propellers and runs, and what it works out from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "case_name.h"
#include "log_fixture.h"
#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {
namespace {

using namespace testing_support;

// ---------------------------------------------------------------------------
// Schema and versions

TEST(Schema, NewLogIsOursInWalWithTheCurrentVersion)
{
    Workspace w;
    const fs::path path = w / "season.velkarolog";
    {
        auto log = MustOpen(path);
        ASSERT_TRUE(log);
        EXPECT_FALSE(log->readOnly());
    }
    RawConnection raw(path);
    EXPECT_EQ(raw.text("PRAGMA user_version"), std::to_string(TrialLog::SchemaVersion()));
    EXPECT_EQ(raw.text("PRAGMA application_id"), "1447840591");
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
}

// Nothing in the test makes "share" or "Velkaro", so the open with OpenOrCreate has to make both
// folder levels as well as the file.
TEST(Schema, DefaultLogIsCreatedWithItsFolders)
{
    Workspace w;
    const fs::path path = w / "share" / "Velkaro" / "test-log.velkarolog";
    auto log = MustOpen(path, OpenMode::OpenOrCreate);
    // Checked while the log is still open: the file must exist from the open on, not just from the
    // first write or the close.
    EXPECT_TRUE(fs::is_regular_file(path));
}

// The first shipped schema, exactly as version 1 wrote it. Kept here and never
// changed: every later version must still open a file of it.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE setup (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE CHECK (name <> ''),
    engine TEXT NOT NULL DEFAULT '',
    gear_ratio REAL NOT NULL CHECK (gear_ratio > 0),
    wot_from REAL,
    wot_to REAL,
    notes TEXT NOT NULL DEFAULT ''
);
CREATE TABLE propeller (
    id INTEGER PRIMARY KEY,
    label TEXT NOT NULL UNIQUE CHECK (label <> ''),
    maker TEXT NOT NULL DEFAULT '',
    model TEXT NOT NULL DEFAULT '',
    diameter REAL NOT NULL DEFAULT 0,
    pitch REAL NOT NULL CHECK (pitch > 0),
    blades INTEGER NOT NULL DEFAULT 0,
    cupped INTEGER NOT NULL DEFAULT 0 CHECK (cupped IN (0, 1)),
    notes TEXT NOT NULL DEFAULT ''
);
CREATE TABLE run (
    id INTEGER PRIMARY KEY,
    date_time TEXT NOT NULL,
    setup_id INTEGER NOT NULL REFERENCES setup (id),
    propeller_id INTEGER NOT NULL REFERENCES propeller (id),
    engine_rpm REAL NOT NULL CHECK (engine_rpm > 0),
    speed_one_way REAL NOT NULL CHECK (speed_one_way > 0),
    speed_other_way REAL CHECK (speed_other_way > 0),
    unit INTEGER NOT NULL CHECK (unit IN (0, 1, 2)),
    note TEXT NOT NULL DEFAULT '',
    two_way_speed REAL NOT NULL,
    two_way_kmh REAL NOT NULL,
    theoretical_kmh REAL NOT NULL,
    slip_percent REAL NOT NULL
);
CREATE INDEX run_by_setup_date ON run (setup_id, date_time, id);
CREATE INDEX run_by_setup_propeller ON run (setup_id, propeller_id, engine_rpm, two_way_kmh, slip_percent);
CREATE INDEX run_by_propeller ON run (propeller_id);
CREATE TABLE run_summary (
    setup_id INTEGER NOT NULL REFERENCES setup (id),
    propeller_id INTEGER NOT NULL REFERENCES propeller (id),
    runs INTEGER NOT NULL CHECK (runs > 0),
    best_two_way_kmh REAL NOT NULL,
    sum_two_way_kmh REAL NOT NULL,
    sum_engine_rpm REAL NOT NULL,
    sum_slip_percent REAL NOT NULL,
    runs_outside_wot INTEGER NOT NULL,
    PRIMARY KEY (setup_id, propeller_id)
) WITHOUT ROWID;
CREATE INDEX run_summary_by_propeller ON run_summary (propeller_id);
PRAGMA application_id = 1447840591;
INSERT INTO setup VALUES (1, 'Ski boat', 'Mercury 150', 1.87, 5000, 5800, '');
INSERT INTO propeller VALUES (1, 'A', 'Solas', 'Amita 3', 14.25, 21, 3, 0, '');
INSERT INTO run VALUES (1, '2026-06-14T10:32', 1, 1, 5500, 78, 82, 0, 'light', 80, 80, 94.12941176470588, 15.01);
INSERT INTO run_summary VALUES (1, 1, 1, 80, 80, 5500, 15.01, 0);
)sql";

// One stored user_version and what opening that file must give. The texts are what follows "The
// test log <path>". An empty notice means the open must give no notice, and the failure text is
// compared just when opens is false.
struct VersionCase {
    const char* name;
    int userVersion;
    bool opens;
    bool readOnly;
    const char* notice;   // after the path
    const char* failure;  // after the path
    // Gives the file a hard link before it is opened, which must make even a version 1 log
    // read-only.
    bool secondName = false;
};

class VersionTable : public testing::TestWithParam<VersionCase> {};

// Each case builds a version 1 file with plain SQL, stamps it with the version under test and
// opens it through the log. A file that opens must give back the version 1 rows, and must then
// take a write or refuse it as the case says. A file that does not open, or opens read-only, must
// keep its bytes.
TEST_P(VersionTable, OpensWhatItCanAndLeavesTheRestAlone)
{
    const VersionCase& c = GetParam();
#ifdef _WIN32
    // The log tells a second name by the file's link count, which POSIX
    // keeps; Windows (and Wine) answers 1 here.
    if (c.secondName)
        GTEST_SKIP() << "a second name is found on POSIX systems";
#endif
    Workspace w;
    const fs::path path = w / "old.velkarolog";
    {
        // kVersion1 sets the application id but not the version, so user_version is written apart.
        // The connection ends with the block, before the log opens the file.
        RawConnection raw(path);
        ASSERT_EQ(raw.execute(kVersion1), SQLITE_OK);
        ASSERT_EQ(raw.execute("PRAGMA user_version = 1"), SQLITE_OK);
    }
    // A newer version keeps this version's tables and adds to them.
    if (c.userVersion > TrialLog::SchemaVersion()) {
        // Opening and closing the log once brings the file to the current tables, so the higher
        // number stamped next sits on a schema the log can read. The log returned here is gone at
        // the end of the statement, before the raw connection opens.
        ASSERT_TRUE(MustOpen(path, OpenMode::OpenExisting));
    }
    {
        // Stamped in every case, also for version 1, where it writes the same number again. For
        // version 0 this takes the number away from a file whose tables are otherwise whole.
        RawConnection raw(path);
        ASSERT_EQ(raw.execute("PRAGMA user_version = " + std::to_string(c.userVersion)), SQLITE_OK);
    }
    // The link is made after the last raw write, so the test itself never writes to the file while
    // it has two names.
    if (c.secondName)
        fs::create_hard_link(path, w / "second name.velkarolog");
    // Taken after the last change the test makes, so a difference found later comes from opening
    // or using the log.
    const std::string before = Contents(path);

    OpenOutcome opened = TrialLog::Open(path, OpenMode::OpenExisting);
    // The failure is read for the message only when there is one, since an outcome with a log need
    // not hold a failure.
    ASSERT_EQ(static_cast<bool>(opened.log), c.opens) << (opened.failure ? opened.failure->message : "");
    if (!c.opens) {
        EXPECT_EQ(opened.failure->message, "The test log " + Utf8(path) + c.failure);
        EXPECT_EQ(Contents(path), before);
        return;
    }
    TrialLog& log = *opened.log;
    EXPECT_EQ(log.readOnly(), c.readOnly);
    // A missing notice and an expected empty one both become "", so one comparison covers the
    // cases with and without a notice.
    EXPECT_EQ(opened.notice.value_or(""), *c.notice ? "The test log " + Utf8(path) + c.notice : "");
    // What version 1 wrote reads back whole.
    const auto run = log.run(1);
    // Holds for the read-only cases too: a file that may not be written must still show its runs
    // in full.
    ASSERT_TRUE(run) << run.failure->message;
    EXPECT_EQ(run.value->input.dateTime, "2026-06-14T10:32");
    EXPECT_EQ(WriteNumber(run.value->derived.slipPercent, ','), "15,01");
    EXPECT_EQ(log.setups().value->front().name, "Ski boat");
    EXPECT_EQ(log.runCount(1).value, 1);
    // The setup has a single run, so its average slip must equal that run's slip: 80 km/h against
    // a theoretical 94,129 is 15,01 %.
    EXPECT_EQ(WriteNumber(log.compare(1, SpeedUnit::Kmh).value->at(0).averageSlip.value_or(0), ','), "15,01");
    // The copy kept while it was brought to this version is gone again.
    EXPECT_FALSE(fs::exists(w / "old.version-1.velkarolog"));

    // The write attempt tells a log that merely reports readOnly() from one that refuses the
    // change, and shows that an upgraded version 1 file can be added to.
    const Outcome<RowId> added = log.addPropeller({.label = "B", .pitch = 19});
    if (c.readOnly) {
        ASSERT_TRUE(added.failure);
        EXPECT_EQ(added.failure->kind, LogFailure::Kind::ReadOnly);
        // The log is closed before the bytes are compared, so a write made on closing would show
        // as well.
        opened.log.reset();
        EXPECT_EQ(Contents(path), before);
    } else {
        EXPECT_TRUE(added) << added.failure->message;
    }
}

// Version 4 counts as newer only while SchemaVersion() is below 4. Once the schema reaches that
// number, the row must move to a higher one. The row with 1000 shows that the distance to the
// current version makes no difference, and version 0 is refused although its tables are those of
// version 1.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionTable,
    testing::Values(VersionCase{"Version_1_opens", 1, true, false, "", ""},
                    // Read where it may not be written: from a copy in
                    // memory brought to this version, the file untouched.
                    VersionCase{"Version_1_with_two_names_is_read_in_memory",
                                1,
                                true,
                                true,
                                " has more than one name (a hard link), and writing through two names would damage "
                                "it. It is opened read-only",
                                "",
                                true},
                    VersionCase{"Newer_opens_read_only",
                                4,
                                true,
                                true,
                                " was written by a newer version of Velkaro. It is opened read-only",
                                ""},
                    VersionCase{"Much_newer_opens_read_only",
                                1000,
                                true,
                                true,
                                " was written by a newer version of Velkaro. It is opened read-only",
                                ""},
                    VersionCase{"Version_0_is_damaged", 0, false, false, "", " is damaged or incomplete"}),
    velkaro::testing_support::CaseName());

// ---------------------------------------------------------------------------
// Derived values: each run against what the core works out for it.

struct RunValueCase {
    // Becomes part of the test's name through CaseName().
    const char* name;
    RunInput run;  // setupId 0 and propellerId 0 are filled in: propeller by label below
    // Label of one of the example propellers: "A" and "B" are looked up by name, and the test
    // takes C for anything else.
    const char* propeller;
    // Expected texts as WriteNumber gives them with a decimal comma: two decimals at most and no
    // trailing zeros, so 80 shows as "80" and 15,006 would show as "15,01".
    const char* twoWaySpeed;
    const char* twoWayKmh;
    const char* slip;
    // Compared as a whole list, so the order counts: negative slip, directions apart, outside the
    // WOT range, one direction only.
    std::vector<std::string> warnings;
};

// Leaves setupId and propellerId at their defaults for the test to fill in, because the ids exist
// only once the example has been added. The note is there so that reading the run back also checks
// a text field.
RunInput Reading(double rpm, double oneWay, std::optional<double> otherWay = std::nullopt,
                 SpeedUnit unit = SpeedUnit::Kmh)
{
    return {.dateTime = "2026-06-14T10:32",
            .engineRpm = rpm,
            .speedOneWay = oneWay,
            .speedOtherWay = otherWay,
            .unit = unit,
            .note = "trim 2"};
}

class RunValues : public testing::TestWithParam<RunValueCase> {};

// Stores one run, reads it back and checks it twice: against figures written out in the table, and
// against what EvaluateTrialRun gives for the same readings. The first catches a wrong formula,
// the second a value changed on its way through the database.
TEST_P(RunValues, AreTheCoresAndAreKept)
{
    const RunValueCase& c = GetParam();
    Workspace w;
    auto log = MustOpen(w / "values.velkarolog");
    const ExampleIds ids = AddExample(*log);
    RunInput input = c.run;
    input.setupId = ids.setup;
    input.propellerId = std::string(c.propeller) == "A" ? ids.a : std::string(c.propeller) == "B" ? ids.b : ids.c;
    const Outcome<RowId> added = log->addRun(input);
    ASSERT_TRUE(added) << added.failure->message;

    const Outcome<TrialRun> run = log->run(*added.value);
    ASSERT_TRUE(run);
    // The input is compared with the ids already filled in, so this covers the links to setup and
    // propeller as well as the readings, unit and note.
    EXPECT_EQ(run.value->input, input);
    EXPECT_EQ(WriteNumber(run.value->derived.twoWaySpeed, ','), c.twoWaySpeed);
    EXPECT_EQ(WriteNumber(run.value->derived.twoWayKmh, ','), c.twoWayKmh);
    EXPECT_EQ(WriteNumber(run.value->derived.slipPercent, ','), c.slip);
    EXPECT_EQ(run.value->warnings, c.warnings);

    // Pitch and cup come from the stored propeller, while the gear ratio 1.87 is written out and
    // must stay the one AddExample gives its setup.
    const Propeller propeller = *log->propeller(input.propellerId).value;
    const TrialRunResult core = EvaluateTrialRun({.pitch = propeller.pitch,
                                                  .gearRatio = 1.87,
                                                  .engineRpm = input.engineRpm,
                                                  .cupped = propeller.cupped,
                                                  .unit = input.unit,
                                                  .speedOneWay = input.speedOneWay,
                                                  .speedOtherWay = input.speedOtherWay});
    // Compared exactly, without a tolerance: both sides are worked out by the core from the same
    // numbers, and a SQLite REAL keeps a double as it is.
    EXPECT_EQ(run.value->derived.theoreticalKmh, core.theoreticalKmh);
    EXPECT_EQ(run.value->derived.slipPercent, core.slipPercent);
}

// ExpectSumsOfTheRuns recognises this text and the next by how they begin. If the wording of
// either changes, its prefixes must change too, or flagged runs would be expected among the
// counted ones.
const std::string kNegative = "Negative slip: check the tachometer, the pitch and the gear ratio";
const std::string kApart = "The two directions are more than 10 % apart: current or wind. Run again";
const std::string kOutside = "The RPM lies outside the WOT range of the setup";
const std::string kOneWay = "Measured in one direction only: current and wind are not cancelled out";

// For A at 5500 RPM the theoretical speed is 2,54 x 21 x 60 x (5500 / 1,87) / 100000 = 94,129
// km/h, so 80 km/h is a slip of 15,01 %. 50 mph gives 80,45 km/h, so a mile counts as 1,609 km. In
// "Directions_apart" 88,02 is 10,025 % above 80 but only 9,55 % of the mean, so the 10 % limit is
// not measured against the mean.
INSTANTIATE_TEST_SUITE_P(
    Table, RunValues,
    testing::Values(
        RunValueCase{"One_way_as_calculate_slip", Reading(5500, 80), "A", "80", "80", "15,01", {kOneWay}},
        RunValueCase{"Two_ways", Reading(5500, 78, 82), "A", "80", "80", "15,01", {}},
        RunValueCase{"Cupped", Reading(5500, 80), "C", "80", "80", "18,64", {kOneWay}},
        RunValueCase{"In_mph", Reading(5500, 49, 51, SpeedUnit::Mph), "A", "50", "80,45", "14,53", {}},
        RunValueCase{
            "In_knots", Reading(5500, 43.2, std::nullopt, SpeedUnit::Knots), "A", "43,2", "80,01", "15", {kOneWay}},
        RunValueCase{"Negative_slip", Reading(5500, 123.456), "A", "123,46", "123,46", "-31,16", {kNegative, kOneWay}},
        RunValueCase{"Directions_apart", Reading(5500, 80, 88.02), "A", "84,01", "84,01", "10,75", {kApart}},
        RunValueCase{"Outside_wot", Reading(5900, 82, 84), "B", "83", "83", "9,15", {kOutside}},
        RunValueCase{"All_three", Reading(6000, 100, 120), "B", "110", "110", "-18,4", {kNegative, kApart, kOutside}}),
    velkaro::testing_support::CaseName());

// ---------------------------------------------------------------------------
// What the log refuses, and that a refusal changes nothing.

struct RefusalCase {
    const char* name;
    // Tries the refused change and returns its Status. Whatever it adds to set the case up it must
    // take away again, since the test compares the log before and after.
    std::function<Status(TrialLog&, const ExampleIds&)> action;
    const char* message;
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

// Runs one refused change on a log with a single run and checks the kind, the exact message and
// that runs, setups and propellers are the same as before.
TEST_P(Refusals, SayWhyAndChangeNothing)
{
    const RefusalCase& c = GetParam();
    Workspace w;
    const fs::path path = w / "refusals.velkarolog";
    auto log = MustOpen(path);
    const ExampleIds ids = AddExample(*log);
    // This run is what the rows that delete a setup or propeller run into: it makes both the setup
    // and propeller A have exactly 1 run.
    ASSERT_TRUE(log->addRun({.dateTime = "2026-06-14T10:00",
                             .setupId = ids.setup,
                             .propellerId = ids.a,
                             .engineRpm = 5500,
                             .speedOneWay = 80}));
    // The export stands for all runs in one text. Setups and propellers are compared apart, so a
    // half-made one that no run refers to is noticed too.
    const std::string before = *log->exportCsv(std::nullopt, '.').value;
    const auto setups = log->setups().value;
    const auto propellers = log->propellers().value;

    // A Status holds a failure when something went wrong and is empty on success, so the assertion
    // below demands a refusal. An Outcome is the other way round: it is true when it has a value.
    const Status status = c.action(*log, ids);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, LogFailure::Kind::Invalid);
    EXPECT_EQ(status->message, c.message);
    EXPECT_EQ(log->exportCsv(std::nullopt, '.').value, before);
    EXPECT_EQ(log->setups().value, setups);
    EXPECT_EQ(log->propellers().value, propellers);
}

// A tiny pitch and a huge gear ratio let an RPM of 9,2E18 be worked out on
// its own, but the setup's averages round it through a 64-bit integer: once
// stored, every comparison of the setup failed and hid all its propellers.
TEST(RunsTheComparisonCannotCarry, AreRefusedAndTheComparisonStillWorks)
{
    // The extremes cancel out: 2,54 x 1e-12 x 60 x (9,2e18 / 1e6) / 100000 is about 0,014 km/h, an
    // ordinary finite number. The run therefore cannot be caught by looking for infinity in its
    // own figures.
    Workspace w;
    auto log = MustOpen(w / "huge.velkarolog");
    const RowId setup = *log->addSetup({.name = "Odd", .gearRatio = 1e6}).value;
    const RowId propeller = *log->addPropeller({.label = "Tiny", .pitch = 1e-12}).value;
    // 9,2e18 lies just below the largest 64-bit integer, about 9,223e18, so a limit set at the
    // integer's own end would let it pass.
    const RunInput run{.dateTime = "2026-06-14T10:00",
                       .setupId = setup,
                       .propellerId = propeller,
                       .engineRpm = 9.2e18,
                       .speedOneWay = 1};
    const Outcome<RowId> added = log->addRun(run);
    ASSERT_TRUE(added.failure);
    EXPECT_EQ(added.failure->message, "The RPM is too large to be worked out");
    // A setup without runs compares as an empty table, not as a failure, so the result here also
    // shows that nothing of the refused run was stored.
    const auto compared = log->compare(setup, SpeedUnit::Kmh);
    ASSERT_FALSE(compared.failure) << compared.failure->message;
    EXPECT_TRUE(compared.value->empty());
}

// Starts from a run the log would accept and lets the case spoil it, so the refusal can only come
// from what the case changed. Returns just the failure, the form the table's actions need.
Status AddRun(TrialLog& log, const ExampleIds& ids, std::function<void(RunInput&)> change)
{
    RunInput run{.dateTime = "2026-06-14T11:00",
                 .setupId = ids.setup,
                 .propellerId = ids.a,
                 .engineRpm = 5500,
                 .speedOneWay = 80};
    change(run);
    return log.addRun(run).failure;
}

// Each row breaks one rule and keeps the rest valid, so the message it expects names that rule.
// Rows with an action on several records also show that nothing of the earlier ones stays behind.
INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    testing::Values(
        RefusalCase{"Setup_without_name",
                    [](TrialLog& log, const ExampleIds&) { return log.addSetup({.gearRatio = 2}).failure; },
                    "The setup needs a name"},
        RefusalCase{
            "Setup_name_taken",
            [](TrialLog& log, const ExampleIds&) { return log.addSetup({.name = "Ski boat", .gearRatio = 2}).failure; },
            "A setup named \"Ski boat\" already exists"},
        RefusalCase{"Rename_onto_another_setup",
                    [](TrialLog& log, const ExampleIds&) {
                        // The second setup is needed only to have something to rename. It is
                        // deleted before returning so that the list of setups matches the one
                        // taken before, and the status is kept first because the deletion gives
                        // one of its own.
                        const RowId other = *log.addSetup({.name = "Other", .gearRatio = 2}).value;
                        const Status status = log.updateSetup({.id = other, .name = "Ski boat", .gearRatio = 2});
                        log.deleteSetup(other);
                        return status;
                    },
                    "A setup named \"Ski boat\" already exists"},
        RefusalCase{
            "Gear_ratio_zero",
            [](TrialLog& log, const ExampleIds&) { return log.addSetup({.name = "X", .gearRatio = 0}).failure; },
            "The gear ratio must be a number above 0"},
        RefusalCase{
            "Gear_ratio_infinite",
            [](TrialLog& log, const ExampleIds&) {
                // Infinity is above 0, so comparing with 0 alone would accept it. The check must
                // ask for a finite number too.
                return log.addSetup({.name = "X", .gearRatio = std::numeric_limits<double>::infinity()}).failure;
            },
            "The gear ratio must be a number above 0"},
        RefusalCase{"Wot_range_reversed",
                    [](TrialLog& log, const ExampleIds&) {
                        // Both ends are valid RPMs on their own; only their order is wrong.
                        return log.addSetup({.name = "X", .gearRatio = 2, .wotFrom = 6000, .wotTo = 5000}).failure;
                    },
                    "The WOT range must run from the lower to the higher RPM"},
        RefusalCase{"Propeller_without_pitch",
                    [](TrialLog& log, const ExampleIds&) { return log.addPropeller({.label = "D"}).failure; },
                    "The pitch must be a number above 0"},
        RefusalCase{
            "Propeller_label_taken",
            [](TrialLog& log, const ExampleIds&) { return log.addPropeller({.label = "A", .pitch = 17}).failure; },
            "A propeller labelled \"A\" already exists"},
        RefusalCase{"Negative_blades",
                    [](TrialLog& log, const ExampleIds&) {
                        // Zero blades is accepted, as the propellers added without a number of
                        // blades elsewhere show, so the limit is below 0 and not at it.
                        return log.addPropeller({.label = "D", .pitch = 17, .blades = -1}).failure;
                    },
                    "The number of blades must not be below 0"},
        RefusalCase{"Run_date_not_iso",
                    [](TrialLog& log, const ExampleIds& ids) {
                        // A valid day and time in another notation: the form is refused before the
                        // date is looked at.
                        return AddRun(log, ids, [](RunInput& r) { r.dateTime = "14.06.2026 10:32"; });
                    },
                    "The date and time \"14.06.2026 10:32\" is not of the form 2026-06-14T10:32"},
        RefusalCase{"Run_date_no_such_day",
                    [](TrialLog& log, const ExampleIds& ids) {
                        // The form without a time is allowed, so this passes the check of the form
                        // and fails on the calendar: 2026 is not a leap year.
                        return AddRun(log, ids, [](RunInput& r) { r.dateTime = "2026-02-29"; });
                    },
                    "There is no 29 February in 2026"},
        RefusalCase{
            "Run_rpm_zero",
            [](TrialLog& log, const ExampleIds& ids) { return AddRun(log, ids, [](RunInput& r) { r.engineRpm = 0; }); },
            "The RPM must be a number above 0"},
        RefusalCase{"Run_speed_not_a_number",
                    [](TrialLog& log, const ExampleIds& ids) {
                        // Every ordered comparison with NaN is false, so a check written as "speed
                        // <= 0" would let it through. It has to be refused by the same rule as
                        // zero.
                        return AddRun(log, ids, [](RunInput& r) { r.speedOneWay = std::nan(""); });
                    },
                    "The speed one way must be a number above 0"},
        RefusalCase{"Run_other_way_negative",
                    [](TrialLog& log, const ExampleIds& ids) {
                        // The other direction may be left out, but once given it must meet the
                        // same rule as the first.
                        return AddRun(log, ids, [](RunInput& r) { r.speedOtherWay = -80; });
                    },
                    "The speed the other way must be a number above 0"},
        RefusalCase{
            "Run_of_no_setup",
            [](TrialLog& log, const ExampleIds& ids) { return AddRun(log, ids, [](RunInput& r) { r.setupId = 999; }); },
            "The setup of the run does not exist"},
        RefusalCase{"Run_of_no_propeller",
                    [](TrialLog& log, const ExampleIds& ids) {
                        // The example adds just a few records, so 999 is an id nothing has. The
                        // setup is valid here, which makes the message name the propeller.
                        return AddRun(log, ids, [](RunInput& r) { r.propellerId = 999; });
                    },
                    "The propeller of the run does not exist"},
        RefusalCase{"Run_that_overflows",
                    [](TrialLog& log, const ExampleIds& ids) {
                        // 1,7e308 still fits a double, whose largest value is about 1,798e308, but
                        // times 1,609 it becomes infinite. The unit is therefore part of the case:
                        // the overflow happens in the conversion to km/h.
                        return AddRun(log, ids, [](RunInput& r) {
                            r.speedOneWay = 1.7e308;
                            r.unit = SpeedUnit::Mph;
                        });
                    },
                    "The speed one way is too large to be worked out"},
        RefusalCase{"Speed_of_1e300_named",
                    [](TrialLog& log, const ExampleIds& ids) {
                        // Already in km/h, so no conversion overflows and the number stays finite.
                        // It is refused all the same, which shows that the limit lies well below
                        // the end of the double range.
                        return AddRun(log, ids, [](RunInput& r) { r.speedOneWay = 1e300; });
                    },
                    "The speed one way is too large to be worked out"},
        RefusalCase{"Other_speed_of_1e300_named",
                    [](TrialLog& log, const ExampleIds& ids) {
                        // The speed one way stays at a valid 80, so the message has to name the
                        // direction that is really at fault.
                        return AddRun(log, ids, [](RunInput& r) { r.speedOtherWay = 1e300; });
                    },
                    "The speed the other way is too large to be worked out"},
        RefusalCase{"Control_bytes_in_a_date_shown_as_question_marks",
                    [](TrialLog& log, const ExampleIds& ids) {
                        // The length 11 is given because a string made from the bare literal would
                        // end at its zero byte and hold just "2026". The zero byte and the line
                        // feed each become one question mark in the message, so the text keeps its
                        // length.
                        return AddRun(log, ids, [](RunInput& r) { r.dateTime = std::string("2026\0\n06-14", 11); });
                    },
                    "The date and time \"2026??06-14\" is not of the form 2026-06-14T10:32"},
        RefusalCase{"Several_runs_all_or_none",
                    [](TrialLog& log, const ExampleIds& ids) {
                        // The two good runs come first, so they could be stored before the bad one
                        // is met. The export compared afterwards proves that they did not stay.
                        RunInput good{.dateTime = "2026-06-14T12:00",
                                      .setupId = ids.setup,
                                      .propellerId = ids.b,
                                      .engineRpm = 5500,
                                      .speedOneWay = 80};
                        RunInput bad = good;
                        bad.engineRpm = -1;
                        return log.addRuns({good, good, bad}).failure;
                    },
                    "The RPM must be a number above 0"},
        RefusalCase{"Delete_setup_with_runs",
                    [](TrialLog& log, const ExampleIds& ids) { return log.deleteSetup(ids.setup); },
                    "The setup \"Ski boat\" still has 1 run"},
        RefusalCase{"Delete_propeller_with_runs",
                    [](TrialLog& log, const ExampleIds& ids) { return log.deletePropeller(ids.a); },
                    "The propeller \"A\" still has 1 run"},
        RefusalCase{"Update_run_gone",
                    [](TrialLog& log, const ExampleIds& ids) {
                        // The new values are all valid, so the missing run is the one reason left
                        // to refuse.
                        return log.updateRun(999,
                                             {.dateTime = "2026-06-14",
                                              .setupId = ids.setup,
                                              .propellerId = ids.a,
                                              .engineRpm = 5000,
                                              .speedOneWay = 70});
                    },
                    "The run no longer exists"}),
    velkaro::testing_support::CaseName());

// Follows the two deletions that take runs along: from the propeller's side, then from the
// setup's. Each call returns an empty Status on success, hence EXPECT_FALSE.
TEST(Deleting, WithRunsTakesTheRunsAlong)
{
    Workspace w;
    auto log = MustOpen(w / "delete.velkarolog");
    const ExampleIds ids = AddExample(*log);
    // One run for each of two propellers, so deleting A with its runs must leave exactly B's run
    // behind.
    for (const RowId propeller : {ids.a, ids.b})
        ASSERT_TRUE(log->addRun({.dateTime = "2026-06-14",
                                 .setupId = ids.setup,
                                 .propellerId = propeller,
                                 .engineRpm = 5500,
                                 .speedOneWay = 80}));
    EXPECT_FALSE(log->deletePropellerWithRuns(ids.a));
    EXPECT_EQ(log->runCount(ids.setup).value, 1);
    EXPECT_FALSE(log->deleteSetupWithRuns(ids.setup));
    EXPECT_EQ(log->setups().value->size(), 0u);
    EXPECT_EQ(log->propellers().value->size(), 2u);  // B and C stay; only runs went with the setup
    // The plain deletion refuses a propeller that still has runs, so its success shows that B's
    // run really went with the setup.
    EXPECT_FALSE(log->deletePropeller(ids.b));
}

// Changing what a run was worked out from works it out again.
TEST(Rederiving, GearRatioAndPitchChangesReachTheRuns)
{
    Workspace w;
    auto log = MustOpen(w / "rederive.velkarolog");
    const ExampleIds ids = AddExample(*log);
    // Only the speed one way is given, so the 80 km/h used for the slip stays fixed while the
    // theoretical speed changes under it.
    const RowId run = *log->addRun({.dateTime = "2026-06-14",
                                    .setupId = ids.setup,
                                    .propellerId = ids.a,
                                    .engineRpm = 5500,
                                    .speedOneWay = 80})
                           .value;
    ASSERT_EQ(WriteNumber(log->run(run).value->derived.slipPercent, ','), "15,01");

    // An update writes the whole record, so it is read first and one field is changed. Building a
    // new one would reset the name, the engine and the WOT range.
    BoatSetup setup = *log->setup(ids.setup).value;
    setup.gearRatio = 2;  // 2,54 x 21 x 60 x 2750 / 100000 = 88,011: slip 9,1
    ASSERT_FALSE(log->updateSetup(setup));
    EXPECT_EQ(WriteNumber(log->run(run).value->derived.slipPercent, ','), "9,1");

    // The cup is added on top of the changed gear ratio. The slip expected below therefore also
    // shows that the first update is still in force when the second one works the run out again.
    Propeller propeller = *log->propeller(ids.a).value;
    propeller.cupped = true;  // 92,211: slip 13,24
    ASSERT_FALSE(log->updatePropeller(propeller));
    EXPECT_EQ(WriteNumber(log->run(run).value->derived.slipPercent, ','), "13,24");
}

// ---------------------------------------------------------------------------
// Pages, comparison, chart: 3 propellers x 4 two-way runs.

struct Season {
    // Declared before the log: members are destroyed in reverse order, so the log is closed before
    // its workspace goes.
    Workspace w;
    std::unique_ptr<TrialLog> log;
    ExampleIds ids;

    // Adds twelve two-way runs to the example's setup, whose WOT range is 5000 to 5800. They are
    // chosen so that none has a negative slip or directions more than 10 % apart, which means all
    // twelve count in the comparison.
    Season()
    {
        log = MustOpen(w / "season.velkarolog");
        ids = AddExample(*log);
        struct Row {
            RowId propeller;
            double rpm, oneWay, otherWay;
        };
        // Three of B's runs, at 5900, 6000 and 5950, lie above the range. Its run at 5800 sits on
        // the end of the range and counts as inside.
        const Row rows[] = {{ids.a, 5500, 78, 82},
                            {ids.a, 5600, 80, 84},
                            {ids.a, 5400, 77, 79},
                            {ids.a, 5450, 80, 80},
                            {ids.b, 5900, 82, 84},
                            {ids.b, 6000, 83, 85},
                            {ids.b, 5800, 81, 83},
                            {ids.b, 5950, 84, 84},
                            {ids.c, 5300, 80, 82},
                            {ids.c, 5200, 79, 81},
                            {ids.c, 5350, 81, 81},
                            {ids.c, 5250, 78, 82}};
        int minute = 0;
        for (const Row& row : rows) {
            // Runs are five minutes apart, from 10:00 to 10:55, so each time is different and
            // sorts as text. A thirteenth row would give minute 60 and be refused.
            const std::string time = "2026-06-14T10:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute);
            minute += 5;
            // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the
            // function and cannot be used in a constructor.
            EXPECT_TRUE(log->addRun({.dateTime = time,
                                     .setupId = ids.setup,
                                     .propellerId = row.propeller,
                                     .engineRpm = row.rpm,
                                     .speedOneWay = row.oneWay,
                                     .speedOtherWay = row.otherWay}));
        }
    }
};

// Reads the twelve runs in pages of five, both ways round, and puts the pages together. They must
// hold each run once and in order, so neither a gap nor an overlap between pages goes unnoticed.
TEST(Pages, TogetherAreAllRunsInOrder)
{
    Season season;
    TrialLog& log = *season.log;
    EXPECT_EQ(log.runCount(season.ids.setup).value, 12);
    for (const bool descending : {false, true}) {
        std::vector<std::string> times;
        // The offsets are 0, 5 and 10, so the pages hold 5, 5 and 2 runs.
        for (std::int64_t offset = 0; offset < 12; offset += 5) {
            const auto page = log.runs(season.ids.setup, offset, 5, RunOrder::DateTime, descending);
            ASSERT_TRUE(page);
            EXPECT_EQ(page.value->size(), offset < 10 ? 5u : 2u);
            for (const TrialRun& run : *page.value)
                times.push_back(run.input.dateTime);
        }
        ASSERT_EQ(times.size(), 12u);
        EXPECT_TRUE(descending ? std::is_sorted(times.rbegin(), times.rend())
                               : std::is_sorted(times.begin(), times.end()));
        // The list is sorted by now, so equal times would be neighbours. With twelve entries and
        // no equal pair, no run was given twice or left out.
        EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end());
    }
    const auto byRpm = log.runs(season.ids.setup, 0, 3, RunOrder::EngineRpm, true);
    ASSERT_TRUE(byRpm);
    EXPECT_EQ(byRpm.value->at(0).input.engineRpm, 6000);
    EXPECT_EQ(byRpm.value->at(1).input.engineRpm, 5950);
    // Ascending is the default, so this is the lowest slip of the season: B's run at 5800 RPM and
    // 82 km/h.
    const auto bySlip = log.runs(season.ids.setup, 0, 1, RunOrder::Slip);
    EXPECT_EQ(WriteNumber(bySlip.value->at(0).derived.slipPercent, ','), "8,7");
    // An offset at or past the end gives an empty page and not a failure.
    EXPECT_EQ(log.runs(season.ids.setup, 12, 5).value->size(), 0u);
}

std::vector<std::string> Labels(const std::vector<PropellerComparison>& table)
{
    std::vector<std::string> labels;
    for (const PropellerComparison& row : table)
        labels.push_back(row.label);
    return labels;
}

// Worked out by hand: A's slips 15,01 14,44 15,6 14,23; B's 9,15 9,59 8,7
// 8,83; C's 14,65 14,16 15,42 14,94. The average slip is the mean of the
// unrounded slips, rounded once: B's are 9,1491 9,5870 8,6962 8,8272, whose
// mean 9,0649 shows 9,06 (the rounded ones would make it 9,07). The
// average RPMs 5487,5 and 5912,5 are ties, shown halves up as the verdict
// names them.
TEST(Comparison, SumsUpEachPropeller)
{
    // No column is named, and the rows come in order of their labels; the loop below relies on
    // that when it pairs them with the expected values by index.
    Season season;
    const auto table = season.log->compare(season.ids.setup, SpeedUnit::Kmh);
    ASSERT_TRUE(table) << table.failure->message;
    ASSERT_EQ(Labels(*table.value), (std::vector<std::string>{"A", "B", "C"}));
    struct Expected {
        const char* best;
        const char* average;
        double rpm;
        const char* slip;
        bool inside;
        std::int64_t outside;
    };
    // B as an example: its two-way speeds are 83, 84, 82 and 84, so the best is 84 and the average
    // 333 / 4 = 83,25. Its RPMs add up to 23650, a mean of 5912,5, which shows as 5913 and lies
    // above the range that ends at 5800.
    const Expected expected[] = {{"82", "80", 5488, "14,82", true, 0},
                                 {"84", "83,25", 5913, "9,06", false, 3},
                                 {"81", "80,5", 5275, "14,79", true, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        const PropellerComparison& row = table.value->at(i);
        SCOPED_TRACE(row.label);
        // runs counts what is stored, counted what enters the averages. They agree here because
        // every run of the season was made both ways without a warning.
        EXPECT_EQ(row.runs, 4);
        EXPECT_EQ(row.counts.counted, 4);
        EXPECT_EQ(WriteNumber(row.bestSpeed.value_or(0), ','), expected[i].best);
        EXPECT_EQ(WriteNumber(row.averageSpeed.value_or(0), ','), expected[i].average);
        EXPECT_EQ(row.averageRpm, expected[i].rpm);
        EXPECT_EQ(WriteNumber(row.averageSlip.value_or(0), ','), expected[i].slip);
        EXPECT_EQ(row.inWotRange, expected[i].inside);
        EXPECT_EQ(row.runsOutsideWot, expected[i].outside);
    }
    // 80 km/h and 82 km/h as "Calculate new" shows them in mph.
    const auto mph = season.log->compare(season.ids.setup, SpeedUnit::Mph);
    // With 1,609 km to the mile, 80 / 1,609 is 49,7203 and 82 / 1,609 is 50,9633. Row 0 is
    // propeller A.
    EXPECT_EQ(WriteNumber(mph.value->at(0).averageSpeed.value_or(0), ','), "49,72");
    EXPECT_EQ(WriteNumber(mph.value->at(0).bestSpeed.value_or(0), ','), "50,96");
}

// The comparison worked out again from the runs as the log lists them, in
// every unit: the counts per status, and the means and maxima of the
// counted runs' unrounded figures. The sums may add up in another order
// than SQL's, hence the tolerance on the means; the best speed is a maximum
// and exact.
void ExpectSumsOfTheRuns(const TrialLog& log, RowId setupId)
{
    // The number of runs serves as the page size, so one call returns all of them.
    const auto count = log.runCount(setupId);
    ASSERT_TRUE(count);
    const auto runs = log.runs(setupId, 0, *count.value);
    ASSERT_TRUE(runs);
    const BoatSetup setup = *log.setup(setupId).value;
    struct Sums {
        std::int64_t runs = 0;
        RunCounts counts;
        double kmh = 0, rpm = 0, slip = 0, plainSlip = 0;
        std::optional<double> best;
        std::int64_t outside = 0;
    };
    std::map<RowId, Sums> expected;
    for (const TrialRun& run : *runs.value) {
        // The entry is made when a propeller's first run is met, so propellers without runs have
        // none. The comparison must leave them out as well, since the sizes are compared further
        // down.
        Sums& sums = expected[run.input.propellerId];
        ++sums.runs;
        const bool setAside = run.input.setAside;
        const bool oneWay = !run.input.speedOtherWay;
        // Only negative slip and directions too far apart keep a two-way run out of the averages.
        // The warning about the WOT range does not, so B's runs above the range still count.
        const bool flagged = std::any_of(run.warnings.begin(), run.warnings.end(), [](const std::string& w) {
            return w.starts_with("Negative slip") || w.starts_with("The two directions");
        });
        // Counted for one-way and flagged runs too, but not for those set aside. Both ends belong
        // to the range, and an end that is not given sets no limit.
        if (!setAside && ((setup.wotFrom && run.input.engineRpm < *setup.wotFrom) ||
                          (setup.wotTo && run.input.engineRpm > *setup.wotTo)))
            ++sums.outside;
        // Each run goes into exactly one count, and the order decides which: set aside before one
        // way, one way before flagged. A one-way run with negative slip, for example, counts as
        // one way.
        if (setAside) {
            ++sums.counts.setAside;
        } else if (oneWay) {
            ++sums.counts.oneWay;
        } else if (flagged) {
            ++sums.counts.flagged;
        } else {
            ++sums.counts.counted;
            // The unrounded figures are added, because the comparison rounds once, at the end.
            // Sums of the shown values would drift from it by hundredths.
            sums.kmh += run.derived.twoWayKmhExact;
            sums.rpm += run.input.engineRpm;
            sums.slip += run.derived.slipExact;
            sums.plainSlip += run.derived.slipWithoutCupExact;
            // Speeds are above 0, so 0 can stand for "none yet".
            sums.best = std::max(sums.best.value_or(0), run.derived.twoWayKmhExact);
        }
    }
    for (const SpeedUnit unit : {SpeedUnit::Kmh, SpeedUnit::Mph, SpeedUnit::Knots}) {
        SCOPED_TRACE(static_cast<int>(unit));
        const auto table = log.compare(setupId, unit);
        ASSERT_TRUE(table) << table.failure->message;
        // The expected sums are worked out once, while the table is asked for in each unit: the
        // unit may change the speeds shown, but not the counts or the means in km/h and RPM.
        ASSERT_EQ(table.value->size(), expected.size());
        for (const PropellerComparison& row : *table.value) {
            SCOPED_TRACE(row.label);
            const Sums& sums = expected.at(row.propellerId);
            EXPECT_EQ(row.runs, sums.runs);
            EXPECT_EQ(row.counts.counted, sums.counts.counted);
            EXPECT_EQ(row.counts.oneWay, sums.counts.oneWay);
            EXPECT_EQ(row.counts.flagged, sums.counts.flagged);
            EXPECT_EQ(row.counts.setAside, sums.counts.setAside);
            EXPECT_EQ(row.runsOutsideWot, sums.outside);
            if (sums.counts.counted == 0) {
                // Without a counted run there is nothing to average, so the four figures must be
                // missing and not 0. Going on would also divide by zero.
                EXPECT_FALSE(row.averageSpeed || row.bestSpeed || row.averageRpm || row.averageSlip);
                continue;
            }
            const auto n = static_cast<double>(sums.counts.counted);
            // The tolerance is relative, a billionth of the mean: wide enough for another order of
            // adding, far too narrow to hide a missing run.
            EXPECT_NEAR(row.meanKmh, sums.kmh / n, 1e-9 * sums.kmh / n);
            EXPECT_NEAR(row.meanRpm, sums.rpm / n, 1e-9 * sums.rpm / n);
            EXPECT_EQ(row.bestSpeed, ShownSpeed(*sums.best, unit));
            // Converted from the row's own mean and not from the sums above, so the order of
            // adding plays no part and the comparison can be exact.
            EXPECT_EQ(row.averageSpeed, ShownSpeed(row.meanKmh, unit));
            // The slip is shown with two decimals, so rounding may move it by up to 0,005. A
            // missing value becomes 1e9 and fails.
            EXPECT_NEAR(row.averageSlip.value_or(1e9), sums.slip / n, 0.005 + 1e-9);
            // The average without the cup is given exactly for cupped propellers.
            EXPECT_EQ(row.averageSlipWithoutCup.has_value(), row.cupped);
        }
    }
}

// The comparison comes from sums kept per setup and propeller; after every
// kind of change they must be what the runs themselves sum up to.
TEST(Comparison, StaysTheSumOfTheRunsThroughEveryChange)
{
    Season season;
    TrialLog& log = *season.log;
    const ExampleIds ids = season.ids;
    const fs::path path = log.path();
    struct Step {
        const char* name;
        // Returns true when the change was accepted. Calls that return a Status are negated for
        // that, as an empty Status means success.
        std::function<bool()> action;
    };
    // Set by the first step and used by later ones through the reference the lambdas capture. The
    // steps depend on each other and must keep their order.
    RowId extra = 0;
    const Step steps[] = {
        {"add",
         [&] {
             // 90 and 70 are more than 10 % apart and 6100 lies above the range, so the run raises
             // A's flagged and outside counts but must leave its averages alone.
             extra = *log.addRun({"2026-06-15", ids.setup, ids.a, 6100, 90, 70}).value;
             return true;
         }},
        {"move_run_to_other_propeller",
         [&] {
             // One update that touches two rows of sums: the run has to leave A's and enter B's.
             return !log.updateRun(extra, {"2026-06-15", ids.setup, ids.b, 6100, 90, 70});
         }},
        {"narrow_wot",
         [&] {
             BoatSetup setup = *log.setup(ids.setup).value;
             // Raising the lower end to 5300 puts C's runs at 5200 and 5250 outside, while its run
             // at 5300 stays inside. No run changes, so the outside counts must be worked out
             // again from the setup alone.
             setup.wotFrom = 5300;
             return !log.updateSetup(setup);
         }},
        {"change_gear",
         [&] {
             BoatSetup setup = *log.setup(ids.setup).value;
             // Changes the slip of every run of the setup, so all three propellers' sums have to
             // follow.
             setup.gearRatio = 2;
             return !log.updateSetup(setup);
         }},
        {"change_pitch",
         [&] {
             Propeller propeller = *log.propeller(ids.c).value;
             // Reaches just C's runs. A higher pitch raises the theoretical speed and with it
             // their slip.
             propeller.pitch = 23;
             return !log.updatePropeller(propeller);
         }},
        {"set_aside", [&] { return !log.setRunSetAside(1, true); }},
        {"cupped",
         [&] {
             Propeller propeller = *log.propeller(ids.a).value;
             // Run 1, the first one added, is A's and is set aside at this point. It must be
             // worked out again with the others, because it is brought back later and then has to
             // fit the cupped propeller.
             propeller.cupped = true;
             return !log.updatePropeller(propeller);
         }},
        {"one_way",
         [&] {
             // A run in one direction raises A's number of runs and its one-way count, but not its
             // averages.
             return log.addRun({"2026-06-15T11:00", ids.setup, ids.a, 5500, 80}).value.has_value();
         }},
        {"brought_back", [&] { return !log.setRunSetAside(1, false); }},
        {"delete_run", [&] { return !log.deleteRun(extra); }},
        {"import",
         [&] {
             // The speed the other way is left empty, so the imported run is a one-way run in mph.
             // The import reports how many runs it added, and the step demands exactly one.
             return log.importCsv("Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note\n"
                                  "2026-06-16,Ski boat,C,5000,70,,mph,\n",
                                  '.')
                        .added == 1;
         }},
        {"delete_propeller_with_runs", [&] { return !log.deletePropellerWithRuns(ids.b); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.action());
        // Checked after each step and not once at the end, where a later change that works
        // everything out again could cover an earlier mistake.
        ExpectSumsOfTheRuns(log, ids.setup);
    }
}

// Each figure of the comparison is the unrounded mean or maximum, converted
// to the unit shown and rounded once (worked out by hand).
struct RoundOnceCase {
    const char* name;
    // The ids are filled in by the test. The runs must be two-way and without a direction or slip
    // warning, or they would be left out of the figures.
    std::vector<RunInput> runs;  // of propeller A in the example's setup (WOT 5000 to 5800)
    SpeedUnit unit;
    const char* best;
    const char* average;
    double rpm;
    // Judged on the unrounded mean RPM, so it can be false even when rpm shows a number inside the
    // range.
    std::optional<bool> inside;
};

class ComparisonRoundsOnce : public testing::TestWithParam<RoundOnceCase> {};

TEST_P(ComparisonRoundsOnce, FromTheUnroundedFigures)
{
    const RoundOnceCase& c = GetParam();
    Workspace w;
    auto log = MustOpen(w / "round.velkarolog");
    const ExampleIds ids = AddExample(*log);
    // Taken by copy, because the case is const and the ids have to be set.
    for (RunInput run : c.runs) {
        run.setupId = ids.setup;
        run.propellerId = ids.a;
        ASSERT_TRUE(log->addRun(run));
    }
    const auto table = log->compare(ids.setup, c.unit);
    ASSERT_TRUE(table);
    const PropellerComparison& row = table.value->at(0);
    // WriteTwoDecimals keeps trailing zeros, so the table says "80,00" where WriteNumber would
    // give "80". A missing speed becomes -1, which matches no row.
    EXPECT_EQ(WriteTwoDecimals(row.bestSpeed.value_or(-1), ','), c.best);
    EXPECT_EQ(WriteTwoDecimals(row.averageSpeed.value_or(-1), ','), c.average);
    EXPECT_EQ(row.averageRpm, c.rpm);
    EXPECT_EQ(row.inWotRange, c.inside);
}

// The same speed both ways makes the two-way mean exactly that speed and keeps the run counted. A
// one-way run would not reach the averages at all.
RunInput TwoWays(double rpm, double speed, SpeedUnit unit = SpeedUnit::Kmh)
{
    return {.dateTime = "2026-06-14", .engineRpm = rpm, .speedOneWay = speed, .speedOtherWay = speed, .unit = unit};
}

// Each row would come out differently if a figure were rounded on the way. Rounding 80,006, 80,006
// and 80,002 first gives 80,01, 80,01 and 80,00, whose mean 80,0067 shows as 80,01 and not 80,00.
// Likewise 9,356 mph is 15,0538 km/h; rounded to 15,05 and turned back it would show 9,35.
INSTANTIATE_TEST_SUITE_P(
    Table, ComparisonRoundsOnce,
    testing::Values(
        // 43,2 knots are 80,0064 km/h, 49,7243 mph (80,01 km/h would be 49,7265).
        RoundOnceCase{"Knots_shown_in_mph",
                      {TwoWays(5500, 43.2, SpeedUnit::Knots)},
                      SpeedUnit::Mph,
                      "49,72",
                      "49,72",
                      5500,
                      true},
        // 9,356 mph both ways shown in mph is what was typed, rounded once.
        RoundOnceCase{
            "Mph_shown_in_mph", {TwoWays(5500, 9.356, SpeedUnit::Mph)}, SpeedUnit::Mph, "9,36", "9,36", 5500, true},
        // The mean of 80,006, 80,006 and 80,002 is 80,0047.
        RoundOnceCase{"Mean_of_unrounded_speeds",
                      {TwoWays(5500, 80.006), TwoWays(5500, 80.006), TwoWays(5500, 80.002)},
                      SpeedUnit::Kmh,
                      "80,01",
                      "80,00",
                      5500,
                      true},
        // 4999,8 is below a range from 5000, whatever it shows rounded.
        RoundOnceCase{"Mean_rpm_just_below_the_range",
                      {TwoWays(4999.6, 80), TwoWays(5000, 80)},
                      SpeedUnit::Kmh,
                      "80,00",
                      "80,00",
                      5000,
                      false},
        RoundOnceCase{"Mean_rpm_on_the_range",
                      {TwoWays(5000, 80), TwoWays(5000, 80)},
                      SpeedUnit::Kmh,
                      "80,00",
                      "80,00",
                      5000,
                      true}),
    velkaro::testing_support::CaseName());

// Random runs in every unit, one way and two, changed, set aside, brought
// back and deleted, with the setups and propellers changed under them.
TEST(Comparison, RandomEditsKeepTheSums)
{
    // The season's own twelve runs are not in the list of added ids, so no step edits or deletes
    // them directly. They change only through their propeller or setup, which keeps all three
    // propellers in the comparison.
    Season season;
    TrialLog& log = *season.log;
    const ExampleIds ids = season.ids;
    // A fixed seed makes a failure repeatable with the same standard library. The engine's numbers
    // are laid down by the standard, those of the distributions are not.
    std::mt19937 random(20261218);
    const auto uniform = [&](double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(random);
    };
    // Gives 0 to n - 1, so n must be at least 1.
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const RowId propellers[] = {ids.a, ids.b, ids.c};
    std::vector<RowId> added;
    for (int step = 0; step < 300; ++step) {
        const int what = pick(10);
        // Four steps in ten add a run. An empty list forces an addition too, which is why the
        // branches below can pick from the list without checking it.
        if (what < 4 || added.empty()) {
            const double speed = std::round(uniform(20, 90) * 100) / 100;
            std::optional<double> other;
            // Two runs in three get a second direction, up to 15 % off the first. Some of them
            // pass the 10 % limit and are flagged, others count.
            if (pick(3) > 0)
                other = std::round(speed * uniform(0.85, 1.15) * 100) / 100;
            const auto id = log.addRun({.dateTime = "2026-07-01",
                                        .setupId = ids.setup,
                                        .propellerId = propellers[pick(3)],
                                        .engineRpm = std::round(uniform(4000, 6500)),
                                        .speedOneWay = speed,
                                        .speedOtherWay = other,
                                        .unit = static_cast<SpeedUnit>(pick(3)),
                                        .setAside = pick(8) == 0});
            ASSERT_TRUE(id) << id.failure->message;
            added.push_back(*id.value);
        } else if (what < 6) {
            // The new state is drawn without looking at the old one, so setting aside a run that
            // already is must succeed and leave the sums unchanged.
            const RowId id = added[static_cast<std::size_t>(pick(static_cast<int>(added.size())))];
            ASSERT_FALSE(log.setRunSetAside(id, pick(2) == 0));
        } else if (what == 6) {
            const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(added.size())));
            ASSERT_FALSE(log.deleteRun(added[at]));
            // The id leaves the list with its run, so later steps pick only runs that still exist.
            added.erase(added.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (what == 7) {
            // Cup and pitch change together, which moves the slip of that propeller's runs and can
            // turn some of them negative or back, between flagged and counted.
            Propeller propeller = *log.propeller(propellers[pick(3)]).value;
            propeller.cupped = !propeller.cupped;
            propeller.pitch = std::round(uniform(15, 25));
            ASSERT_FALSE(log.updatePropeller(propeller));
        } else if (what == 8) {
            BoatSetup setup = *log.setup(ids.setup).value;
            setup.wotFrom = std::round(uniform(4500, 5500));
            // Always 800 above the lower end, so the range cannot be reversed and the update is
            // not refused.
            setup.wotTo = *setup.wotFrom + 800;
            setup.gearRatio = std::round(uniform(150, 250)) / 100;
            ASSERT_FALSE(log.updateSetup(setup));
        } else {
            const RowId id = added[static_cast<std::size_t>(pick(static_cast<int>(added.size())))];
            // Starts from the stored input so that unit, date and the set-aside state stay. The
            // other direction stays as well, so the new speed often leaves the two far apart, and
            // the run may change propeller in the same update.
            RunInput run = log.run(id).value->input;
            run.speedOneWay = std::round(uniform(20, 90) * 100) / 100;
            run.propellerId = propellers[pick(3)];
            ASSERT_FALSE(log.updateRun(id, run));
        }
        // Checked after steps 25, 50 and so on up to 300. Comparing after each step would read all
        // runs again every time.
        if (step % 25 == 24) {
            SCOPED_TRACE(step);
            ExpectSumsOfTheRuns(log, ids.setup);
        }
    }
}

struct SortCase {
    const char* name;
    ComparisonColumn column;
    bool descending;
    // The labels from the first row to the last. Rows equal in the sorted column follow their
    // labels.
    std::vector<std::string> labels;
};

class ComparisonSort : public testing::TestWithParam<SortCase> {};

TEST_P(ComparisonSort, ByAnyColumn)
{
    // Built when the first case runs and shared by the others, which works because the cases only
    // read from it.
    static Season* season = new Season;  // built once for the table
    const auto table =
        season->log->compare(season->ids.setup, SpeedUnit::Kmh, GetParam().column, GetParam().descending);
    ASSERT_TRUE(table);
    EXPECT_EQ(Labels(*table.value), GetParam().labels);
}

// The order follows from the season's figures: average speeds are 83,25 for B, 80,5 for C and 80
// for A. With four runs each, sorting by runs is a tie, and the labels still go upwards although
// the column goes down. B is the one propeller outside the range and comes first when false sorts
// before true.
INSTANTIATE_TEST_SUITE_P(
    Table, ComparisonSort,
    testing::Values(SortCase{"Label_down", ComparisonColumn::Label, true, {"C", "B", "A"}},
                    SortCase{"Runs_tie_by_label", ComparisonColumn::Runs, true, {"A", "B", "C"}},
                    SortCase{"Best_speed_down", ComparisonColumn::BestSpeed, true, {"B", "A", "C"}},
                    SortCase{"Average_speed_down", ComparisonColumn::AverageSpeed, true, {"B", "C", "A"}},
                    SortCase{"Average_rpm_up", ComparisonColumn::AverageRpm, false, {"C", "A", "B"}},
                    SortCase{"Average_slip_up", ComparisonColumn::AverageSlip, false, {"B", "C", "A"}},
                    SortCase{"Outside_wot_first", ComparisonColumn::InWotRange, false, {"B", "A", "C"}}),
    velkaro::testing_support::CaseName());

// Points are ordered by propeller and then by RPM, not by the time of the run, so A's run at 5400
// comes first although it was added third.
TEST(Chart, OnePointPerRunByPropellerThenRpm)
{
    Season season;
    const auto points = season.log->chartPoints(season.ids.setup, SpeedUnit::Kmh);
    ASSERT_TRUE(points);
    ASSERT_EQ(points.value->size(), 12u);
    EXPECT_EQ(points.value->front().propellerId, season.ids.a);
    EXPECT_EQ(points.value->front().engineRpm, 5400);
    // 77 and 79 km/h make 78, so a point shows the two-way speed and not one of the readings.
    EXPECT_EQ(WriteNumber(points.value->front().speed, ','), "78");
    EXPECT_EQ(WriteNumber(points.value->front().slipPercent, ','), "15,6");
    // Ten points are skipped and five asked for, but just two of the twelve are left: C's runs at
    // 5300 and 5350 RPM.
    const auto page = season.log->chartPoints(season.ids.setup, SpeedUnit::Knots, 10, 5);
    ASSERT_EQ(page.value->size(), 2u);
    EXPECT_EQ(page.value->back().engineRpm, 5350);
    EXPECT_EQ(WriteNumber(page.value->back().speed, ','), "43,74");  // 81 km/h / 1,852
}

}  // namespace
}  // namespace velkaro::triallog
