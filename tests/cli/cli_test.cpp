// velkaro-log as a user runs it: the built program started with its
// arguments, its exit code, standard output and standard error compared
// with the exact texts ({dir} stands for the test's folder).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "case_name.h"
#include "velkaro/log/trial_log.h"

namespace {

namespace fs = std::filesystem;

// Runs the command-line program through the shell in a temporary folder of its own and checks what
// comes back. A test creates a Folder, puts its input files there, and calls run(), which captures
// the two output streams in files and returns them with the exit code as a Ran. Single commands
// are covered by a table of cases that share the synthetic track from HandTrack(). The log tests
// first build their logs through the library and then start several commands in the same folder,
// so there each command depends on what the earlier ones left behind.
struct Ran {
    int exitCode;
    std::string out;
    std::string err;
};

// Reads the file byte for byte, so line endings and a byte order mark reach the comparison
// unchanged. A file that can't be opened yields an empty string, just like an empty file.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Replace(std::string text, const std::string& dir)
{
    // The search resumes behind the inserted text, so a folder path that itself contained {dir}
    // would not be replaced again without end.
    for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size())) {
        // 5 is the length of "{dir}".
        text.replace(at, 5, dir);
    }
    return text;
}

class Folder {
public:
    Folder()
    {
        // GoogleTest has a current test only while one is running, so a Folder must be created
        // inside a test body and not as a global.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            // The name of a parameterized test contains a slash, as in ExitCodeAndOutput/version.
            // Left in, it would make a nested folder, and the destructor would remove only the
            // inner one.
            c = c == '/' ? '-' : c;
        }
        // The process id keeps two runs of these tests on one machine apart.
        m_path = fs::temp_directory_path() / ("velkaro-log-cli-" + std::to_string(::getpid()) + "-" + name);
        // Process ids get reused, so a folder left by an earlier run that was cut short could have
        // this very name. Its old files must not leak into the test.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~Folder() { fs::remove_all(m_path); }
    // The destructor deletes the folder, so a copy going out of scope would remove it while the
    // original is still in use.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& path() const { return m_path; }

    // Runs velkaro-log with `arguments` (shell words; {dir} replaced) in this folder.
    Ran run(const std::string& arguments, const std::string& input = "") const
    {
        const std::string dir = m_path.string();
        // The temporary stream closes at the end of this statement, so the input is complete on
        // disk before the shell starts. With no input the file is empty, and a command that reads
        // standard input meets its end at once instead of waiting on the terminal.
        std::ofstream(m_path / "stdin", std::ios::binary) << input;
        // The cd comes first, so relative names in the arguments and in the three redirections
        // refer to this folder, and messages show "hand.csv" without a path. The folder and the
        // tool stand in single quotes and so must not contain one. The arguments are left unquoted
        // for the shell to split, so a word with spaces needs its own quotes. Both macros must be
        // string literals, because they are joined with their neighbours at compile time.
        const std::string command = "cd '" + dir + "' && " VELKARO_LOG_EMULATOR " '" VELKARO_LOG_TOOL "' " +
                                    Replace(arguments, dir) + " <stdin >stdout 2>stderr";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code, and WEXITSTATUS means something
        // only after a normal exit. Otherwise -1 is reported, which no test expects.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(m_path / "stdout"), Slurp(m_path / "stderr")};
    }

private:
    fs::path m_path;
};

// A track whose runs are worked out by hand: 10 Hz with the speed over
// ground in km/h, three segments 20 s apart.
//   40 s due north at 40 km/h, then 40 s due south at 36 km/h: with the
//   smoothing window's 2 s and the 1 s trim at each end, the passes run
//   from 3 s after each segment's start to 3 s before its end; the pair
//   is (40 + 36) / 2 = 38.00 with (40 - 36) / 2 = 2.00 of current.
//   3 s at rest, then 2 km/h more every 0.1 s from 10:02:03.0 to 50 km/h:
//   3 km/h is passed at 10:02:03.15 (written 03.2), 30 km/h at 04.5
//   (1.35 s later), 20 km/h at 04.0 (0.85 s), 50 km/h at 05.5 (2.35 s)
//   and 20 knots (37.04 km/h) at 04.852 (1.70 s).
std::string HandTrack()
{
    std::string csv = "time,lat,lon,speed (km/h)\n";
    auto row = [&csv](int second, int tenth, double latitude, int kmh) {
        // The minute is written as one digit after "10:0", so the track must stay below 600
        // seconds. The last point is at 130.5 s, in minute 2.
        const int minute = second / 60;
        const int s = second % 60;
        csv += "2026-06-14T10:0" + std::to_string(minute) + ":" + (s < 10 ? "0" : "") + std::to_string(s) + "." +
               std::to_string(tenth) + "Z," + std::to_string(latitude) + ",10.5," + std::to_string(kmh) + "\n";
    };
    // 1 m of latitude is 1 / 111,300 degrees here; std::to_string writes 6 decimals.
    for (int k = 0; k <= 400; ++k) {
        row(k / 10, k % 10, 59.9 + k * 1.111 / 111300, 40);
    }
    for (int k = 0; k <= 400; ++k) {
        row(60 + k / 10, k % 10, 59.91 - k * 1.0 / 111300, 36);
    }
    for (int k = 0; k <= 105; ++k) {
        // At k = 31 the speed is 2 km/h and at k = 32 it is 4, so 3 km/h falls halfway, at 3.15 s.
        // The cap of 50 is reached at k = 55, or 5.5 s, and held to the end. Without the test for
        // k <= 30 the time at rest would get negative speeds.
        const int kmh = k <= 30 ? 0 : std::min(2 * (k - 30), 50);
        row(120 + k / 10, k % 10, 59.92 + k * 0.5 / 111300, kmh);
    }
    return csv;
}

struct CliCase {
    std::string name;
    std::string arguments;
    int exitCode;
    std::string out;  // empty with a non-zero exit code
    std::string err;
};

// A std::string and not a plain literal, so that + can append it to the literals in the table. It
// ends the expected message of each case with exit code 2, a wrong command line; the cases with
// exit code 1 don't have it.
const std::string kTry = "Try 'velkaro-log --help' for more information.\n";

// Holds no state: each case makes its own Folder in the test body.
class CliTest : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliTest, ExitCodeAndOutput)
{
    Folder folder;
    std::ofstream(folder.path() / "hand.csv", std::ios::binary) << HandTrack();
    // The length is given because the string would otherwise end at the first zero byte: 1 + 3 + 3
    // = 7 bytes. The literal is split after \x7f because E is a hexadecimal digit and would be
    // read as part of the escape.
    std::ofstream(folder.path() / "binary.gpx", std::ios::binary) << std::string("\x7f"
                                                                                 "ELF\0\0\0",
                                                                                 7);
    const Ran ran = folder.run(GetParam().arguments);
    EXPECT_EQ(ran.exitCode, GetParam().exitCode);
    EXPECT_EQ(ran.out, Replace(GetParam().out, folder.path().string()));
    EXPECT_EQ(ran.err, Replace(GetParam().err, folder.path().string()));
}

// The expected times and speeds follow from the track in HandTrack(), so a change there means
// working these out again. Both trimmed passes last 34 s, from 03.0 to 37.0, so --min-duration 35
// drops them and with them the pair. The target of 40 mph is about 64.4 km/h, above the track's
// top speed of 50, so the last holeshot field stays empty while the time to planing speed is still
// printed.
INSTANTIATE_TEST_SUITE_P(
    Table, CliTest,
    ::testing::Values(
        CliCase{"passes_of_a_hand_worked_track",
                "passes hand.csv",
                0,
                "kind,field1,field2,field3,field4,field5\n"
                "pass,1,2026-06-14T10:00:03.0Z,2026-06-14T10:00:37.0Z,0.0,40.00\n"
                "pass,2,2026-06-14T10:01:03.0Z,2026-06-14T10:01:37.0Z,180.0,36.00\n"
                "pair,1,2,38.00,2.00\n"
                "holeshot,2026-06-14T10:02:03.2Z,1.35,2.35\n",
                "velkaro-log: hand.csv:403: 20 s without points after 2026-06-14T10:00:40.0Z\n"
                "velkaro-log: hand.csv:804: 20 s without points after 2026-06-14T10:01:40.0Z\n"},
        CliCase{"options_change_what_is_found",
                "passes --min-duration 35 --planing-speed=20 --target-speed 20kn -- hand.csv",
                0,
                "kind,field1,field2,field3,field4,field5\n"
                "holeshot,2026-06-14T10:02:03.2Z,0.85,1.70\n",
                "velkaro-log: hand.csv:403: 20 s without points after 2026-06-14T10:00:40.0Z\n"
                "velkaro-log: hand.csv:804: 20 s without points after 2026-06-14T10:01:40.0Z\n"},
        CliCase{"version", "--version", 0, "velkaro-log 1.2\n", ""},
        CliCase{"never_reaching_the_0_to_speed",
                "passes --target-speed=40mph hand.csv",
                0,
                "kind,field1,field2,field3,field4,field5\n"
                "pass,1,2026-06-14T10:00:03.0Z,2026-06-14T10:00:37.0Z,0.0,40.00\n"
                "pass,2,2026-06-14T10:01:03.0Z,2026-06-14T10:01:37.0Z,180.0,36.00\n"
                "pair,1,2,38.00,2.00\n"
                "holeshot,2026-06-14T10:02:03.2Z,1.35,\n",
                "velkaro-log: hand.csv:403: 20 s without points after 2026-06-14T10:00:40.0Z\n"
                "velkaro-log: hand.csv:804: 20 s without points after 2026-06-14T10:01:40.0Z\n"},
        CliCase{"no_command", "", 2, "", "velkaro-log: missing command (passes, export or import)\n" + kTry},
        CliCase{"unknown_command", "plot hand.csv", 2, "", "velkaro-log: unknown command 'plot'\n" + kTry},
        CliCase{
            "unknown_option", "passes --fast hand.csv", 2, "", "velkaro-log: unrecognized option '--fast'\n" + kTry},
        CliCase{"short_option", "passes -x hand.csv", 2, "", "velkaro-log: invalid option -- 'x'\n" + kTry},
        CliCase{"option_without_value",
                "passes hand.csv --trim",
                2,
                "",
                "velkaro-log: option '--trim' requires an argument\n" + kTry},
        CliCase{"bad_speed",
                "passes --planing-speed=fast hand.csv",
                2,
                "",
                "velkaro-log: invalid value 'fast' for --planing-speed (a speed such as 30, 30mph or 25kn)\n" + kTry},
        CliCase{"bad_number",
                "passes --speed-tolerance=3,5 hand.csv",
                2,
                "",
                "velkaro-log: invalid value '3,5' for --speed-tolerance (a number such as 3 or 2.5)\n" + kTry},
        CliCase{
            "two_tracks", "passes hand.csv hand.csv", 2, "", "velkaro-log: passes: only one TRACK at a time\n" + kTry},
        CliCase{"missing_track", "passes gone.gpx", 1, "", "velkaro-log: gone.gpx: the file does not exist\n"},
        CliCase{"binary_track",
                "passes binary.gpx",
                1,
                "",
                "velkaro-log: binary.gpx: the file holds binary data; a track is GPX, NMEA 0183 or CSV text\n"},
        CliCase{"export_without_log", "export", 2, "", "velkaro-log: export: give exactly one LOG\n" + kTry},
        CliCase{"export_missing_log",
                "export none.velkarolog",
                1,
                "",
                "velkaro-log: The test log none.velkarolog does not exist\n"},
        CliCase{"export_of_what_is_not_a_log",
                "export hand.csv",
                1,
                "",
                "velkaro-log: The file hand.csv is not a Velkaro test log\n"},
        CliCase{"import_with_the_option_only",
                "import --create-missing a.velkarolog",
                2,
                "",
                "velkaro-log: import: give one LOG and one CSV\n" + kTry},
        CliCase{"import_without_csv",
                "import a.velkarolog",
                2,
                "",
                "velkaro-log: import: give one LOG and one CSV\n" + kTry}),
    velkaro::testing_support::CaseName{});

TEST(CliHelp, SaysHowToUseEachCommand)
{
    Folder folder;
    const Ran ran = folder.run("passes --help");
    EXPECT_EQ(ran.exitCode, 0);
    // Only parts of the help are compared, so other wording can change without breaking the test.
    // The import lines checked below show that --help after passes also describes the other
    // commands.
    EXPECT_TRUE(ran.out.starts_with("Usage: velkaro-log passes [OPTION]... TRACK\n"));
    EXPECT_NE(ran.out.find("--planing-speed=SPEED"), std::string::npos);
    EXPECT_NE(ran.out.find("  or:  velkaro-log import [--create-missing] LOG CSV\n"), std::string::npos);
    EXPECT_NE(ran.out.find("      --create-missing             create the setups and propellers the file\n"),
              std::string::npos);
    EXPECT_NE(ran.out.find("Exit status: 0 if done, 1 if"), std::string::npos);
}

// A log with a setup and a propeller; the import adds to it, the export
// prints it, and a bad line changes nothing.
TEST(CliLog, ImportsAllOrNothingAndExports)
{
    Folder folder;
    const fs::path log = folder.path() / "boat.velkarolog";
    {
        // The inner block destroys the opened log before the first command runs, so the program
        // meets a file that this process no longer holds open.
        auto opened = velkaro::triallog::TrialLog::Open(log, velkaro::triallog::OpenMode::CreateNew);
        ASSERT_TRUE(opened.log);
        ASSERT_TRUE(
            opened.log
                ->addSetup({.name = "Ski boat", .engine = "E150", .gearRatio = 1.87, .wotFrom = 5000, .wotTo = 5800})
                .value);
        ASSERT_TRUE(opened.log->addPropeller({.label = "A", .diameter = 14.25, .pitch = 21, .blades = 3}).value);
    }
    const std::string header = "Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note\r\n";
    std::ofstream(folder.path() / "bad.csv", std::ios::binary)
        << header << "2026-06-14T10:32,Ski boat,A,5500,78,82,km/h,\r\n2026-06-14T10:40,Canoe,A,5500,78,,km/h,\r\n";
    const Ran refused = folder.run("import boat.velkarolog bad.csv");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "velkaro-log: bad.csv:3: no setup named \"Canoe\"\n"
              "velkaro-log: nothing was added to boat.velkarolog\n");

    // The "-" stands for standard input, which run() fills from its second argument. The row is
    // the good one from bad.csv; being counted as added here confirms that the refused import
    // didn't keep it.
    const Ran imported =
        folder.run("import boat.velkarolog -", header + "2026-06-14T10:32,Ski boat,A,5500,78,82,km/h,\r\n");
    EXPECT_EQ(imported.exitCode, 0);
    EXPECT_EQ(imported.out, "1 run was added to the log.\n");
    EXPECT_EQ(imported.err, "");

    const Ran exported = folder.run("export boat.velkarolog");
    EXPECT_EQ(exported.exitCode, 0);
    // Worked by hand: (78 + 82) / 2 = 80.00 both ways. 5500 / 1.87 turns a minute times 21 inches
    // of pitch is 94.13 km/h, and 1 - 80.00 / 94.13 gives 15.01 % slip. The literals break before
    // the C of the degree sign's unit because C is a hexadecimal digit and would extend the
    // escape.
    EXPECT_EQ(exported.out,
              "\xEF\xBB\xBF"
              "Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note,Two-way speed,"
              "Theoretical speed km/h,Slip %,Two-way speed km/h,Warnings,Engine,Gear ratio,WOT from,WOT to,"
              "Propeller maker,Propeller model,Diameter,Pitch,Blades,Cupped,Status,Kind,Fuel flow,Fuel flow unit,"
              "People aboard,Weight carried kg,Fuel aboard,Fuel aboard unit,Trim,Mounting hole,Water \xC2\xB0"
              "C,"
              "Air \xC2\xB0"
              "C,Wind km/h,Wind,Sea state,Tank l,Planing speed km/h\r\n"
              "2026-06-14T10:32,Ski boat,A,5500,78,82,km/h,,80.00,94.13,15.01,80.00,,E150,1.87,5000,5800,,,14.25,"
              "21,3,no,counted,full throttle,,,,,,,,,,,,,,,\r\n");
    EXPECT_EQ(exported.err, "");
}

// An export moved to a new log: refused without --create-missing (a user on
// the command line cannot be asked), taken with it, and skipped when it
// comes again. A file with ';' and decimal commas is read as it is.
TEST(CliLog, MovesRunsToAnotherLog)
{
    Folder folder;
    for (const char* name : {"from.velkarolog", "to.velkarolog"}) {
        auto opened = velkaro::triallog::TrialLog::Open(folder.path() / name, velkaro::triallog::OpenMode::CreateNew);
        ASSERT_TRUE(opened.log);
        // Comparing the two const char* directly would compare addresses, hence the std::string.
        // Only the first log is filled; the second stays empty, so its import has a setup and
        // propellers to create.
        if (std::string(name) == "from.velkarolog") {
            const auto setup = opened.log->addSetup({.name = "Ski boat", .gearRatio = 1.87}).value;
            const auto a = opened.log->addPropeller({.label = "A", .pitch = 21}).value;
            const auto b = opened.log->addPropeller({.label = "B", .pitch = 19, .cupped = true}).value;
            ASSERT_TRUE(opened.log->addRun({"2026-06-14T10:32", *setup, *a, 5500, 78, 82}));
            // The speed the other way is left out, so the file also carries a run measured in one
            // direction only.
            ASSERT_TRUE(opened.log->addRun({"2026-06-14T10:40", *setup, *b, 5600, 80.5}));
            std::ofstream(folder.path() / "runs.csv", std::ios::binary)
                << *opened.log->exportCsv(std::nullopt, ',').value;
        }
    }
    // The three imports below work on the same log in turn. This one must leave it empty, or the
    // counts expected from the next would be wrong.
    const Ran asked = folder.run("import to.velkarolog runs.csv");
    EXPECT_EQ(asked.exitCode, 1);
    EXPECT_EQ(asked.out, "");
    EXPECT_EQ(asked.err,
              "velkaro-log: runs.csv: the file names 1 setup and 2 propellers this log does not have: setup \"Ski "
              "boat\", propellers \"A\", \"B\"; give --create-missing to create them\n"
              "velkaro-log: nothing was added to to.velkarolog\n");

    const Ran created = folder.run("import --create-missing to.velkarolog runs.csv");
    EXPECT_EQ(created.exitCode, 0);
    EXPECT_EQ(created.out, "1 setup and 2 propellers were created; 2 runs were added to the log.\n");
    EXPECT_EQ(created.err, "");

    // The option may also follow the file names. Setup and propellers exist by now, so nothing is
    // created, and both runs are recognized as already there; skipping them still counts as
    // success, with exit code 0.
    const Ran again = folder.run("import to.velkarolog runs.csv --create-missing");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, "0 runs were added to the log, 2 were already in the log and skipped.\n");
    EXPECT_EQ(again.err, "");
}

}  // namespace
