// A CSV that moves between logs: read in any regional form, the setups and
// propellers it carries created on request, its runs taken once only, and
// definitions that contradict the log refused.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "log_fixture.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {
namespace {

using namespace testing_support;

// The log's example with runs in every unit, both directions and one, and
// notes that need quoting.
void AddRuns(TrialLog& log, const ExampleIds& ids)
{
    // Between them the runs use the three propellers, so an import into an empty log has to create
    // all of them. The last has neither a time nor a note.
    const RunInput runs[] = {
        {"2026-06-14T10:32", ids.setup, ids.a, 5500, 78, 82, SpeedUnit::Kmh, "light load; trim 2"},
        {"2026-06-14T10:40", ids.setup, ids.b, 5900, 49.5, 51.25, SpeedUnit::Mph, "2 people, \"full\" tank"},
        {"2026-06-14T10:47:30", ids.setup, ids.c, 5300, 43.2, std::nullopt, SpeedUnit::Knots, "Böe"},
        {"2026-06-15", ids.setup, ids.a, 5450.5, 80.125, 79.875, SpeedUnit::Kmh, ""},
    };
    // A failed ASSERT ends this helper alone. The calling test continues and then fails on its own
    // counts.
    for (const RunInput& run : runs)
        ASSERT_TRUE(log.addRun(run));
}

using Kind = MissingRecord::Kind;

// The flag tells whether the file carries a definition from which the record could be created.
// Vectors compare in order, so the setup must be reported first and the propellers after it as A,
// B, C.
const std::vector<MissingRecord> kExampleMissing = {
    {Kind::Setup, "Ski boat", true},
    {Kind::Propeller, "A", true},
    {Kind::Propeller, "B", true},
    {Kind::Propeller, "C", true},
};

struct MoveCase {
    const char* name;
    char exported;  // the decimal separator of the log the file comes from
    // May differ from the form of the file, which the import has to tell from the text itself.
    char imported;  // of the log it goes to
};

class CsvMove : public testing::TestWithParam<MoveCase> {};

// Into an empty log: asked first, then with creation, the same runs with the
// same figures, whatever either side's regional setting.
TEST_P(CsvMove, CreatesSetupAndPropellersOnRequest)
{
    Workspace w;
    auto from = MustOpen(w / "from.velkarolog");
    const ExampleIds fromIds = AddExample(*from);
    AddRuns(*from, fromIds);
    const std::string text = *from->exportCsv(std::nullopt, GetParam().exported).value;

    auto to = MustOpen(w / "to.velkarolog");
    const ImportOutcome asked = to->importCsv(text, GetParam().imported);
    EXPECT_EQ(asked.rejected, std::vector<RejectedLine>{});
    // Missing records are no rejection: the list of refused lines is empty, yet nothing is added
    // until the caller asks for the records to be created.
    EXPECT_EQ(asked.missing, kExampleMissing);
    EXPECT_EQ(asked.added, 0);
    EXPECT_EQ(to->setups().value->size(), 0u);
    EXPECT_EQ(to->propellers().value->size(), 0u);

    const ImportOutcome created = to->importCsv(text, GetParam().imported, {}, {.createMissing = true});
    EXPECT_EQ(created.rejected, std::vector<RejectedLine>{});
    EXPECT_FALSE(created.failure);
    EXPECT_EQ(created.added, 4);
    // Nothing may be skipped here. A skipped run would mean that the first call had stored it
    // after all.
    EXPECT_EQ(created.skipped, 0);
    EXPECT_EQ(created.createdSetups, 1);
    EXPECT_EQ(created.createdPropellers, 3);

    // The notes of a setup or propeller do not travel.
    auto fromSetups = *from->setups().value;
    auto toSetups = *to->setups().value;
    ASSERT_EQ(toSetups.size(), 1u);
    // Ids belong to the log that gave them, so this one is overwritten before the setups are
    // compared as a whole.
    toSetups[0].id = fromSetups[0].id;
    EXPECT_EQ(toSetups, fromSetups);
    auto fromPropellers = *from->propellers().value;
    auto toPropellers = *to->propellers().value;
    // Checked first because the loop and the line inside it rely on the lists matching position by
    // position.
    ASSERT_EQ(toPropellers.size(), 3u);
    for (std::size_t i = 0; i < toPropellers.size(); ++i)
        toPropellers[i].id = fromPropellers[i].id;
    EXPECT_EQ(toPropellers, fromPropellers);

    // The runs of the new log are looked up by its own setup id, as nothing ties it to the id in
    // the log the file came from.
    const RowId toSetup = toSetups[0].id;
    const auto fromRuns = *from->runs(fromIds.setup, 0, 10).value;
    const auto toRuns = *to->runs(toSetup, 0, 10).value;
    ASSERT_EQ(toRuns.size(), fromRuns.size());
    for (std::size_t i = 0; i < toRuns.size(); ++i) {
        // The inputs are compared field by field and not as a whole, because they also carry the
        // setup and propeller ids, which may differ between the logs.
        EXPECT_EQ(toRuns[i].input.dateTime, fromRuns[i].input.dateTime);
        EXPECT_EQ(toRuns[i].input.engineRpm, fromRuns[i].input.engineRpm);
        EXPECT_EQ(toRuns[i].input.speedOneWay, fromRuns[i].input.speedOneWay);
        EXPECT_EQ(toRuns[i].input.speedOtherWay, fromRuns[i].input.speedOtherWay);
        EXPECT_EQ(toRuns[i].input.unit, fromRuns[i].input.unit);
        EXPECT_EQ(toRuns[i].input.note, fromRuns[i].input.note);
        // The figures must be equal to the last bit, though the file holds them with 2 decimals.
        // They match because the target works them out again from the readings, which also needs
        // gear ratio, pitch and cup to have arrived unchanged.
        EXPECT_EQ(toRuns[i].derived.twoWaySpeed, fromRuns[i].derived.twoWaySpeed);
        EXPECT_EQ(toRuns[i].derived.twoWayKmh, fromRuns[i].derived.twoWayKmh);
        EXPECT_EQ(toRuns[i].derived.theoreticalKmh, fromRuns[i].derived.theoreticalKmh);
        EXPECT_EQ(toRuns[i].derived.slipPercent, fromRuns[i].derived.slipPercent);
        EXPECT_EQ(toRuns[i].warnings, fromRuns[i].warnings);
    }
    // Exported in the form the file first had, not the form of the importing side, as otherwise
    // the two crossed cases could not match.
    EXPECT_EQ(to->exportCsv(std::nullopt, GetParam().exported).value, text);
}

// In the two crossed cases the caller's setting contradicts the file, so they fail if the import
// follows the caller and not the text.
INSTANTIATE_TEST_SUITE_P(Table, CsvMove,
                         testing::Values(MoveCase{"Comma_to_comma", ',', ','}, MoveCase{"Comma_to_point", ',', '.'},
                                         MoveCase{"Point_to_comma", '.', ','}, MoveCase{"Point_to_point", '.', '.'}),
                         velkaro::testing_support::CaseName());

struct ReimportCase {
    const char* name;
    char decimal;
    // With nothing missing, the request to create has nothing to do and must not change the
    // result.
    bool createMissing;
};

class CsvReimport : public testing::TestWithParam<ReimportCase> {};

// The log is given its own export. The four runs are recognised and skipped, not refused, and the
// export afterwards is the same text.
TEST_P(CsvReimport, AddsNothingToTheLogItCameFrom)
{
    Workspace w;
    auto log = MustOpen(w / "same.velkarolog");
    const ExampleIds ids = AddExample(*log);
    AddRuns(*log, ids);
    const std::string text = *log->exportCsv(std::nullopt, GetParam().decimal).value;
    const ImportOutcome again =
        log->importCsv(text, GetParam().decimal, {}, {.createMissing = GetParam().createMissing});
    EXPECT_EQ(again.rejected, std::vector<RejectedLine>{});
    EXPECT_EQ(again.missing, std::vector<MissingRecord>{});
    EXPECT_EQ(again.added, 0);
    // Skipped runs have a count of their own, which lets a caller tell a file already taken from
    // one that held no runs.
    EXPECT_EQ(again.skipped, 4);
    EXPECT_EQ(log->runCount(ids.setup).value, 4);
    EXPECT_EQ(log->exportCsv(std::nullopt, GetParam().decimal).value, text);
}

// The last case asks for creation although setup and propellers are there, which must not produce
// second ones of the same name.
INSTANTIATE_TEST_SUITE_P(Table, CsvReimport,
                         testing::Values(ReimportCase{"Comma", ',', false}, ReimportCase{"Point", '.', false},
                                         ReimportCase{"Asked_to_create", '.', true}),
                         velkaro::testing_support::CaseName());

// Only the runs the log lacks are added; a run differing in one reading is
// another run, and equal lines of one file are as many runs.
TEST(CsvReimportPart, AddsTheNewRunsAndSkipsTheOthers)
{
    Workspace w;
    auto log = MustOpen(w / "part.velkarolog");
    const ExampleIds ids = AddExample(*log);
    // Its note differs from the one in the file, yet the line must be skipped: the note does not
    // take part in telling runs apart.
    ASSERT_TRUE(log->addRun({"2026-06-14T10:32", ids.setup, ids.a, 5500, 78, 82, SpeedUnit::Kmh, "old note"}));
    ASSERT_TRUE(log->addRun({"2026-06-14T10:40", ids.setup, ids.b, 5900, 80, std::nullopt, SpeedUnit::Mph}));
    // The first line writes its date with a space where the log has a T and must still be found
    // equal. The two lines of 2026-06-16 are the same in every field, and both are new to the log,
    // so both are added.
    const std::string text = "Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note\r\n"
                             "2026-06-14 10:32,Ski boat,A,5500,78,82,km/h,another note\r\n"  // in the log
                             "2026-06-14T10:40,Ski boat,B,5900,80,,mph,\r\n"                 // in the log
                             "2026-06-14T10:40,Ski boat,B,5900,80,,km/h,\r\n"                // another unit
                             "2026-06-14T10:40,Ski boat,B,5900,80,81,mph,\r\n"               // both ways
                             "2026-06-14T10:40,Ski boat,B,5901,80,,mph,\r\n"                 // another RPM
                             "2026-06-14T10:40,Ski boat,A,5900,80,,mph,\r\n"                 // another propeller
                             "2026-06-16,Ski boat,A,5500,80,,km/h,\r\n"
                             "2026-06-16,Ski boat,A,5500,80,,km/h,\r\n";
    const ImportOutcome outcome = log->importCsv(text, '.');
    EXPECT_EQ(outcome.rejected, std::vector<RejectedLine>{});
    // Four lines differ from the stored run in unit, second speed, RPM or propeller, and the two
    // equal ones follow: 6 added. With the 2 already stored the log holds 8.
    EXPECT_EQ(outcome.added, 6);
    EXPECT_EQ(outcome.skipped, 2);
    EXPECT_EQ(log->runCount(ids.setup).value, 8);
}

// A file without definitions is refused as it always was, asked to create
// or not.
TEST(CsvOldFormat, MissingSetupWithoutDefinitionIsRefusedAsBefore)
{
    Workspace w;
    auto log = MustOpen(w / "old.velkarolog");
    const ExampleIds ids = AddExample(*log);
    const std::string text = "Date and time;Setup;Propeller;RPM;Speed one way;Speed other way;Unit;Note\r\n"
                             "2026-06-14T10:32;Ski boat;A;5500;78;82;km/h;fine\r\n"
                             "2026-06-14;Canoe;Z;5500;78;;km/h;\r\n";
    // Both passes use the same log. The second finds it as the first did, because a refused import
    // leaves nothing behind.
    for (const bool create : {false, true}) {
        const ImportOutcome outcome = log->importCsv(text, ',', {}, {.createMissing = create});
        EXPECT_EQ(outcome.rejected,
                  (std::vector<RejectedLine>{{3, "no setup named \"Canoe\"; no propeller labelled \"Z\""}}));
        // The records are still listed as missing, but with the flag false, since this header has
        // no columns to define them. That is what turns the question into a refusal.
        EXPECT_EQ(outcome.missing,
                  (std::vector<MissingRecord>{{Kind::Setup, "Canoe", false}, {Kind::Propeller, "Z", false}}));
        EXPECT_EQ(outcome.added, 0);
        EXPECT_EQ(outcome.createdSetups, 0);
        EXPECT_EQ(log->runCount(ids.setup).value, 0);
        EXPECT_EQ(log->setups().value->size(), 1u);
    }
}

// ---------------------------------------------------------------------------
// Definitions that contradict the log or each other

const std::string kDefinedHeader =
    "Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note,Engine,Gear ratio,WOT from,WOT to,"
    "Propeller maker,Propeller model,Diameter,Pitch,Blades,Cupped\r\n";

struct ConflictCase {
    const char* name;
    std::string lines;  // after kDefinedHeader
    std::vector<RejectedLine> rejected;
};

class CsvConflict : public testing::TestWithParam<ConflictCase> {};

// The line is refused, not the log's setup or propeller changed nor the
// file's taken: runs of one name would otherwise mix two boats or two
// propellers, and the slip of the log's runs would not be the file's.
TEST_P(CsvConflict, RefusesTheLineAndChangesNothing)
{
    Workspace w;
    auto log = MustOpen(w / "conflict.velkarolog");
    const ExampleIds ids = AddExample(*log);
    // Copies of the lists, not counts, so that a changed field in an existing record is noticed as
    // well as a new one.
    const auto setupsBefore = *log->setups().value;
    const auto propellersBefore = *log->propellers().value;
    // Creation is asked for, so a new setup or propeller named in a refused file would show up in
    // the lists compared below if it were stored before the check was done.
    const ImportOutcome outcome = log->importCsv(kDefinedHeader + GetParam().lines, '.', {}, {.createMissing = true});
    EXPECT_EQ(outcome.rejected, GetParam().rejected);
    EXPECT_EQ(outcome.added, 0);
    EXPECT_EQ(log->setups().value, setupsBefore);
    EXPECT_EQ(log->propellers().value, propellersBefore);
    EXPECT_EQ(log->runCount(ids.setup).value, 0);
}

// A setup is compared by its gear ratio, a propeller by its pitch and cup together, so the reason
// names both even if only one differs. Between two lines of a file the first definition stands and
// the later line is refused with a pointer to it. Definition fields left empty contradict nothing:
// the lines for propeller D leave out the engine data of the stored setup. New records must also
// pass the checks on their own values, such as a WOT range from 5800 down to 5000.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvConflict,
    testing::Values(
        ConflictCase{"Gear_ratio_differs_from_the_log",
                     "2026-06-14,Ski boat,A,5500,78,82,km/h,,Mercury 150,2,5000,5800,Solas,Amita 3,14.25,21,3,no\r\n",
                     {{2, "the setup \"Ski boat\" has gear ratio 2 in the file but gear ratio 1.87 in this log"}}},
        ConflictCase{
            "Pitch_differs_from_the_log",
            "2026-06-14,Ski boat,A,5500,78,82,km/h,,Mercury 150,1.87,5000,5800,Solas,Amita 3,14.25,19,3,no\r\n",
            {{2,
              "the propeller \"A\" has pitch 19, not cupped in the file but pitch 21, not cupped in this "
              "log"}}},
        ConflictCase{
            "Cup_differs_from_the_log",
            "2026-06-14,Ski boat,C,5500,78,82,km/h,,Mercury 150,1.87,5000,5800,,,0,21,4,no\r\n",
            {{2, "the propeller \"C\" has pitch 21, not cupped in the file but pitch 21, cupped in this log"}}},
        ConflictCase{"Two_lines_define_a_new_setup_differently",
                     "2026-06-14,Canoe,A,5500,78,82,km/h,,,1.5,,,,,,,,\r\n"
                     "2026-06-15,Canoe,A,5500,78,82,km/h,,,2,,,,,,,,\r\n",
                     {{3, "the setup \"Canoe\" has gear ratio 2 here but gear ratio 1.5 on line 2"}}},
        ConflictCase{"Two_lines_define_a_new_propeller_differently",
                     "2026-06-14,Ski boat,D,5500,78,82,km/h,,,,,,,,,23,,yes\r\n"
                     "2026-06-15,Ski boat,D,5500,78,82,km/h,,,,,,,,,23,,no\r\n",
                     {{3, "the propeller \"D\" has pitch 23, not cupped here but pitch 23, cupped on line 2"}}},
        ConflictCase{"New_setup_with_gear_ratio_0",
                     "2026-06-14,Canoe,A,5500,78,82,km/h,,,0,,,,,,,,\r\n",
                     {{2, "the setup \"Canoe\": the gear ratio must be a number above 0"}}},
        ConflictCase{"New_setup_with_its_wot_range_upside_down",
                     "2026-06-14,Canoe,A,5500,78,82,km/h,,,1.5,5800,5000,,,,,,\r\n",
                     {{2, "the setup \"Canoe\": the WOT range must run from the lower to the higher RPM"}}},
        ConflictCase{"Blades_not_whole",
                     "2026-06-14,Ski boat,D,5500,78,82,km/h,,,,,,,,,23,3.5,no\r\n",
                     {{2, "the number of blades \"3.5\" is not a whole number from 0 to 100"}}},
        ConflictCase{"Cupped_neither_yes_nor_no",
                     "2026-06-14,Ski boat,D,5500,78,82,km/h,,,,,,,,,23,3,ja\r\n",
                     {{2, "the field Cupped \"ja\" is not yes or no"}}}),
    velkaro::testing_support::CaseName());

// What the figures do not depend on is the log's to keep: the engine, the
// WOT range, maker, model, diameter and blades of the file are left aside.
TEST(CsvDefinitions, OtherDifferencesKeepTheLogs)
{
    Workspace w;
    auto log = MustOpen(w / "keep.velkarolog");
    const ExampleIds ids = AddExample(*log);
    const auto setupsBefore = *log->setups().value;
    const auto propellersBefore = *log->propellers().value;
    // Gear ratio 1.87, pitch 21 and no cup agree with the log, so the line is taken. The other
    // definition fields differ, and the upper WOT limit is left empty, which is no conflict
    // either.
    const ImportOutcome outcome = log->importCsv(
        kDefinedHeader + "2026-06-14,Ski boat,A,5500,78,82,km/h,,Yamaha,1.87,4000,,Other,X,15,21,4,no\r\n", '.');
    EXPECT_EQ(outcome.rejected, std::vector<RejectedLine>{});
    EXPECT_EQ(outcome.missing, std::vector<MissingRecord>{});
    EXPECT_EQ(outcome.added, 1);
    // The run is added to the log's own records, which must not pick up any value from the file.
    EXPECT_EQ(log->setups().value, setupsBefore);
    EXPECT_EQ(log->propellers().value, propellersBefore);
    EXPECT_EQ(log->runCount(ids.setup).value, 1);
}

// A setup defined on a later line counts for the lines before it; a line
// naming a setup the file defines nowhere is refused.
TEST(CsvDefinitions, DefinedAnywhereInTheFile)
{
    Workspace w;
    auto log = MustOpen(w / "later.velkarolog");
    AddExample(*log);
    // The first line names the setup with its definition fields empty, and the second supplies
    // them. The definitions of the whole file must therefore be gathered before a line is judged.
    const std::string text = kDefinedHeader + "2026-06-14,Canoe,A,5500,20,,km/h,,,,,,,,,,,\r\n" +
                             "2026-06-15,Canoe,A,5500,20,,km/h,,Tohatsu 9.8,2.08,5000,6000,,,,,,\r\n";
    const ImportOutcome asked = log->importCsv(text, '.');
    EXPECT_EQ(asked.rejected, std::vector<RejectedLine>{});
    // Only the setup is missing, because propeller A is already in the log. For the same reason no
    // propeller is created below.
    EXPECT_EQ(asked.missing, (std::vector<MissingRecord>{{Kind::Setup, "Canoe", true}}));
    EXPECT_EQ(asked.added, 0);
    const ImportOutcome created = log->importCsv(text, '.', {}, {.createMissing = true});
    EXPECT_EQ(created.added, 2);
    EXPECT_EQ(created.createdSetups, 1);
    EXPECT_EQ(created.createdPropellers, 0);
    const auto setups = *log->setups().value;
    ASSERT_EQ(setups.size(), 2u);
    // The id is taken from the record itself and so drops out of the comparison. The new setup is
    // expected first in the list although it was added after the example's.
    EXPECT_EQ(setups[0], (BoatSetup{setups[0].id, "Canoe", "Tohatsu 9.8", 2.08, 5000, 6000, ""}));
}

// ---------------------------------------------------------------------------
// The file's own form, whatever the caller's regional setting

struct FormCase {
    const char* name;
    std::string text;
    // Chosen apart from the form of the text, so that a case can set the two against each other.
    char decimal;  // the caller's
    std::int64_t added;
    // Left at 0 and not looked at in the cases that add nothing.
    double speed;  // of the first run, when one was added
    std::vector<RejectedLine> rejected;
};

class CsvFileForm : public testing::TestWithParam<FormCase> {};

TEST_P(CsvFileForm, IsToldFromTheFile)
{
    Workspace w;
    auto log = MustOpen(w / "form.velkarolog");
    const ExampleIds ids = AddExample(*log);
    const ImportOutcome outcome = log->importCsv(GetParam().text, GetParam().decimal);
    EXPECT_EQ(outcome.rejected, GetParam().rejected);
    EXPECT_EQ(outcome.added, GetParam().added);
    // With nothing added there is no run to read, and at(0) would throw.
    if (GetParam().added > 0) {
        EXPECT_EQ(log->runs(ids.setup, 0, 1).value->at(0).input.speedOneWay, GetParam().speed);
    }
}

// The two headers differ in the separator alone, and that separator is what the import goes by,
// not the caller's setting.
const std::string kSemicolonHeader = "Date and time;Setup;Propeller;RPM;Speed one way;Speed other way;Unit;Note\r\n";
const std::string kCommaHeader = "Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note\r\n";

// 0x1.3ap+6 is 78.5: 1.2265625 times 64. Separator and decimal sign are told apart from each
// other, so semicolons with points are accepted. A file separated by commas has points as decimals
// even before one appears, which is why the quoted 78,5 is refused. In the older form the long
// 94,1294117647059 does no harm, and the column after the note may be another than in a full
// export, as columns are known by their names.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvFileForm,
    testing::Values(FormCase{"Other_regional_setting",
                             kSemicolonHeader + "2026-06-14T10:32;Ski boat;A;5500;78;82;km/h;fine\r\n",
                             '.',
                             1,
                             78,
                             {}},
                    FormCase{"Semicolons_and_commas_under_point_settings",
                             kSemicolonHeader + "2026-06-14;Ski boat;A;5500;78,5;82;km/h;\r\n",
                             '.',
                             1,
                             0x1.3ap+6,
                             {}},
                    FormCase{"Semicolons_and_points_under_comma_settings",
                             kSemicolonHeader + "2026-06-14;Ski boat;A;5500;78.5;82.25;km/h;\r\n",
                             ',',
                             1,
                             0x1.3ap+6,
                             {}},
                    FormCase{"Semicolons_and_points_under_point_settings",
                             kSemicolonHeader + "2026-06-14;Ski boat;A;5500;78.5;82;km/h;\r\n",
                             '.',
                             1,
                             0x1.3ap+6,
                             {}},
                    FormCase{"Commas_under_comma_settings",
                             kCommaHeader + "2026-06-14,Ski boat,A,5500,78.5,82,km/h,\r\n",
                             ',',
                             1,
                             0x1.3ap+6,
                             {}},
                    FormCase{"Byte_order_mark_and_semicolons",
                             "\xEF\xBB\xBF" + kSemicolonHeader + "2026-06-14;Ski boat;A;5500;78,5;82;km/h;\r\n",
                             '.',
                             1,
                             0x1.3ap+6,
                             {}},
                    FormCase{"Decimal_comma_quoted_in_a_comma_file",
                             kCommaHeader + "2026-06-14,Ski boat,A,5500,\"78,5\",82,km/h,\r\n",
                             ',',
                             0,
                             0,
                             {{2, "the speed one way \"78,5\" (column 5) is ambiguous: the file's decimals are '.'"}}},
                    FormCase{"Point_on_a_later_line_of_a_comma_file",
                             kSemicolonHeader + "2026-06-14;Ski boat;A;5500;78,5;82;km/h;\r\n" +
                                 "2026-06-14;Ski boat;A;5.500;78;82;km/h;\r\n",
                             ',',
                             0,
                             0,
                             {{3, "the RPM \"5.500\" (column 4) is ambiguous: the file's decimals are ','"}}},
                    FormCase{"Older_version_with_long_theoretical_speed",
                             "Date and time;Setup;Propeller;RPM;Speed one way;Speed other way;Unit;Note;Two-way speed;"
                             "Theoretical speed km/h;Slip %\r\n"
                             "2026-06-14T10:32;Ski boat;A;5500;78;82;km/h;;80;94,1294117647059;15,01\r\n",
                             '.',
                             1,
                             78,
                             {}},
                    FormCase{
                        "Column_of_a_newer_version_passed_over",
                        "Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note,Status,Slip %\r\n"
                        "2026-06-14T10:32,Ski boat,A,5500,78,82,km/h,,set aside,15.01\r\n",
                        ',',
                        1,
                        78,
                        {}}),
    velkaro::testing_support::CaseName());

// A run set aside stays set aside in the log it moves to; each other run's
// status is worked out there again. A status the log does not write is
// refused.
TEST(CsvStatus, SetAsideTravelsWithTheRun)
{
    Workspace w;
    auto from = MustOpen(w / "from.velkarolog");
    const ExampleIds ids = AddExample(*from);
    // The unit is left out, so the default of km/h applies.
    ASSERT_TRUE(from->addRun({"2026-06-14T10:00", ids.setup, ids.a, 5500, 78, 82}));
    const RowId aside = *from->addRun({"2026-06-14T10:10", ids.setup, ids.a, 5600, 80, 84}).value;
    // The sense is the reverse of addRun: this call returns something that tests true when it
    // fails.
    ASSERT_FALSE(from->setRunSetAside(aside, true));
    const std::string text = *from->exportCsv(ids.setup, '.').value;
    EXPECT_NE(text.find(",counted,"), std::string::npos);
    EXPECT_NE(text.find(",set aside,"), std::string::npos);

    auto to = MustOpen(w / "to.velkarolog");
    const ImportOutcome imported = to->importCsv(text, '.', {}, {.createMissing = true});
    // The first reason is shown on failure, but only if there is one, since indexing an empty list
    // is undefined.
    ASSERT_EQ(imported.added, 2) << (imported.rejected.empty() ? "" : imported.rejected[0].reason);
    // The log was empty, so the setup created by the import has id 1.
    const auto runs = to->runs(1, 0, 10);
    ASSERT_EQ(runs.value->size(), 2u);
    // Runs come back in order of time, so the one from 10:00 is first and the one set aside at
    // 10:10 second.
    EXPECT_EQ(runs.value->at(0).status, RunStatus::Counted);
    EXPECT_EQ(runs.value->at(1).status, RunStatus::SetAside);

    std::string changed = text;
    // 11 is the length of the text searched for, both commas included. With them the match is a
    // whole field, and the number of fields stays the same.
    changed.replace(changed.find(",set aside,"), 11, ",ignored,");
    // A fresh log, because in the second one the counted run would already be known and skipped.
    // Here nothing being added can only come from the refusal.
    auto third = MustOpen(w / "third.velkarolog");
    const ImportOutcome refused = third->importCsv(changed, '.', {}, {.createMissing = true});
    EXPECT_EQ(refused.added, 0);
    // The counted run in the same file is in order and so not listed, but it is not added either.
    ASSERT_EQ(refused.rejected.size(), 1u);
    EXPECT_EQ(refused.rejected[0].reason,
              "the status \"ignored\" is not counted, one way, with a warning or set aside");
}

// A cruise step, its fuel flow and the load and conditions come back from
// the file as they were; words the file does not know refuse the line.
TEST(CsvMeasures, TravelWithTheRun)
{
    Workspace w;
    auto from = MustOpen(w / "from.velkarolog");
    const ExampleIds ids = AddExample(*from);
    // The setup is read, changed and written back whole, so the fields not touched here keep their
    // values.
    BoatSetup setup = *from->setup(ids.setup).value;
    setup.tankLitres = 180;
    setup.planingKmh = 28;
    ASSERT_FALSE(from->updateSetup(setup));
    // A mounting hole of 0 and a wind of 0 are readings and must come back as 0, not as empty,
    // while the air temperature is left out and must stay absent. The note and the sea state begin
    // with characters that get the formula guard, which the import must take off again.
    const RunInput step{.dateTime = "2026-06-14T10:00",
                        .setupId = ids.setup,
                        .propellerId = ids.a,
                        .engineRpm = 3500,
                        .speedOneWay = 41,
                        .speedOtherWay = 43,
                        .note = "=SUM(A1)",
                        .kind = RunKind::Cruise,
                        .fuelFlow = 14.5,
                        .conditions = {.people = 2,
                                       .loadKg = 150.5,
                                       .fuelAboard = 120,
                                       .trim = -1,
                                       .mountingHole = 0,
                                       .waterC = 21,
                                       .windKmh = 0,
                                       .windDirection = WindDirection::Cross,
                                       .seaState = "-calm"}};
    ASSERT_TRUE(from->addRun(step));
    for (const char decimal : {'.', ','}) {
        SCOPED_TRACE(decimal);
        const std::string text = *from->exportCsv(ids.setup, decimal).value;
        // The decimal sign is part of the file name, so each pass has a log of its own. In a
        // shared one the second import would skip the run as known.
        auto to = MustOpen(w / (std::string("to") + decimal + ".velkarolog"));
        const ImportOutcome imported = to->importCsv(text, decimal, {}, {.createMissing = true});
        ASSERT_EQ(imported.added, 1) << (imported.rejected.empty() ? "" : imported.rejected[0].reason);
        const TrialRun run = to->runs(1, 0, 1).value->front();
        // The ids are taken over from the imported run because they depend on the log. Everything
        // else must be as it was entered.
        RunInput expected = step;
        expected.setupId = run.input.setupId;
        expected.propellerId = run.input.propellerId;
        EXPECT_EQ(run.input, expected);
        // Tank and planing speed belong to the setup, not the run. They arrive because the import
        // created the setup from the columns of the same line.
        EXPECT_EQ(to->setup(1).value->tankLitres, 180);
        EXPECT_EQ(to->setup(1).value->planingKmh, 28);
    }

    struct Wrong {
        // Must be found in the export with a decimal point. The commas around it keep the match to
        // whole fields, and the people aboard are matched together with the load because a lone 2
        // would be less certain to hit the right column.
        const char* from;
        const char* to;
        const char* reason;
    };
    // The last case changes only the unit. 120 is a valid amount in litres but not as a
    // percentage, so the check has to look at the two columns together.
    for (const Wrong& wrong :
         {Wrong{",cruise,", ",idle,", "the kind \"idle\" is not full throttle or cruise"},
          Wrong{",cross,", ",sideways,", "the wind direction \"sideways\" is not head, tail or cross"},
          Wrong{",2,150.5,", ",2.5,150.5,", "the number of people aboard \"2.5\" is not a whole number from 0 to 1000"},
          Wrong{",120,l,", ",120,%,", "the fuel aboard cannot be above 100 %"}}) {
        SCOPED_TRACE(wrong.to);
        std::string text = *from->exportCsv(ids.setup, '.').value;
        // Checked first, as replace would throw on a position of npos, and the failure would not
        // say which text was not found.
        ASSERT_NE(text.find(wrong.from), std::string::npos);
        text.replace(text.find(wrong.from), std::string(wrong.from).size(), wrong.to);
        // The passes share one path. That works because a refused import creates no setup,
        // propeller or run, so a later pass finds nothing from an earlier one.
        auto to = MustOpen(w / "wrong.velkarolog");
        const ImportOutcome refused = to->importCsv(text, '.', {}, {.createMissing = true});
        EXPECT_EQ(refused.added, 0);
        ASSERT_EQ(refused.rejected.size(), 1u);
        EXPECT_EQ(refused.rejected[0].reason, wrong.reason);
    }
}

}  // namespace
}  // namespace velkaro::triallog
