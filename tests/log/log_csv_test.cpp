// Runs out to CSV and back in: both regional forms, RFC 4180 quoting, and an
// import that takes everything or, naming every bad line, nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "log_fixture.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {
namespace {

using namespace testing_support;

// The three bytes of the UTF-8 byte order mark, which the export tests expect ahead of the header.
// The import takes a text with or without them.
const std::string kBom = "\xEF\xBB\xBF";

// A log with what a CSV must carry through: notes with both separators,
// quotes and a line break, text beyond ASCII, one-way runs, every unit.
void AddAwkwardRuns(TrialLog& log, const ExampleIds& ids)
{
    // The runs stand in order of time, and the third note holds a line break, so its record covers
    // two lines of the file. The last run has a date without a time, a fractional RPM and an empty
    // note, each of which must come back just as given.
    const RunInput runs[] = {
        {"2026-06-14T10:32", ids.setup, ids.a, 5500, 78, 82, SpeedUnit::Kmh, "light load; trim 2"},
        {"2026-06-14T10:40", ids.setup, ids.b, 5900, 49.5, 51.25, SpeedUnit::Mph, "2 people, \"full\" tank"},
        {"2026-06-14T10:47:30",
         ids.setup,
         ids.c,
         5300,
         43.2,
         std::nullopt,
         SpeedUnit::Knots,
         "Böe aus Nord\r\nrun again"},
        {"2026-06-15", ids.setup, ids.a, 5450.5, 80.125, 79.875, SpeedUnit::Kmh, ""},
    };
    // A failed ASSERT in a helper leaves the helper, not the test that called it, so the test goes
    // on with fewer runs and its count of 4 fails as well.
    for (const RunInput& run : runs)
        ASSERT_TRUE(log.addRun(run));
}

struct SeparatorCase {
    // Becomes part of the test's name through CaseName, so it must be unique within the table and
    // use just characters GoogleTest allows there.
    const char* name;
    char decimal;
};

class CsvRoundTrip : public testing::TestWithParam<SeparatorCase> {};

// Two logs get the same example setup and propellers, but only the first gets runs. The second
// takes them from the exported text, and both the text and the runs are then compared.
TEST_P(CsvRoundTrip, GivesBackTheSameRuns)
{
    const char decimal = GetParam().decimal;
    // Declared ahead of the logs, so it is destroyed after them: locals go in reverse order.
    Workspace w;
    auto from = MustOpen(w / "from.velkarolog");
    AddAwkwardRuns(*from, AddExample(*from));
    const std::string text = *from->exportCsv(std::nullopt, decimal).value;

    auto to = MustOpen(w / "to.velkarolog");
    // The example must be in the target before the import, as the file names setup and propellers
    // by their labels and this call does not ask for missing ones to be created.
    const ExampleIds ids = AddExample(*to);
    const ImportOutcome imported = to->importCsv(text, decimal);
    // Compared with an empty list rather than asked for its size, so that a failure prints the
    // refused lines and their reasons.
    EXPECT_EQ(imported.rejected, std::vector<RejectedLine>{});
    EXPECT_FALSE(imported.failure);
    EXPECT_EQ(imported.added, 4);
    // Exporting the target again must give the same text to the byte, which covers the mark, the
    // quoting and the order of the runs together.
    EXPECT_EQ(to->exportCsv(std::nullopt, decimal).value, text);

    // The ids of the second log are used to read the first one too. That holds because AddExample
    // fills both empty logs in the same way, and the comparison of whole inputs below relies on it
    // as well.
    const auto fromRuns = *from->runs(ids.setup, 0, 10).value;
    const auto toRuns = *to->runs(ids.setup, 0, 10).value;
    // An ASSERT, because the loop indexes both lists by the length of one.
    ASSERT_EQ(toRuns.size(), fromRuns.size());
    for (std::size_t i = 0; i < toRuns.size(); ++i) {
        EXPECT_EQ(toRuns[i].input, fromRuns[i].input);
        // The slip is compared exactly although the file carries it with 2 decimals. It can match
        // only if the target works it out again from the readings: 15.01 read from the text would
        // not equal the full value.
        EXPECT_EQ(toRuns[i].derived.slipPercent, fromRuns[i].derived.slipPercent);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CsvRoundTrip,
                         testing::Values(SeparatorCase{"Decimal_comma", ','}, SeparatorCase{"Decimal_point", '.'}),
                         velkaro::testing_support::CaseName());

struct ExportCase {
    const char* name;
    char decimal;
    // The whole file as expected: byte order mark, header, one run and the last line end.
    std::string text;
};

class CsvExport : public testing::TestWithParam<ExportCase> {};

TEST_P(CsvExport, WritesWhatSpreadsheetsRead)
{
    Workspace w;
    auto log = MustOpen(w / "export.velkarolog");
    const ExampleIds ids = AddExample(*log);
    // The note holds a semicolon, a comma and quotes, so one run needs quoting in both regional
    // forms.
    ASSERT_TRUE(log->addRun(
        {"2026-06-14T10:32", ids.setup, ids.a, 5500, 78, 82, SpeedUnit::Kmh, "light load; trim 2, \"calm\""}));
    // The optional is compared as it is, without being dereferenced, so an export that gives no
    // value is reported as a failed expectation.
    EXPECT_EQ(log->exportCsv(ids.setup, GetParam().decimal).value, GetParam().text);
}

// The header has 40 columns, and the first eight are those the import insists on. The literal is
// broken after the degree sign because C is a hexadecimal digit: written on, it would be read as
// part of the escape \xB0.
const std::string kFullHeaderComma =
    "Date and time;Setup;Propeller;RPM;Speed one way;Speed other way;Unit;Note;Two-way speed;"
    "Theoretical speed km/h;Slip %;Two-way speed km/h;Warnings;Engine;Gear ratio;WOT from;WOT to;"
    "Propeller maker;Propeller model;Diameter;Pitch;Blades;Cupped;Status;Kind;Fuel flow;Fuel flow unit;"
    "People aboard;Weight carried kg;Fuel aboard;Fuel aboard unit;Trim;Mounting hole;Water \xC2\xB0"
    "C;"
    "Air \xC2\xB0"
    "C;Wind km/h;Wind;Sea state;Tank l;Planing speed km/h\r\n";
// The same columns in the same order as the semicolon header, so a column added to one must be
// added to the other. No column name holds a comma or a semicolon, so none is quoted in either
// form.
const std::string kFullHeaderPoint =
    "Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note,Two-way speed,"
    "Theoretical speed km/h,Slip %,Two-way speed km/h,Warnings,Engine,Gear ratio,WOT from,WOT to,"
    "Propeller maker,Propeller model,Diameter,Pitch,Blades,Cupped,Status,Kind,Fuel flow,Fuel flow unit,"
    "People aboard,Weight carried kg,Fuel aboard,Fuel aboard unit,Trim,Mounting hole,Water \xC2\xB0"
    "C,"
    "Air \xC2\xB0"
    "C,Wind km/h,Wind,Sea state,Tank l,Planing speed km/h\r\n";

// The figures can be followed by hand. The mean of 78 and 82 is 80,00; 5500 RPM over gear ratio
// 1,87 with 21 inches of pitch gives 94,13 km/h; and 1 - 80 / 94,13 is a slip of 15,01 %. The
// quotes within the note are doubled, and the fifteen columns after the kind are empty.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvExport,
    testing::Values(
        ExportCase{"Decimal_comma",
                   ',',
                   kBom + kFullHeaderComma +
                       "2026-06-14T10:32;Ski boat;A;5500;78;82;km/h;\"light load; trim 2, \"\"calm\"\"\";80,00;"
                       "94,13;15,01;80,00;;Mercury 150;1,87;5000;5800;Solas;Amita 3;14,25;21;3;no;counted;full "
                       "throttle;;;;;;;;;;;;;;;\r\n"},
        ExportCase{"Decimal_point",
                   '.',
                   kBom + kFullHeaderPoint +
                       "2026-06-14T10:32,Ski boat,A,5500,78,82,km/h,\"light load; trim 2, \"\"calm\"\"\",80.00,"
                       "94.13,15.01,80.00,,Mercury 150,1.87,5000,5800,Solas,Amita 3,14.25,21,3,no,counted,full "
                       "throttle,,,,,,,,,,,,,,,\r\n"}),
    velkaro::testing_support::CaseName());

// Each line carries what its figures and warnings come from; the derived
// numbers have 2 decimals, the two-way speed in km/h a column of its own.
struct ExportLineCase {
    const char* name;
    char decimal;
    // The two zeros in the table are placeholders, since the ids are not known until the test has
    // added the example to its log.
    RunInput run;       // setup and propeller of the example by label below
    const char* label;  // "A", "B" or "C"
    std::string line;   // as written, without the line end
};

class CsvExportLine : public testing::TestWithParam<ExportLineCase> {};

// Exports a single run and compares what follows the header, so the table can leave the 40 column
// names out.
TEST_P(CsvExportLine, CarriesSetupPropellerAndWarnings)
{
    Workspace w;
    auto log = MustOpen(w / "line.velkarolog");
    const ExampleIds ids = AddExample(*log);
    RunInput run = GetParam().run;
    run.setupId = ids.setup;
    // The label is made a std::string because comparing two const char pointers would compare
    // addresses. A label other than A or B selects propeller C.
    run.propellerId = std::string(GetParam().label) == "A"   ? ids.a
                      : std::string(GetParam().label) == "B" ? ids.b
                                                             : ids.c;
    ASSERT_TRUE(log->addRun(run));
    const std::string text = *log->exportCsv(ids.setup, GetParam().decimal).value;
    // The first line end closes the header, as no column name holds one. The run starts 2
    // characters further on.
    const std::size_t start = text.find("\r\n") + 2;
    // Takes the rest of the text, not one line of it, so a second record or a missing line end
    // would fail too.
    EXPECT_EQ(text.substr(start), GetParam().line + "\r\n");
}

// The warnings field is quoted whenever it has content: the second case holds no separator and is
// quoted all the same, while an empty one stays bare. Propeller C has the pitch of A but a cup,
// which lifts the theoretical speed from 94.13 to 98.33 and the slip from 15.01 to 18.64. The
// cruise step runs at 4000 RPM, below the WOT range from 5000, and yet gets no warning, since that
// range is held against full throttle runs.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvExportLine,
    testing::Values(
        ExportLineCase{"One_way_in_mph_outside_the_wot_range",
                       '.',
                       {"2026-06-15T09:05", 0, 0, 5900, 50, std::nullopt, SpeedUnit::Mph, ""},
                       "B",
                       "2026-06-15T09:05,Ski boat,B,5900,50,,mph,,50.00,91.36,11.94,80.45,\"Measured in one direction "
                       "only: current and wind are not cancelled out; The RPM lies outside the WOT range of the "
                       "setup\",Mercury 150,1.87,5000,5800,,,14.5,19,3,no,one way,full throttle,,,,,,,,,,,,,,,"},
        ExportLineCase{"One_warning_is_quoted_too",
                       ',',
                       {"2026-06-15", 0, 0, 5500, 80, std::nullopt, SpeedUnit::Kmh, "calm"},
                       "A",
                       "2026-06-15;Ski boat;A;5500;80;;km/h;calm;80,00;94,13;15,01;80,00;\"Measured in one direction "
                       "only: current and wind are not cancelled out\";Mercury 150;1,87;5000;5800;Solas;Amita 3;"
                       "14,25;21;3;no;one way;full throttle;;;;;;;;;;;;;;;"},
        ExportLineCase{"Cupped_propeller_without_diameter",
                       '.',
                       {"2026-06-15", 0, 0, 5500, 78, 82, SpeedUnit::Kmh, ""},
                       "C",
                       "2026-06-15,Ski boat,C,5500,78,82,km/h,,80.00,98.33,18.64,80.00,,Mercury 150,1.87,5000,5800,,,"
                       "0,21,4,yes,counted,full throttle,,,,,,,,,,,,,,,"},
        // A cruise step with its fuel flow and every condition given.
        ExportLineCase{"Cruise_step_with_conditions",
                       ',',
                       {.dateTime = "2026-06-16T08:00",
                        .engineRpm = 4000,
                        .speedOneWay = 50,
                        .speedOtherWay = 52,
                        .kind = RunKind::Cruise,
                        .fuelFlow = 4.5,
                        .fuelFlowUnit = FuelFlowUnit::UsGallonsPerHour,
                        .conditions = {.people = 3,
                                       .loadKg = 240,
                                       .fuelAboard = 80,
                                       .fuelAboardUnit = FuelAboardUnit::Percent,
                                       .trim = 2.5,
                                       .mountingHole = 3,
                                       .waterC = 18,
                                       .airC = -2.5,
                                       .windKmh = 12,
                                       .windDirection = WindDirection::Head,
                                       .seaState = "light chop"}},
                       "A",
                       "2026-06-16T08:00;Ski boat;A;4000;50;52;km/h;;51,00;68,46;25,50;51,00;;Mercury 150;1,87;5000;"
                       "5800;Solas;Amita 3;14,25;21;3;no;counted;cruise;4,5;US gal/h;3;240;80;%;2,5;3;18;-2,5;12;head;"
                       "light chop;;"}),
    velkaro::testing_support::CaseName());

// A text a spreadsheet would take as a formula is written after an
// apostrophe, and comes back from the import as it was.
struct FormulaCase {
    const char* name;
    std::string note;
    // The field as it stands in the file, with the guarding apostrophe where one is due.
    std::string written;
};

class CsvFormulaGuard : public testing::TestWithParam<FormulaCase> {};

TEST_P(CsvFormulaGuard, KeepsSpreadsheetsFromRunningTexts)
{
    Workspace w;
    auto from = MustOpen(w / "from.velkarolog");
    const ExampleIds fromIds = AddExample(*from);
    ASSERT_TRUE(
        from->addRun({"2026-06-14T10:32", fromIds.setup, fromIds.a, 5500, 78, 82, SpeedUnit::Kmh, GetParam().note}));
    const std::string text = *from->exportCsv(std::nullopt, ',').value;
    // The unit before the note and the two-way speed after it are part of the search, so the match
    // covers the whole field and nothing can stand on either side of the guard.
    EXPECT_NE(text.find(";km/h;" + GetParam().written + ";80,00;"), std::string::npos) << text;

    auto to = MustOpen(w / "to.velkarolog");
    const ExampleIds ids = AddExample(*to);
    const ImportOutcome imported = to->importCsv(text, ',');
    EXPECT_EQ(imported.rejected, std::vector<RejectedLine>{});
    // Must hold before front() is called below, which is undefined on an empty list.
    ASSERT_EQ(imported.added, 1);
    EXPECT_EQ(to->runs(ids.setup, 0, 1).value->front().input.note, GetParam().note);
}

// A note that itself begins with an apostrophe gets a second one. The import can then take one
// away without having to tell a guard from the user's own character: ''quoted' comes back as
// 'quoted'. Only the first character counts, so trim=2 is left alone.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvFormulaGuard,
    testing::Values(FormulaCase{"Equals", "=HYPERLINK(1)", "'=HYPERLINK(1)"},
                    FormulaCase{"Plus", "+31 600 000", "'+31 600 000"}, FormulaCase{"Minus", "-2 trim", "'-2 trim"},
                    FormulaCase{"At", "@sea", "'@sea"}, FormulaCase{"Tab", "\tindent", "'\tindent"},
                    FormulaCase{"Apostrophe", "'quoted'", "''quoted'"},
                    FormulaCase{"Equals_inside", "trim=2", "trim=2"}, FormulaCase{"Plain", "calm", "calm"}),
    velkaro::testing_support::CaseName());

// Texts another program wrote into the file are guarded too, the date
// among them: the log itself only stores dates it has checked.
struct StoredCase {
    const char* name;
    std::string column;  // of the run table
    // Goes between single quotes in the SQL statement, so it must not hold a single quote itself.
    std::string stored;
    std::string written;  // the line's first field
};

class CsvFormulaGuardFromTheFile : public testing::TestWithParam<StoredCase> {};

// The log is filled, its run is changed behind its back through a raw connection, and the file is
// opened again for the export. The inner scopes end each user of the file before the next one
// begins.
TEST_P(CsvFormulaGuardFromTheFile, KeepsSpreadsheetsFromRunningStoredTexts)
{
    Workspace w;
    const fs::path path = w / "stored.velkarolog";
    {
        auto log = MustOpen(path);
        const ExampleIds ids = AddExample(*log);
        ASSERT_TRUE(log->addRun({"2026-06-14T10:32", ids.setup, ids.a, 5500, 78, 82, SpeedUnit::Kmh, "calm"}));
    }
    {
        RawConnection raw(path);
        // No WHERE is needed, since the log holds one run.
        ASSERT_EQ(raw.execute("UPDATE run SET " + GetParam().column + " = '" + GetParam().stored + "'"), SQLITE_OK);
    }
    auto log = MustOpen(path, OpenMode::OpenExisting);
    const std::string text = *log->exportCsv(std::nullopt, ',').value;
    const std::size_t line = text.find("\r\n") + 2;
    // One character more than the expected field is compared, so that the separator shows the
    // field ends there.
    EXPECT_EQ(text.substr(line, GetParam().written.size() + 1), GetParam().written + ";") << text;
}

// The first case needs both steps in the right order: the apostrophe goes in front of the text,
// then the whole field is quoted and its inner quotes doubled. Quoting first would leave the
// apostrophe outside the quotes.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvFormulaGuardFromTheFile,
    testing::Values(StoredCase{"Date_as_a_formula", "date_time", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                    StoredCase{"Date_starting_with_at", "date_time", "@SUM(1)", "'@SUM(1)"},
                    StoredCase{"Date_starting_with_plus", "date_time", "+1", "'+1"}),
    velkaro::testing_support::CaseName());

// ---------------------------------------------------------------------------
// Rejection

const std::string kHeader = "Date and time;Setup;Propeller;RPM;Speed one way;Speed other way;Unit;Note\r\n";
const std::string kGood = "2026-06-14T10:32;Ski boat;A;5500;78;82;km/h;fine\r\n";

struct BadLineCase {
    const char* name;
    std::string line;
    std::string reason;
};

class CsvRejection : public testing::TestWithParam<BadLineCase> {};

// Each bad line is named with its reason, and the good line before it is
// not added either.
TEST_P(CsvRejection, NamesTheLineAndAddsNothing)
{
    Workspace w;
    auto log = MustOpen(w / "reject.velkarolog");
    const ExampleIds ids = AddExample(*log);
    // The export of a log without runs, kept to show afterwards that the refused import left the
    // text as it was.
    const std::string before = *log->exportCsv(std::nullopt, ',').value;
    const ImportOutcome outcome = log->importCsv(kHeader + kGood + GetParam().line, ',');
    EXPECT_EQ(outcome.added, 0);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(outcome.rejected, (std::vector<RejectedLine>{{3, GetParam().reason}}));
    EXPECT_EQ(log->exportCsv(std::nullopt, ',').value, before);
    EXPECT_EQ(log->runCount(ids.setup).value, 0);
}

// The decimal sign is set by the first number that has one: 5.500,5 meets the point first, so its
// comma is what is refused. Several faults in one line are joined by a semicolon into one reason.
// The length 36 keeps the text going past its zero byte, and \x65 is the letter e, which written
// plainly would join the escape before it. 1,7E308 still fits a double but passes its limit of
// about 1.8E308 once turned from mph into km/h.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvRejection,
    testing::Values(
        BadLineCase{"Unknown_setup", "2026-06-14;Canoe;A;5500;78;;km/h;\r\n", "no setup named \"Canoe\""},
        BadLineCase{"Unknown_propeller", "2026-06-14;Ski boat;Z;5500;78;;km/h;\r\n", "no propeller labelled \"Z\""},
        // The file's first decimal is a comma: a point after it may be a
        // thousands separator as well as a decimal one.
        BadLineCase{"Point_where_comma_is_expected",
                    "2026-06-14;Ski boat;A;5500;78,5;80.5;km/h;\r\n",
                    "the speed other way \"80.5\" (column 6) is ambiguous: the file's decimals are ','"},
        BadLineCase{"Thousands_separator",
                    "2026-06-14;Ski boat;A;5.500,5;78;;km/h;\r\n",
                    "the RPM \"5.500,5\" (column 4) is ambiguous: the file's decimals are '.'"},
        BadLineCase{"Letters_in_rpm", "2026-06-14;Ski boat;A;55OO;78;;km/h;\r\n", "the RPM \"55OO\" is not a number"},
        BadLineCase{"Two_faults_in_one_line",
                    "2026-06-14;Canoe;A;5500;78;fast;km/h;\r\n",
                    "no setup named \"Canoe\"; the speed other way \"fast\" is not a number"},
        BadLineCase{
            "Unknown_unit", "2026-06-14;Ski boat;A;5500;78;;kmh;\r\n", "the unit \"kmh\" is not km/h, mph or knots"},
        BadLineCase{"Bad_date",
                    "14.06.2026;Ski boat;A;5500;78;;km/h;\r\n",
                    "the date and time \"14.06.2026\" is not of the form 2026-06-14T10:32"},
        BadLineCase{"Zero_rpm", "2026-06-14;Ski boat;A;0;78;;km/h;\r\n", "the RPM must be a number above 0"},
        BadLineCase{"Too_few_fields", "2026-06-14;Ski boat;A;5500\r\n", "the line has 4 fields; 8 expected"},
        BadLineCase{
            "Quote_not_closed", "2026-06-14;Ski boat;A;5500;78;;km/h;\"open note\r\n", "a quoted field is not closed"},
        BadLineCase{"Stray_quote",
                    "2026-06-14;Ski boat;A;5500;78;;km/h;say \"hi\"\r\n",
                    "a quote in a field that is not quoted"},
        BadLineCase{"Not_utf8", "2026-06-14;Ski boat;A;5500;78;;km/h;B\xF6\x65\r\n", "the line is not UTF-8 text"},
        BadLineCase{"Nul_byte_in_a_name",
                    std::string("2026-06-14;Can\0oe;A;5500;78;;km/h;\r\n", 36),
                    "no setup named \"Can?oe\""},
        BadLineCase{"Speed_of_1e300",
                    "2026-06-14;Ski boat;A;5500;1E300;;km/h;\r\n",
                    "the speed one way is too large to be worked out"},
        BadLineCase{"Overflow",
                    "2026-06-14;Ski boat;A;5500;1,7E308;;mph;\r\n",
                    "the speed one way is too large to be worked out"}),
    velkaro::testing_support::CaseName());

// Every line is checked before the first is written: a large file with one
// bad last line writes nothing at all, not even into the write-ahead log.
TEST(CsvRejectionAll, BadLastLineOfALargeFileWritesNothing)
{
    Workspace w;
    const fs::path path = w / "large.velkarolog";
    auto log = MustOpen(path);
    const ExampleIds ids = AddExample(*log);
    std::string text = kHeader;
    // About 86 bytes a line make some 5 MB. SQLite can move pages of an unfinished transaction
    // into the write-ahead log once its cache is full, so lines written first and rolled back
    // later would leave the count at 0 but the log file larger.
    for (int i = 0; i < 60000; ++i)
        text += "2026-06-14T10:32;Ski boat;A;" + std::to_string(5000 + i % 900) + ";78;82;km/h;" +
                std::string(40, 'n') + "\r\n";
    text += "2026-06-14;Canoe;A;5500;78;;km/h;\r\n";
    std::error_code error;
    // The path is copied first because concat changes the path it is called on. The overload with
    // an error code does not throw when the file is absent; it returns the same largest value both
    // times, and the comparison still holds.
    const auto walBefore = fs::file_size(fs::path(path).concat("-wal"), error);
    const ImportOutcome outcome = log->importCsv(text, ',');
    EXPECT_EQ(outcome.rejected, (std::vector<RejectedLine>{{60002, "no setup named \"Canoe\""}}));
    EXPECT_EQ(fs::file_size(fs::path(path).concat("-wal"), error), walBefore);
    EXPECT_EQ(log->runCount(ids.setup).value, 0);
}

TEST(CsvRejectionAll, EveryBadLineIsListedWithItsNumber)
{
    Workspace w;
    auto log = MustOpen(w / "reject-all.velkarolog");
    AddExample(*log);
    // A quoted note over two lines moves the numbers of the lines after it.
    const std::string text = kHeader + kGood + "2026-06-14;Canoe;A;5500;78;;km/h;\r\n" +
                             "2026-06-14;Ski boat;A;5500;78;;km/h;\"two\r\nlines\"\r\n" + kGood + "\r\n" +
                             "2026-06-14;Ski boat;A;-1;78;;km/h;\r\n" + "2026-06-14;Ski boat;A;5500;78;;knot;";
    const ImportOutcome outcome = log->importCsv(text, ',');
    EXPECT_EQ(outcome.added, 0);
    EXPECT_EQ(outcome.rejected,
              (std::vector<RejectedLine>{{3, "no setup named \"Canoe\""},
                                         {8, "the RPM must be a number above 0"},
                                         {9, "the unit \"knot\" is not km/h, mph or knots"}}));
    // Records begin with the year, so a line end followed by 2026 would mean that a run was
    // written.
    EXPECT_EQ(log->exportCsv(std::nullopt, ',').value->find("\r\n2026"), std::string::npos);
}

struct HeaderCase {
    const char* name;
    std::string text;
    // The caller's decimal sign also decides which separator the expected message shows.
    char decimal;
};

class CsvHeaderTable : public testing::TestWithParam<HeaderCase> {};

TEST_P(CsvHeaderTable, WithoutTheHeaderNothingIsRead)
{
    Workspace w;
    auto log = MustOpen(w / "header.velkarolog");
    AddExample(*log);
    const ImportOutcome outcome = log->importCsv(GetParam().text, GetParam().decimal);
    ASSERT_EQ(outcome.rejected.size(), 1u);
    EXPECT_EQ(outcome.rejected[0].line, 1);
    // A decimal comma goes with semicolons between the fields, and a decimal point with commas.
    const std::string separator = GetParam().decimal == ',' ? ";" : ",";
    EXPECT_EQ(outcome.rejected[0].reason,
              "the first line must be the header \"Date and time" + separator + "Setup" + separator + "Propeller" +
                  separator + "RPM" + separator + "Speed one way" + separator + "Speed other way" + separator + "Unit" +
                  separator + "Note\"");
    EXPECT_EQ(outcome.added, 0);
}

// The binary text is built with its length, as it starts with a zero byte and would otherwise be
// empty and repeat the first case.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvHeaderTable,
    testing::Values(HeaderCase{"Empty_file", "", ','}, HeaderCase{"No_header", kGood, ','},
                    HeaderCase{
                        "Header_renamed", "Date;Setup;Propeller;RPM;Speed one way;Speed other way;Unit;Note\r\n", ','},
                    HeaderCase{"Binary", std::string("\0\x01\x02\xFF", 4), ','}),
    velkaro::testing_support::CaseName());

TEST(CsvImport, TakesLineFeedsWithoutByteOrderMarkAndEmptyFiles)
{
    Workspace w;
    auto log = MustOpen(w / "lf.velkarolog");
    const ExampleIds ids = AddExample(*log);
    // A header with no line after it is a valid file with nothing to add, unlike a text of no
    // characters, which is refused for want of the header.
    const ImportOutcome header = log->importCsv(kHeader, ',');
    EXPECT_EQ(header.added, 0);
    EXPECT_TRUE(header.rejected.empty());
    // The second line feed at the end makes a blank line, which must be passed over and not
    // reported as having too few fields.
    const ImportOutcome outcome =
        log->importCsv("Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note\n"
                       "2026-06-14T10:32,Ski boat,B,5900.5,82.25,,mph,\n\n",
                       '.');
    EXPECT_TRUE(outcome.rejected.empty());
    EXPECT_EQ(outcome.added, 1);
    const TrialRun run = log->runs(ids.setup, 0, 1).value->at(0);
    EXPECT_EQ(run.input.engineRpm, 5900.5);
    EXPECT_EQ(run.input.speedOneWay, 82.25);
    EXPECT_EQ(run.input.unit, SpeedUnit::Mph);
}

}  // namespace
}  // namespace velkaro::triallog
