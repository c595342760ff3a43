// CSV text read into the test log: every line checked and worked out
// before any is written; the setups and propellers the file defines and the
// log lacks created, when asked, and the runs added, all in one transaction.

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "csv.h"
#include "csv_columns.h"
#include "csv_layout.h"
#include "failures.h"
#include "log_impl.h"
#include "run_values.h"
#include "statement.h"
#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

namespace {

// A CSV with a bad line, or one that needs setups or propellers created
// that the caller did not ask for: the transaction is rolled back.
struct ImportRefused {};
// The caller gave up: the transaction is rolled back.
struct ImportCancelled {};

// Progress is told every this many lines: often enough for a bar that
// moves, rarely enough to cost nothing.
constexpr std::int64_t kProgressEvery = 2000;

// A reason as it follows a line number: "the RPM must be a number above 0".
std::string AsReason(std::string message)
{
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

// One CSV line as read: the run with its setup and propeller by name, what
// the line says of them, and the reasons it cannot be taken as it stands.
struct Line {
    std::int64_t number = 0;
    bool readable = false;  // the fields could be told apart at all
    RunInput run;
    std::string setupName;
    std::string propellerLabel;
    std::optional<BoatSetup> setup;
    std::optional<Propeller> propeller;
    // The line tries to define them, even if its definition is refused.
    bool definesSetup = false;
    bool definesPropeller = false;
    std::vector<std::string> reasons;  // of the line's own fields
};

class LineReader {
public:
    LineReader(const CsvLayout& layout, char decimal) : m_layout(layout), m_decimal(decimal) {}

    Line read(const csv::Record& record) const
    {
        Line line;
        line.number = record.line;
        const auto& f = record.fields;
        if (f.size() != m_layout.fields) {
            line.reasons.push_back("the line has " + std::to_string(f.size()) + " fields; " +
                                   std::to_string(m_layout.fields) + " expected");
            return line;
        }
        if (!std::all_of(f.begin(), f.end(), [](const std::string& field) { return csv::IsUtf8(field); })) {
            line.reasons.emplace_back("the line is not UTF-8 text");
            return line;
        }
        line.readable = true;
        const auto field = [&](CsvColumn column) -> const std::string& { return f[*m_layout.at[column]]; };
        const auto number = [&](CsvColumn column, const char* what) -> std::optional<double> {
            std::string problem;
            const std::optional<double> value =
                ReadFileNumber(field(column), what, *m_layout.at[column], m_decimal, problem);
            if (!value)
                line.reasons.push_back(problem);
            return value;
        };
        line.setupName = UnguardedText(field(kSetupColumn));
        line.propellerLabel = UnguardedText(field(kPropellerColumn));
        const std::optional<double> rpm = number(kRpmColumn, "RPM");
        const std::optional<double> oneWay = number(kOneWayColumn, "speed one way");
        const std::optional<double> otherWay =
            field(kOtherWayColumn).empty() ? std::nullopt : number(kOtherWayColumn, "speed other way");
        const std::optional<SpeedUnit> unit = SpeedUnitFromName(field(kUnitColumn));
        if (!unit)
            line.reasons.push_back("the unit " + Quoted(field(kUnitColumn)) + " is not km/h, mph or knots");
        line.setup = setupOf(line, number, field);
        line.propeller = propellerOf(line, number, field);
        if (line.reasons.empty())
            line.run = {
                field(kDateTimeColumn), 0, 0, *rpm, *oneWay, otherWay, *unit, UnguardedText(field(kNoteColumn))};
        return line;
    }

private:
    // A setup is defined by a line that gives its gear ratio.
    template <class Number, class Field>
    std::optional<BoatSetup> setupOf(Line& line, const Number& number, const Field& field) const
    {
        if (!m_layout.has(kGearRatioColumn) || field(kGearRatioColumn).empty())
            return std::nullopt;
        line.definesSetup = true;
        BoatSetup setup{.name = line.setupName};
        if (m_layout.has(kEngineColumn))
            setup.engine = UnguardedText(field(kEngineColumn));
        const std::size_t before = line.reasons.size();
        setup.gearRatio = number(kGearRatioColumn, "gear ratio").value_or(0);
        for (const auto& [column, what, bound] :
             {std::tuple{kWotFromColumn, "WOT from", &setup.wotFrom}, std::tuple{kWotToColumn, "WOT to", &setup.wotTo}})
            if (m_layout.has(column) && !field(column).empty())
                *bound = number(column, what);
        return line.reasons.size() == before ? std::optional<BoatSetup>(setup) : std::nullopt;
    }

    // A propeller is defined by a line that gives its pitch.
    template <class Number, class Field>
    std::optional<Propeller> propellerOf(Line& line, const Number& number, const Field& field) const
    {
        if (!m_layout.has(kPitchColumn) || field(kPitchColumn).empty())
            return std::nullopt;
        line.definesPropeller = true;
        Propeller propeller{.label = line.propellerLabel};
        const std::size_t before = line.reasons.size();
        if (m_layout.has(kMakerColumn))
            propeller.maker = UnguardedText(field(kMakerColumn));
        if (m_layout.has(kModelColumn))
            propeller.model = UnguardedText(field(kModelColumn));
        propeller.pitch = number(kPitchColumn, "pitch").value_or(0);
        if (m_layout.has(kDiameterColumn) && !field(kDiameterColumn).empty())
            propeller.diameter = number(kDiameterColumn, "diameter").value_or(0);
        if (m_layout.has(kBladesColumn) && !field(kBladesColumn).empty()) {
            const std::optional<double> blades = number(kBladesColumn, "number of blades");
            if (blades && (*blades != std::floor(*blades) || *blades < 0 || *blades > 100))
                line.reasons.push_back("the number of blades " + Quoted(field(kBladesColumn)) +
                                       " is not a whole number from 0 to 100");
            else if (blades)
                propeller.blades = static_cast<int>(*blades);
        }
        if (m_layout.has(kCuppedColumn)) {
            const std::string& cupped = field(kCuppedColumn);
            if (cupped == "yes")
                propeller.cupped = true;
            else if (!cupped.empty() && cupped != "no")
                line.reasons.push_back("the field Cupped " + Quoted(cupped) + " is not yes or no");
        }
        return line.reasons.size() == before ? std::optional<Propeller>(propeller) : std::nullopt;
    }

    const CsvLayout& m_layout;
    char m_decimal;
};

// The setups and propellers a run is worked out with: the log's, and those
// the file defines that the log lacks, by name.
struct Records {
    std::map<std::string, BoatSetup> setups;
    std::map<std::string, Propeller> propellers;
    std::map<std::string, std::pair<BoatSetup, std::int64_t>> newSetups;  // with the line that defines it
    std::map<std::string, std::pair<Propeller, std::int64_t>> newPropellers;
    std::vector<MissingRecord> missing;

    explicit Records(sqlite3* db)
    {
        Statement setupRows(db, "SELECT id, name, engine, gear_ratio, wot_from, wot_to FROM setup");
        while (setupRows.step())
            setups[setupRows.text(1)] = {setupRows.integer(0),
                                         setupRows.text(1),
                                         setupRows.text(2),
                                         setupRows.real(3),
                                         setupRows.optionalReal(4),
                                         setupRows.optionalReal(5)};
        Statement propellerRows(db, "SELECT id, label, pitch, cupped FROM propeller");
        while (propellerRows.step())
            propellers[propellerRows.text(1)] = {.id = propellerRows.integer(0),
                                                 .label = propellerRows.text(1),
                                                 .pitch = propellerRows.real(2),
                                                 .cupped = propellerRows.integer(3) != 0};
    }

    const BoatSetup* setup(const std::string& name) const
    {
        if (const auto old = setups.find(name); old != setups.end())
            return &old->second;
        const auto created = newSetups.find(name);
        return created == newSetups.end() ? nullptr : &created->second.first;
    }
    const Propeller* propeller(const std::string& label) const
    {
        if (const auto old = propellers.find(label); old != propellers.end())
            return &old->second;
        const auto created = newPropellers.find(label);
        return created == newPropellers.end() ? nullptr : &created->second.first;
    }

    void noteMissing(MissingRecord::Kind kind, const std::string& name, bool defined)
    {
        if (std::find_if(missing.begin(), missing.end(), [&](const MissingRecord& m) {
                return m.kind == kind && m.name == name;
            }) == missing.end())
            missing.push_back({kind, name, defined});
    }
};

std::string Describe(const BoatSetup& setup, char decimal)
{
    return "gear ratio " + WriteNumber(setup.gearRatio, decimal);
}

std::string Describe(const Propeller& propeller, char decimal)
{
    return "pitch " + WriteNumber(propeller.pitch, decimal) + (propeller.cupped ? ", cupped" : ", not cupped");
}

bool SameFigures(const BoatSetup& a, const BoatSetup& b) { return a.gearRatio == b.gearRatio; }
bool SameFigures(const Propeller& a, const Propeller& b) { return a.pitch == b.pitch && a.cupped == b.cupped; }

// Takes in a definition of the file: a new record the first time its name
// is defined, or a reason why the line cannot be taken. A definition that
// differs from one the log or an earlier line has, in what the runs are
// worked out from, refuses the line: taking either would give runs of one
// name two different boats or propellers.
template <class Record, class Check>
void TakeDefinition(const std::optional<Record>& defined, const std::string& name, const char* what,
                    const std::map<std::string, Record>& existing,
                    std::map<std::string, std::pair<Record, std::int64_t>>& created, MissingRecord::Kind kind,
                    Records& records, Line& line, char decimal, const Check& check)
{
    if (!defined)
        return;
    if (const auto old = existing.find(name); old != existing.end()) {
        if (!SameFigures(*defined, old->second))
            line.reasons.push_back(std::string("the ") + what + " " + Quoted(name) + " has " +
                                   Describe(*defined, decimal) + " in the file but " + Describe(old->second, decimal) +
                                   " in this log");
        return;
    }
    if (const auto earlier = created.find(name); earlier != created.end()) {
        if (!SameFigures(*defined, earlier->second.first))
            line.reasons.push_back(
                std::string("the ") + what + " " + Quoted(name) + " has " + Describe(*defined, decimal) + " here but " +
                Describe(earlier->second.first, decimal) + " on line " + std::to_string(earlier->second.second));
        return;
    }
    try {
        check(*defined);
    } catch (const LogFailure& failure) {
        line.reasons.push_back(std::string("the ") + what + " " + Quoted(name) + ": " + AsReason(failure.message));
        return;
    }
    created.emplace(name, std::pair{*defined, line.number});
    records.noteMissing(kind, name, true);
}

// The reasons a line cannot be taken, joined in one entry: first its setup
// and propeller, then its own fields, then what the run's checks find.
std::optional<RejectedLine> Check(Line& line, Records& records, RunDerived& derived)
{
    if (!line.readable)
        return RejectedLine{line.number, line.reasons.front()};
    std::vector<std::string> reasons;
    const BoatSetup* setup = records.setup(line.setupName);
    const Propeller* propeller = records.propeller(line.propellerLabel);
    // A refused definition has its own reason already.
    if (!setup) {
        if (!line.definesSetup)
            reasons.push_back("no setup named " + Quoted(line.setupName));
        records.noteMissing(MissingRecord::Kind::Setup, line.setupName, false);
    }
    if (!propeller) {
        if (!line.definesPropeller)
            reasons.push_back("no propeller labelled " + Quoted(line.propellerLabel));
        records.noteMissing(MissingRecord::Kind::Propeller, line.propellerLabel, false);
    }
    reasons.insert(reasons.end(), line.reasons.begin(), line.reasons.end());
    if (reasons.empty()) {
        try {
            line.run = CheckedRun(line.run);
            derived = DerivedOf(line.run,
                                {setup->gearRatio, setup->wotFrom, setup->wotTo, propeller->pitch, propeller->cupped});
        } catch (const LogFailure& failure) {
            reasons.push_back(AsReason(failure.message));
        } catch (const ArithmeticError& error) {
            reasons.push_back(std::string("the run cannot be worked out: ") + error.what());
        }
    }
    if (reasons.empty())
        return std::nullopt;
    std::string joined;
    for (const std::string& reason : reasons)
        joined += (joined.empty() ? "" : "; ") + reason;
    return RejectedLine{line.number, Printable(joined)};
}

RowId InsertSetup(sqlite3* db, const BoatSetup& setup)
{
    Statement insert(db,
                     "INSERT INTO setup (name, engine, gear_ratio, wot_from, wot_to, notes) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, '')");
    insert.bind(1, setup.name)
        .bind(2, setup.engine)
        .bind(3, setup.gearRatio)
        .bind(4, setup.wotFrom)
        .bind(5, setup.wotTo);
    insert.run();
    return static_cast<RowId>(sqlite3_last_insert_rowid(db));
}

RowId InsertPropeller(sqlite3* db, const Propeller& propeller)
{
    Statement insert(db,
                     "INSERT INTO propeller (label, maker, model, diameter, pitch, blades, cupped, notes) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, '')");
    insert.bind(1, propeller.label)
        .bind(2, propeller.maker)
        .bind(3, propeller.model)
        .bind(4, propeller.diameter)
        .bind(5, propeller.pitch)
        .bind(6, static_cast<std::int64_t>(propeller.blades))
        .bind(7, static_cast<std::int64_t>(propeller.cupped ? 1 : 0));
    insert.run();
    return static_cast<RowId>(sqlite3_last_insert_rowid(db));
}

// The log's runs that an imported line repeats: an exported file read back
// into its own log adds nothing.
class KnownRuns {
public:
    explicit KnownRuns(sqlite3* db)
        : m_find(db, "SELECT 1 FROM run WHERE setup_id = ?1 AND date_time = ?2 AND propeller_id = ?3 AND "
                     "engine_rpm = ?4 AND speed_one_way = ?5 AND speed_other_way IS ?6 AND unit = ?7 LIMIT 1")
    {
    }

    bool has(const RunInput& run)
    {
        m_find.bind(1, run.setupId)
            .bind(2, run.dateTime)
            .bind(3, run.propellerId)
            .bind(4, run.engineRpm)
            .bind(5, run.speedOneWay)
            .bind(6, run.speedOtherWay)
            .bind(7, static_cast<std::int64_t>(UnitCode(run.unit)));
        const bool found = m_find.step();
        m_find.reset();
        return found;
    }

private:
    Statement m_find;
};

}  // namespace

ImportOutcome TrialLog::importCsv(std::string_view text, char decimalSeparator, const ImportProgress& progress,
                                  const ImportChoices& choices)
{
    ImportOutcome outcome;
    const char separator = HeaderSeparator(text).value_or(CsvFieldSeparator(decimalSeparator));
    const csv::Parsed parsed = csv::Parse(text, separator);
    const std::optional<CsvLayout> layout =
        parsed.records.empty() || parsed.records.front().line != 1 ? std::nullopt : LayoutOf(parsed.records.front());
    if (!layout) {
        // Without the header nothing can be read safely.
        outcome.rejected = {{1,
                             "the first line must be the header " +
                                 Quoted(CsvHeader(CsvFieldSeparator(decimalSeparator), kCsvReadColumns))}};
        return outcome;
    }
    const char decimal = FileDecimal(parsed, *layout, separator);
    const auto lines = static_cast<std::int64_t>(parsed.records.size()) - 1;
    std::int64_t done = 0;
    // Each line is checked, then added: two steps a line.
    const std::function<void()> step = [&] {
        ++done;
        if (progress && (done % kProgressEvery == 0 || done == 2 * lines) && !progress(done, 2 * lines))
            throw ImportCancelled{};
    };
    // A million runs and their three index entries each touch far more
    // pages than SQLite's usual cache holds: spilled and read back again,
    // they would double the import's time. The usual cache comes back after.
    struct LargeCache {
        sqlite3* db;
        explicit LargeCache(sqlite3* connection) : db(connection)
        {
            sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        }
        ~LargeCache() { sqlite3_exec(db, "PRAGMA cache_size = -2000", nullptr, nullptr, nullptr); }
        LargeCache(const LargeCache&) = delete;
        LargeCache& operator=(const LargeCache&) = delete;
    } cache(m_impl->db);
    Outcome<std::int64_t> written;
    try {
        written = m_impl->guarded([&] {
            return m_impl->write([&] {
                sqlite3* db = m_impl->db;
                const LineReader reader(*layout, decimal);
                Records records(db);
                std::vector<Line> read;
                read.reserve(parsed.records.size());
                // Every line read first, so that a setup defined on a later
                // line counts for the earlier ones too.
                for (std::size_t r = 1; r < parsed.records.size(); ++r) {
                    Line line = reader.read(parsed.records[r]);
                    TakeDefinition(line.setup,
                                   line.setupName,
                                   "setup",
                                   records.setups,
                                   records.newSetups,
                                   MissingRecord::Kind::Setup,
                                   records,
                                   line,
                                   decimal,
                                   [](const BoatSetup& s) { CheckSetup(s); });
                    TakeDefinition(line.propeller,
                                   line.propellerLabel,
                                   "propeller",
                                   records.propellers,
                                   records.newPropellers,
                                   MissingRecord::Kind::Propeller,
                                   records,
                                   line,
                                   decimal,
                                   [](const Propeller& p) { CheckPropeller(p); });
                    read.push_back(std::move(line));
                }
                std::vector<RejectedLine> rejected;
                for (const csv::Problem& problem : parsed.problems)
                    rejected.push_back({problem.line, Printable(problem.reason)});
                std::vector<RunDerived> derived(read.size());
                for (std::size_t i = 0; i < read.size(); ++i) {
                    if (std::optional<RejectedLine> refused = Check(read[i], records, derived[i]))
                        rejected.push_back(std::move(*refused));
                    step();
                }
                std::stable_sort(rejected.begin(), rejected.end(), [](const RejectedLine& a, const RejectedLine& b) {
                    return a.line < b.line;
                });
                outcome.missing = records.missing;
                outcome.rejected = std::move(rejected);
                const bool creating = !records.newSetups.empty() || !records.newPropellers.empty();
                if (!outcome.rejected.empty() || (creating && !choices.createMissing))
                    throw ImportRefused{};

                for (auto& [name, created] : records.newSetups) {
                    created.first.id = InsertSetup(db, created.first);
                    ++outcome.createdSetups;
                }
                for (auto& [label, created] : records.newPropellers) {
                    created.first.id = InsertPropeller(db, created.first);
                    ++outcome.createdPropellers;
                }
                // Looked up before the first is added: two equal lines of
                // the file are two runs, as they were in the log they came from.
                std::vector<bool> inLog(read.size(), false);
                KnownRuns known(db);
                for (std::size_t i = 0; i < read.size(); ++i) {
                    RunInput& run = read[i].run;
                    const BoatSetup& setup = *records.setup(read[i].setupName);
                    const Propeller& propeller = *records.propeller(read[i].propellerLabel);
                    run.setupId = setup.id;
                    run.propellerId = propeller.id;
                    // A setup or propeller made just now has no runs yet.
                    inLog[i] = records.setups.contains(setup.name) && records.propellers.contains(propeller.label) &&
                               known.has(run);
                }
                Statement insert(db, kInsertRun);
                std::int64_t added = 0;
                for (std::size_t i = 0; i < read.size(); ++i) {
                    const RunInput& run = read[i].run;
                    if (inLog[i]) {
                        ++outcome.skipped;
                    } else {
                        BindRun(insert, 1, run, derived[i]);
                        insert.run();
                        insert.reset();
                        m_impl->stale.emplace(run.setupId, run.propellerId);
                        ++added;
                    }
                    step();
                }
                return added;
            });
        });
    } catch (const ImportRefused&) {
        return outcome;
    } catch (const ImportCancelled&) {
        ImportOutcome cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    outcome.added = written.value.value_or(0);
    outcome.failure = written.failure;
    if (outcome.failure) {
        outcome.skipped = 0;
        outcome.createdSetups = 0;
        outcome.createdPropellers = 0;
    }
    return outcome;
}

}  // namespace velkaro::triallog
