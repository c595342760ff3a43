// CSV text read into the test log: every line checked and worked out
// before any is written; the setups and propellers the file defines and the
// log lacks created, when asked, and the runs added, all in one transaction.

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "csv.h"
#include "csv_columns.h"
#include "csv_layout.h"
#include "csv_line.h"
#include "csv_records.h"
#include "failures.h"
#include "log_impl.h"
#include "run_values.h"
#include "statement.h"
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

// The reasons a line cannot be taken, joined in one entry: first its setup
// and propeller, then its own fields, then what the run's checks find.
std::optional<RejectedLine> Check(CsvLine& line, CsvRecords& records, StoredFigures& derived)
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
            derived = FiguresOf(line.run,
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

// Every line read and checked before the first is written, so a bad last
// line costs no writing at all; `derived` gets each good line's values. The
// reasons of the lines that are not runs, in the order of the lines.
std::vector<RejectedLine> ReadLines(const csv::Parsed& parsed, const CsvLayout& layout, char decimal,
                                    CsvRecords& records, std::vector<CsvLine>& read,
                                    std::vector<StoredFigures>& derived, const std::function<void()>& step)
{
    const CsvLineReader reader(layout, decimal);
    read.reserve(parsed.records.size());
    // Every line read first, so that a setup defined on a later line counts
    // for the earlier ones too.
    for (std::size_t r = 1; r < parsed.records.size(); ++r) {
        CsvLine line = reader.read(parsed.records[r]);
        records.takeDefinitions(line, decimal);
        read.push_back(std::move(line));
    }
    std::vector<RejectedLine> rejected;
    for (const csv::Problem& problem : parsed.problems)
        rejected.push_back({problem.line, Printable(problem.reason)});
    derived.resize(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (std::optional<RejectedLine> refused = Check(read[i], records, derived[i]))
            rejected.push_back(std::move(*refused));
        step();
    }
    std::stable_sort(
        rejected.begin(), rejected.end(), [](const RejectedLine& a, const RejectedLine& b) { return a.line < b.line; });
    return rejected;
}

// Writes the checked lines the log does not have yet through one prepared
// statement and returns how many; the others are counted in `skipped`, the
// pairs whose summaries must be worked out again go to `stale`.
std::int64_t AddLines(sqlite3* db, std::vector<CsvLine>& read, const std::vector<StoredFigures>& derived,
                      const CsvRecords& records, std::int64_t& skipped, std::set<std::pair<RowId, RowId>>& stale,
                      const std::function<void()>& step)
{
    // Looked up before the first is added: two equal lines of the file are
    // two runs, as they were in the log they came from.
    std::vector<bool> inLog(read.size(), false);
    KnownRuns known(db);
    for (std::size_t i = 0; i < read.size(); ++i) {
        RunInput& run = read[i].run;
        run.setupId = records.setup(read[i].setupName)->id;
        run.propellerId = records.propeller(read[i].propellerLabel)->id;
        // A setup or propeller made just now has no runs yet.
        inLog[i] = records.inLog(read[i]) && known.has(run);
    }
    Statement insert(db, kInsertRun);
    std::int64_t added = 0;
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (inLog[i]) {
            ++skipped;
        } else {
            BindRun(insert, 1, read[i].run, derived[i]);
            insert.run();
            insert.reset();
            stale.emplace(read[i].run.setupId, read[i].run.propellerId);
            ++added;
        }
        step();
    }
    return added;
}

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
                CsvRecords records(db);
                std::vector<CsvLine> read;
                std::vector<StoredFigures> derived;
                outcome.rejected = ReadLines(parsed, *layout, decimal, records, read, derived, step);
                outcome.missing = records.missing();
                if (!outcome.rejected.empty() || (records.creates() && !choices.createMissing))
                    throw ImportRefused{};
                records.create(db, outcome);
                return AddLines(db, read, derived, records, outcome.skipped, m_impl->stale, step);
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
