#pragma once

// The propeller test log: boat setups, propellers and the runs made with
// them, kept in one SQLite file.
//
// Every call that changes the log is one transaction: it is all written, or
// (on any failure, or when the program is killed) none of it. Nothing throws
// across this interface; a call returns what it found or a `LogFailure`
// whose message is the program's own sentence, without a final full stop (the
// error report adds it), as the alignment files do.
//
//   auto opened = TrialLog::Open("/home/anna/.local/share/Velkaro/test-log.velkarolog",
//                               OpenMode::OpenOrCreate);
//   if (!opened.log) { report(opened.failure->message); return; }
//   if (opened.notice) show(*opened.notice);   // e.g. opened read-only
//   TrialLog& log = *opened.log;
//   auto setup = log.addSetup({.name = "Ski boat", .engine = "Mercury 150", .gearRatio = 1.87,
//                              .wotFrom = 5000, .wotTo = 5800});
//   auto prop = log.addPropeller({.label = "A", .diameter = 14.25, .pitch = 21, .blades = 3});
//   auto run = log.addRun({.dateTime = "2026-06-14T10:32", .setupId = *setup.value,
//                          .propellerId = *prop.value, .engineRpm = 5500,
//                          .speedOneWay = 78, .speedOtherWay = 82});
//   // run.value: the new run's id. log.run(id).value->derived.slipPercent == 15.01
//
// Derived values. The two-way speed, the theoretical speed and the slip of a
// run are worked out by the core (EvaluateTrialRun, in the calculator's
// extended arithmetic) when the run is added or changed, and stored in the
// run's row, so that the comparison can be summed up by SQL. Changing a
// setup's gear ratio or a propeller's pitch or cup works them out again for
// all its runs, in the same transaction. The warnings are not stored: the
// WOT range may change, so they are checked whenever a run is read.
//
// Deleting a setup or a propeller that still has runs is refused with a
// message; deleteSetupWithRuns / deletePropellerWithRuns delete it together
// with its runs, for a window that has asked the user first.
//
// Numbers are doubles here; the window reads and writes them with
// ReadNumber / WriteNumber and its decimal separator.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velkaro/core/cruise_economy.h"
#include "velkaro/core/planner.h"  // SpeedUnit
#include "velkaro/core/propeller_ranking.h"
#include "velkaro/core/propeller_verdict.h"
#include "velkaro/core/trial_run.h"

namespace velkaro::triallog {

using RowId = std::int64_t;

// Why a call failed, in the program's words. The kind lets a window decide
// what to offer (e.g. to retry when busy); the message is what it shows.
//   NotALog:        "The file /home/anna/notes.txt is not a Velkaro test log"
//   Damaged:        "The test log /home/anna/boat.velkarolog is damaged or incomplete"
//   ReadOnlyFolder: "Cannot write the test log /media/usb/boat.velkarolog. The folder is write-protected"
//   DiskFull:       "Cannot write the test log /home/anna/boat.velkarolog. The disk is full"
//   Busy:           "The test log /home/anna/boat.velkarolog is busy in another program. Try again in a moment"
//   Exists:         "The file /home/anna/boat.velkarolog already exists. Choose a new name for the new log"
//   NotFound:       "The test log /home/anna/boat.velkarolog does not exist"
//   ReadOnly:       "The test log /home/anna/boat.velkarolog is open read-only"
//   Invalid:        a value the log refuses, e.g. "The gear ratio must be above 0",
//                   "A setup named \"Ski boat\" already exists", "The setup \"Ski boat\" still has 12 runs"
//   Io:             any other failure of the file: "Cannot read or write the test log ... (disk I/O error)"
struct LogFailure {
    enum class Kind { NotALog, Damaged, ReadOnlyFolder, DiskFull, Busy, Exists, NotFound, ReadOnly, Invalid, Io };
    Kind kind = Kind::Io;
    std::string message{};

    friend bool operator==(const LogFailure&, const LogFailure&) = default;
};

// A value or the failure; exactly one of the two is set.
template <class T>
struct Outcome {
    std::optional<T> value{};
    std::optional<LogFailure> failure{};

    explicit operator bool() const { return value.has_value(); }
};

// nullopt: done.
using Status = std::optional<LogFailure>;

struct BoatSetup {
    RowId id = 0;                     // set by the log; ignored by addSetup
    std::string name{};               // unique, not empty
    std::string engine{};             // free text, e.g. picked from the engine list
    double gearRatio = 0;             // > 0
    std::optional<double> wotFrom{};  // RPM; when both are given, from <= to
    std::optional<double> wotTo{};
    std::string notes{};
    std::optional<double> tankLitres{};  // > 0: the range on a full tank is shown
    // > 0; a hole shot read from a GPS track is timed to it (none: 30 km/h).
    std::optional<double> planingKmh{};

    friend bool operator==(const BoatSetup&, const BoatSetup&) = default;
};

struct Propeller {
    RowId id = 0;
    std::string label{};  // unique, not empty
    std::string maker{};
    std::string model{};
    double diameter = 0;  // inches, >= 0 (0: not given)
    double pitch = 0;     // inches, > 0
    int blades = 0;       // >= 0 (0: not given)
    bool cupped = false;
    std::string notes{};

    friend bool operator==(const Propeller&, const Propeller&) = default;
};

// A pass of a GPS track a run was imported from: the file's name, the
// pass's number in it and its times (UTC milliseconds). Way 1 is the run's
// one way, way 2 its other way.
struct TrackPass {
    int way = 1;
    std::string trackName{};
    std::int64_t passNumber = 0;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;

    friend bool operator==(const TrackPass&, const TrackPass&) = default;
};

// What a run measures: a full-throttle run (the comparison's) or a step at
// part throttle (the Cruise page's).
enum class RunKind { FullThrottle, Cruise };

enum class FuelAboardUnit { Litres, Percent };

// The wind against the run's one way.
enum class WindDirection { NotGiven, Head, Tail, Cross };

// The load and the conditions of a run or hole shot; each is optional.
struct Conditions {
    std::optional<int> people{};     // >= 0
    std::optional<double> loadKg{};  // the weight carried, >= 0
    std::optional<double> fuelAboard{};
    FuelAboardUnit fuelAboardUnit = FuelAboardUnit::Litres;  // a percentage is at most 100
    std::optional<double> trim{};                            // the trim gauge's reading
    std::optional<int> mountingHole{};                       // the engine's mounting height, >= 0
    std::optional<double> waterC{};
    std::optional<double> airC{};
    std::optional<double> windKmh{};  // >= 0
    WindDirection windDirection = WindDirection::NotGiven;
    std::string seaState{};  // "calm", "light chop"...

    friend bool operator==(const Conditions&, const Conditions&) = default;
};

// What the user enters for a run.
struct RunInput {
    // ISO 8601, local time as the user typed it: "2026-06-14", "2026-06-14T10:32"
    // or "2026-06-14T10:32:05" (a space instead of the T is taken too and
    // stored with the T). Runs sort by this text.
    std::string dateTime{};
    RowId setupId = 0;
    RowId propellerId = 0;
    double engineRpm = 0;                   // > 0
    double speedOneWay = 0;                 // > 0, in `unit`
    std::optional<double> speedOtherWay{};  // > 0 when given
    SpeedUnit unit = SpeedUnit::Kmh;
    std::string note{};  // load, trim, conditions
    // Kept and shown, but left out of every figure, until brought back.
    bool setAside = false;
    // Where a run imported from a GPS track came from; kept by addRun and
    // addRuns, which refuse a pass the log already holds for the setup (one
    // overlapping it by more than half the shorter of the two), so that the
    // same pass is never imported twice. Not read back by run().
    std::vector<TrackPass> trackPasses{};
    RunKind kind = RunKind::FullThrottle;
    std::optional<double> fuelFlow{};  // > 0 when given
    FuelFlowUnit fuelFlowUnit = FuelFlowUnit::LitresPerHour;
    Conditions conditions{};

    friend bool operator==(const RunInput&, const RunInput&) = default;
};

// Worked out by the core when the run was stored (see the top of this file).
struct RunDerived {
    double twoWaySpeed = 0;     // in the run's unit, 2 decimals
    double twoWayKmh = 0;       // 2 decimals
    double theoreticalKmh = 0;  // unrounded, includes the cup bonus
    double slipPercent = 0;     // 2 decimals
    // Unrounded, for means and conversions that round once.
    double twoWayKmhExact = 0;
    double slipExact = 0;
    double slipWithoutCupExact = 0;  // against the theoretical speed without the cup bonus
};

// What a run counts for in the figures. Counted: both directions, no
// negative slip, directions not more than 10 % apart, not set aside. An RPM
// outside the WOT range does not keep a run out: where the propeller turns
// is what the comparison shows.
enum class RunStatus { Counted, OneWay, Flagged, SetAside };

// The warnings, as words; empty when the run looks right.
//   "Negative slip: check the tachometer, the pitch and the gear ratio"
//   "The two directions are more than 10 % apart: current or wind. Run again"
//   "The RPM lies outside the WOT range of the setup"
//   "Measured in one direction only: current and wind are not cancelled out"
struct TrialRun {
    RowId id = 0;
    RunInput input;
    RunDerived derived;
    std::vector<std::string> warnings{};
    RunStatus status = RunStatus::Counted;
};

enum class RunOrder { DateTime, Propeller, EngineRpm, TwoWaySpeed, Slip };

enum class ComparisonColumn { Label, Runs, BestSpeed, AverageSpeed, AverageRpm, AverageSlip, InWotRange };

// One propeller's runs within one setup, summed up by SQL over the stored
// derived values. The figures rest on the counted runs alone (see
// RunStatus); a propeller without any has none. Each figure is the mean or
// maximum of the unrounded values, converted, then rounded once.
struct PropellerComparison {
    RowId propellerId = 0;
    std::string label{};
    bool cupped = false;
    std::int64_t runs = 0;  // every run, whatever its status
    RunCounts counts{};
    std::optional<double> bestSpeed{};     // the highest two-way speed, in the unit asked for, 2 decimals
    std::optional<double> averageSpeed{};  // the mean two-way speed, in the unit asked for, 2 decimals
    std::optional<double> averageRpm{};    // whole RPM
    std::optional<double> averageSlip{};   // percent, 2 decimals
    // Cupped propellers only: the mean slip against the theoretical speed
    // without the cup bonus, like for like with an uncupped propeller's.
    std::optional<double> averageSlipWithoutCup{};
    // The unrounded means, for the verdict.
    double meanKmh = 0;
    double meanRpm = 0;
    // The unrounded mean RPM against the setup's WOT range: true inside
    // (bounds included), false outside, nullopt when the setup has no range
    // or the propeller no figures.
    std::optional<bool> inWotRange{};
    std::optional<RangePosition> position{};  // where in the range, when it has both ends
    std::int64_t runsOutsideWot = 0;          // runs not set aside whose own RPM is outside the range
    std::int64_t cruiseSteps = 0;             // of `runs`, cruise steps: not in these figures
};

// The counts of a setup's runs and the verdict on its propellers:
// "Fastest clean two-way: 21 in cupped, 82,70 km/h at 5608 RPM, …".
struct ComparisonSummary {
    RunCounts counts{};
    std::string countsSentence{};
    std::string verdict{};
    bool mixesCup = false;  // cupped and uncupped propellers: slips are not like for like
};
ComparisonSummary SummaryOf(const std::vector<PropellerComparison>& rows, const BoatSetup& setup, SpeedUnit unit,
                            char separator);

// "The counted runs were made with different loads (people aboard or weight
// carried, or not given for all): narrow them to like for like"
extern const char* const kMixedLoadsNotice;

// A run's two-way speed as the log shows it in `unit`: as worked out from
// the speeds typed where `unit` is the run's own, otherwise converted from
// the unrounded km/h and rounded once. The runs table, the chart and the
// report all show this; nothing where the conversion cannot carry it.
std::optional<double> TwoWaySpeedIn(SpeedUnit runUnit, const RunDerived& derived, SpeedUnit unit);

// A hole shot: the time from standstill to planing and to a chosen speed
// ("0 to 50 km/h"), one of them at least, on its own or attached to a run
// (then it goes with the run).
struct HoleShot {
    RowId id = 0;  // set by the log
    // As RunInput::dateTime; an attached hole shot takes its run's.
    std::string dateTime{};
    RowId setupId = 0;  // an attached hole shot's are its run's
    RowId propellerId = 0;
    std::optional<RowId> runId{};
    std::optional<double> secondsToPlane{};  // > 0
    std::optional<double> secondsToSpeed{};  // > 0
    double toSpeed = 50;                     // > 0, in `unit`: 50 km/h, 30 mph or 25 knots
    SpeedUnit unit = SpeedUnit::Kmh;
    std::string bowRise{};  // words: "high, view lost for a second"
    bool ventilated = false;
    bool setAside = false;
    std::string note{};
    Conditions conditions{};
    // A hole shot read from a GPS track: the file's name and the time it
    // starts (UTC milliseconds), so that it is not imported twice.
    std::optional<std::string> trackName{};
    std::optional<std::int64_t> startMs{};

    friend bool operator==(const HoleShot&, const HoleShot&) = default;
};

// The speed a hole shot is timed to when the boater has not chosen one.
double DefaultHoleShotSpeed(SpeedUnit unit);

// Narrows the figures to runs made alike. A run (or hole shot) without the
// value a set filter asks about is left out: it cannot be shown alike.
struct LikeForLike {
    std::optional<int> people{};     // exactly this many aboard
    std::optional<double> loadKg{};  // within loadToleranceKg of this weight
    double loadToleranceKg = 50;
    std::optional<int> mountingHole{};
    std::optional<double> windBelowKmh{};  // wind below this speed

    bool any() const { return people || loadKg || mountingHole || windBelowKmh; }
    friend bool operator==(const LikeForLike&, const LikeForLike&) = default;
};

// One step of a propeller's cruise curve: the clean cruise steps within a
// hundred RPM of one another, as their means. Speed in the unit asked for,
// rounded once to 2 decimals; the economy unrounded, in the unit asked for
// (nothing where none of the steps has a fuel flow).
struct CruisePoint {
    double engineRpm = 0;  // the steps' mean, unrounded
    double speed = 0;
    double twoWayKmh = 0;  // unrounded
    std::int64_t steps = 0;
    std::optional<double> litresPerHour{};  // the mean of the steps with a flow
    std::optional<double> economy{};
};

struct PropellerCruise {
    RowId propellerId = 0;
    std::string label{};
    bool cupped = false;
    std::int64_t steps = 0;             // clean cruise steps
    std::vector<CruisePoint> points{};  // by RPM
    // The point that goes furthest on a litre (on equal economy the lower
    // RPM), and the range a full tank gives there (km, statute or nautical
    // miles as the speeds are shown) when the setup has a tank size.
    std::optional<CruisePoint> best{};
    std::optional<double> rangeOnTank{};
};

// One propeller's hole-shot figures over its hole shots not set aside.
// `toSpeed` only over those timed to the speed asked for.
struct PropellerHoleShots {
    RowId propellerId = 0;
    std::string label{};
    std::int64_t holeShots = 0;
    std::optional<TimeFigures> toPlane{};
    std::optional<TimeFigures> toSpeed{};
    std::int64_t ventilated = 0;  // of them, how many ventilated on launch
};

// One point of the chart per full-throttle run (cruise steps have their
// own curves); speed in the unit asked for.
struct ChartPoint {
    RowId runId = 0;
    RowId propellerId = 0;
    double engineRpm = 0;
    double speed = 0;  // two-way, 2 decimals
    double slipPercent = 0;
    RunStatus status = RunStatus::Counted;
};

enum class OpenMode {
    OpenOrCreate,  // the default log: created with its folders when missing
    CreateNew,     // "New log…": refused when a non-empty file is already there
    OpenExisting,  // "Open log…": refused when there is no file
};

struct OpenOptions {
    // How long a write waits for another program to finish its own before
    // it answers Busy.
    int busyTimeoutMs = 3000;
};

class TrialLog;

struct OpenOutcome {
    std::unique_ptr<TrialLog> log{};  // null on failure
    std::optional<LogFailure> failure{};
    // Set when the log opened, but the user should know something; each of
    // these opens it read-only:
    // "The test log /home/anna/boat.velkarolog was written by a newer version
    //  of Velkaro. It is opened read-only"
    // "The test log /home/anna/boat.velkarolog is damaged or incomplete. It is
    //  opened read-only"                                  (quick_check at open)
    // "The test log /home/anna/boat.velkarolog has more than one name (a hard
    //  link), and writing through two names would damage it. It is opened
    //  read-only"
    // "The test log /media/cd/boat.velkarolog is write-protected. It is opened
    //  read-only"     (a read-only mount or folder, another user's WAL files)
    std::optional<std::string> notice{};
};

// A line of a CSV file that was not taken, numbered from 1 (the header).
struct RejectedLine {
    std::int64_t line = 0;
    std::string reason{};  // e.g. "no setup named \"Ski boat\"", "the RPM \"55OO\" is not a number"

    friend bool operator==(const RejectedLine&, const RejectedLine&) = default;
};

// A setup or propeller a CSV names that the log does not have.
struct MissingRecord {
    enum class Kind { Setup, Propeller };
    Kind kind = Kind::Setup;
    std::string name{};    // the setup's name, the propeller's label
    bool defined = false;  // the file carries what creating it needs

    friend bool operator==(const MissingRecord&, const MissingRecord&) = default;
};

struct ImportOutcome {
    std::int64_t added = 0;                // runs added; 0 unless everything was taken
    std::vector<RejectedLine> rejected{};  // every bad line; when not empty nothing changed
    std::optional<LogFailure> failure{};   // the log could not be written; nothing changed
    bool cancelled = false;                // the progress said stop; nothing changed
    // Runs left out because the log already has them: same setup,
    // propeller, date and time, RPM, both speeds and unit.
    std::int64_t skipped = 0;
    // Every setup and propeller the file names and the log lacks, in the
    // order of the file. Those the file defines are created only when the
    // import is asked to (ImportChoices::createMissing); otherwise nothing
    // changed and a window may ask and import again.
    std::vector<MissingRecord> missing{};
    std::int64_t createdSetups = 0;
    std::int64_t createdPropellers = 0;
};

struct ImportChoices {
    // Create the setups and propellers the file defines and the log lacks,
    // in the import's transaction.
    bool createMissing = false;
};

// How far an import has got: `done` of `total` steps (every line is first
// checked, then added, so a file of 1,000 runs has 2,000). Told from the
// thread that imports, every few thousand steps and at the end. Return false
// to cancel: the import then adds nothing.
using ImportProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// The CSV form of runs: UTF-8 with a byte order mark, a header row, CRLF line
// ends, RFC 4180 quoting. Export writes with the caller's decimal separator;
// the field separator is ';' where the decimal separator is ',' and ','
// otherwise.
//
// Columns, in this order (older versions wrote the first 11; a reader that
// knows only those finds them where they were):
//   Date and time, Setup, Propeller, RPM, Speed one way, Speed other way,
//   Unit, Note, Two-way speed, Theoretical speed km/h, Slip %,
//   Two-way speed km/h, Warnings,
//   Engine, Gear ratio, WOT from, WOT to,                       (the setup's)
//   Propeller maker, Propeller model, Diameter, Pitch, Blades, Cupped,
//   Status
// "Two-way speed" is in the line's unit. Derived numbers (the speeds, the
// theoretical speed and the slip) have 2 decimals; the others are written as
// stored. Warnings are the run's texts joined with "; " in one quoted
// field. Cupped is "yes" or "no"; an empty WOT field means none. Status is
// the run's (RunStatus): "counted", "one way", "with a warning" or "set
// aside"; an import keeps "set aside" and works the others out again.
// e.g. with ',' as decimal separator:
//   2026-06-14T10:32;Ski boat;A;5500;78;82;km/h;"light load; trim 2";80,00;94,13;15,01;80,00;;
//   Mercury 150;1,87;5000;5800;Solas;Amita 3;14,25;21;3;no;counted
//
// Import takes the field separator from the header line (',' or ';'),
// whatever the caller's. A ',' file has '.' decimals; a ';' file has ',' or
// '.', told from its first number that holds either. A number with the other
// mark, or with both, is refused as ambiguous (no thousands separators are
// ever written): "the RPM \"5.500\" (column 4) is ambiguous: this file's
// decimals are ','". The header must start with the first 8 columns;
// the columns after them are found by name, any order, and a column this
// version does not know is passed over. The derived columns are worked out
// again, not read.
// A setup name, propeller label or note that starts with = + - @ a tab, a
// carriage return or an apostrophe is written after an apostrophe, so that a
// spreadsheet shows it as text instead of running it as a formula; the
// import takes that apostrophe off again.
// The setup and the propeller are named by name and label. One the log lacks
// is created from the file's columns when the import is asked to (a setup
// needs its gear ratio, a propeller its pitch); a line naming one that the
// file does not define is refused: "no setup named \"Canoe\"". A definition
// that differs from the log's own setup or propeller of that name in what
// the figures are worked out from (gear ratio; pitch, cup) refuses the line:
// the log's runs of that name would otherwise mix two boats or two
// propellers. Other differences (engine, WOT range, maker...) keep the log's.
// Unit is "km/h", "mph" or "knots"; an empty "Speed other way" means one way
// only.
char CsvFieldSeparator(char decimalSeparator);

// What Open refuses it leaves byte for byte: the file's header decides
// before SQLite opens it (another program's file is never opened, so its
// journal is not rolled back nor its write-ahead log merged), a connection is
// never let checkpoint a file it refused, and the files SQLite made beside a
// refused file are removed again. A file with the log's header but another
// schema than the one shipped for its version is refused as damaged. Once
// SQLite reports a damaged page, the log writes nothing more (readOnly()).
class TrialLog {
public:
    static OpenOutcome Open(const std::filesystem::path& path, OpenMode mode, const OpenOptions& options = {});

    // A second connection to this log, for another thread (a TrialLog serves
    // one thread at a time), e.g. a long import beside the window. The file
    // was checked when this one opened and is not read again: closing a
    // descriptor of a file SQLite has open in this process would drop
    // SQLite's locks on it.
    OpenOutcome anotherConnection() const;

    ~TrialLog();
    TrialLog(const TrialLog&) = delete;
    TrialLog& operator=(const TrialLog&) = delete;

    const std::filesystem::path& path() const;
    // Opened read-only (see OpenOutcome::notice), or found damaged since:
    // every change answers ReadOnly (Damaged once found damaged).
    bool readOnly() const;
    // The schema version this program writes.
    static int SchemaVersion();

    // Sorted by name / label.
    Outcome<std::vector<BoatSetup>> setups() const;
    Outcome<BoatSetup> setup(RowId id) const;
    Outcome<RowId> addSetup(const BoatSetup& setup);
    Status updateSetup(const BoatSetup& setup);  // by setup.id
    Status deleteSetup(RowId id);                // refused while it has runs
    Status deleteSetupWithRuns(RowId id);

    Outcome<std::vector<Propeller>> propellers() const;
    Outcome<Propeller> propeller(RowId id) const;
    Outcome<RowId> addPropeller(const Propeller& propeller);
    Status updatePropeller(const Propeller& propeller);
    Status deletePropeller(RowId id);  // refused while it has runs
    Status deletePropellerWithRuns(RowId id);

    // A run is refused (Invalid) when a number is out of range, the date is
    // not ISO 8601, the setup or propeller does not exist, or the core cannot
    // work it out.
    Outcome<RowId> addRun(const RunInput& run);
    // Several runs in one transaction: all or none. Returns their ids in order.
    Outcome<std::vector<RowId>> addRuns(const std::vector<RunInput>& runs);
    Status updateRun(RowId id, const RunInput& run);
    // Sets a run aside, or brings it back, leaving everything else of it.
    Status setRunSetAside(RowId id, bool setAside);
    Status deleteRun(RowId id);
    Outcome<TrialRun> run(RowId id) const;

    // The runs of one setup, a page at a time: `limit` rows from `offset`, in
    // `order` (ties by date and time, then id, in the same direction), so a
    // table fetches the rows it scrolls to. A range-for over a call's result
    // must keep the Outcome alive first:
    //   const auto page = log.runs(setupId, 0, 50);
    //   for (const TrialRun& run : *page.value) ...   // not *log.runs(...).value
    Outcome<std::int64_t> runCount(RowId setupId) const;
    Outcome<std::vector<TrialRun>> runs(RowId setupId, std::int64_t offset, std::int64_t limit,
                                        RunOrder order = RunOrder::DateTime, bool descending = false) const;

    // One row per propeller with runs in the setup, sorted by `column`
    // (ties by label). Speeds in `unit`. InWotRange sorts up as: setup
    // without a range, average RPM outside, inside. Read from sums kept per
    // setup and propeller, so it costs the same on a log of any length.
    // A comparison narrowed to like-for-like runs (filter.any()) is summed
    // from the runs themselves.
    Outcome<std::vector<PropellerComparison>> compare(RowId setupId, SpeedUnit unit,
                                                      ComparisonColumn column = ComparisonColumn::Label,
                                                      bool descending = false, const LikeForLike& filter = {}) const;
    // Whether the counted full-throttle runs compared differ in their load
    // (people aboard, weight carried, or the one given and not the other).
    Outcome<bool> loadsDiffer(RowId setupId, const LikeForLike& filter = {}) const;

    // Each propeller's cruise curve, one row per propeller with clean
    // cruise steps, by label. Read from sums kept per hundred RPM unless a
    // filter narrows it.
    Outcome<std::vector<PropellerCruise>> cruise(RowId setupId, SpeedUnit unit, EconomyUnit economy,
                                                 const LikeForLike& filter = {}) const;

    // Hole shots: add (an attached one takes its run's setup, propeller and
    // date), change, delete, list a setup's by date, and each propeller's
    // figures, the time to speed over those timed to `toSpeed` in `unit`.
    Outcome<RowId> addHoleShot(const HoleShot& holeShot);
    Status updateHoleShot(const HoleShot& holeShot);  // by holeShot.id
    Status deleteHoleShot(RowId id);
    Outcome<std::vector<HoleShot>> holeShots(RowId setupId) const;
    Outcome<std::vector<PropellerHoleShots>> holeShotFigures(RowId setupId, double toSpeed, SpeedUnit unit,
                                                             const LikeForLike& filter = {}) const;

    // "Which propeller" for the setup: the propellers ranked for top speed,
    // hole shot, cruise economy at `cruiseRpm` and all round, on clean
    // figures only (see WhichPropeller).
    Outcome<RankingAnswer> whichPropeller(RowId setupId, SpeedUnit unit, double cruiseRpm, char separator,
                                          const LikeForLike& filter = {}) const;

    // At most `limit` points from `offset`, ordered by propeller, then RPM;
    // set-aside runs only when asked for.
    Outcome<std::vector<ChartPoint>> chartPoints(RowId setupId, SpeedUnit unit, std::int64_t offset = 0,
                                                 std::int64_t limit = 10000, bool withSetAside = false) const;

    // The runs of one setup, or of every setup when none is given, as CSV text
    // (see CsvFieldSeparator), ordered by setup name, date and time.
    Outcome<std::string> exportCsv(std::optional<RowId> setupId, char decimalSeparator) const;
    // Appends the runs of a CSV text, all or nothing: every line is checked
    // before the first is written. A large text takes a while; a window runs
    // it on a thread of its own, with a TrialLog of that thread's own.
    // A run the log already has is skipped and counted. `decimalSeparator`
    // only shows the header a file without one should start with.
    ImportOutcome importCsv(std::string_view text, char decimalSeparator, const ImportProgress& progress = {},
                            const ImportChoices& choices = {});

private:
    struct Impl;
    explicit TrialLog(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl{};
};

}  // namespace velkaro::triallog
