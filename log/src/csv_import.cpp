// CSV text read into the test log: every line checked and worked out
// before any is written, all of them then added in one transaction.

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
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
#include "failures.h"
#include "log_impl.h"
#include "run_values.h"
#include "statement.h"
#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

namespace {

// A CSV with a bad line: the transaction is rolled back, the lines are listed.
struct ImportRefused {};

// The header says which columns follow (the derived ones may be left out);
// 0 when the first line is not the header.
std::size_t HeaderColumns(const csv::Parsed& parsed)
{
    if (parsed.records.empty() || parsed.records.front().line != 1)
        return 0;
    const std::vector<std::string>& header = parsed.records.front().fields;
    for (const std::size_t count : {kCsvColumns.size(), kCsvReadColumns})
        if (header.size() == count && std::equal(header.begin(), header.end(), kCsvColumns.begin()))
            return count;
    return 0;
}

std::map<std::string, RowId> IdsByName(sqlite3* db, const char* sql)
{
    std::map<std::string, RowId> ids;
    Statement rows(db, sql);
    while (rows.step())
        ids.emplace(rows.text(0), rows.integer(1));
    return ids;
}

// One CSV line as a run, or every reason it is not one, joined in one entry.
class RecordReader {
public:
    RecordReader(std::size_t columns, char decimalSeparator, sqlite3* db)
        : m_columns(columns), m_decimal(decimalSeparator), m_setups(IdsByName(db, "SELECT name, id FROM setup")),
          m_propellers(IdsByName(db, "SELECT label, id FROM propeller"))
    {
    }

    std::optional<RunInput> read(const csv::Record& record, std::string& reasons) const
    {
        const auto& f = record.fields;
        if (f.size() != m_columns) {
            reasons =
                "the line has " + std::to_string(f.size()) + " fields; " + std::to_string(m_columns) + " expected";
            return std::nullopt;
        }
        if (!std::all_of(f.begin(), f.end(), [](const std::string& field) { return csv::IsUtf8(field); })) {
            reasons = "the line is not UTF-8 text";
            return std::nullopt;
        }
        const auto reject = [&](const std::string& reason) { reasons += (reasons.empty() ? "" : "; ") + reason; };
        const auto number = [&](const std::string& field, const char* what) -> std::optional<double> {
            const std::optional<double> value = ReadNumber(field, m_decimal);
            if (!value)
                reject(std::string("the ") + what + " " + Quoted(field) + " is not a number");
            return value;
        };
        const std::string setupName = UnguardedText(f[1]);
        const std::string propellerLabel = UnguardedText(f[2]);
        const auto setup = m_setups.find(setupName);
        const auto propeller = m_propellers.find(propellerLabel);
        if (setup == m_setups.end())
            reject("no setup named " + Quoted(f[1]));
        if (propeller == m_propellers.end())
            reject("no propeller labelled " + Quoted(f[2]));
        const std::optional<double> rpm = number(f[3], "RPM");
        const std::optional<double> oneWay = number(f[4], "speed one way");
        const std::optional<double> otherWay = f[5].empty() ? std::nullopt : number(f[5], "speed other way");
        const std::optional<SpeedUnit> unit = SpeedUnitFromName(f[6]);
        if (!unit)
            reject("the unit " + Quoted(f[6]) + " is not km/h, mph or knots");
        if (!reasons.empty())
            return std::nullopt;
        return RunInput{f[0], setup->second, propeller->second, *rpm, *oneWay, otherWay, *unit, UnguardedText(f[7])};
    }

private:
    std::size_t m_columns;
    char m_decimal;
    std::map<std::string, RowId> m_setups;
    std::map<std::string, RowId> m_propellers;
};

// A reason as it follows a line number: "the RPM must be a number above 0".
std::string AsReason(std::string message)
{
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

// What working out a line's run needs from its setup and propeller, read
// once for the whole import.
class Contexts {
public:
    explicit Contexts(sqlite3* db)
    {
        Statement setups(db, "SELECT id, gear_ratio, wot_from, wot_to FROM setup");
        while (setups.step())
            m_setups[setups.integer(0)] = {setups.real(1), setups.optionalReal(2), setups.optionalReal(3)};
        Statement propellers(db, "SELECT id, pitch, cupped FROM propeller");
        while (propellers.step())
            m_propellers[propellers.integer(0)] = {propellers.real(1), propellers.integer(2) != 0};
    }

    RunContext of(const RunInput& run) const
    {
        const SetupPart& setup = m_setups.at(run.setupId);
        const PropellerPart& propeller = m_propellers.at(run.propellerId);
        return {setup.gearRatio, setup.wotFrom, setup.wotTo, propeller.pitch, propeller.cupped};
    }

private:
    struct SetupPart {
        double gearRatio = 0;
        std::optional<double> wotFrom;
        std::optional<double> wotTo;
    };
    struct PropellerPart {
        double pitch = 0;
        bool cupped = false;
    };
    std::map<RowId, SetupPart> m_setups;
    std::map<RowId, PropellerPart> m_propellers;
};

// The caller gave up: the transaction is rolled back.
struct ImportCancelled {};

// Progress is told every this many lines: often enough for a bar that
// moves, rarely enough to cost nothing.
constexpr std::int64_t kProgressEvery = 2000;

// Every line read and worked out before the first is written, so a bad last
// line costs no writing at all; `derived` gets each good line's values. The
// reasons of the lines that are not runs, in the order of the lines.
std::vector<RejectedLine> CheckLines(const csv::Parsed& parsed, const RecordReader& reader, const Contexts& contexts,
                                     std::vector<StoredFigures>& derived, const std::function<void()>& step)
{
    std::vector<RejectedLine> rejected;
    for (const csv::Problem& problem : parsed.problems)
        rejected.push_back({problem.line, Printable(problem.reason)});
    for (std::size_t r = 1; r < parsed.records.size(); ++r) {
        const csv::Record& record = parsed.records[r];
        std::string reasons;
        const std::optional<RunInput> read = reader.read(record, reasons);
        try {
            if (read) {
                const RunInput run = CheckedRun(*read);
                derived[r] = FiguresOf(run, contexts.of(run));
            } else {
                rejected.push_back({record.line, reasons});
            }
        } catch (const LogFailure& failure) {
            rejected.push_back({record.line, AsReason(failure.message)});
        } catch (const ArithmeticError& error) {
            rejected.push_back({record.line, std::string("the run cannot be worked out: ") + error.what()});
        }
        step();
    }
    std::stable_sort(
        rejected.begin(), rejected.end(), [](const RejectedLine& a, const RejectedLine& b) { return a.line < b.line; });
    return rejected;
}

// Writes the checked lines through one prepared statement; the pairs whose
// summaries must be worked out again go to `stale`.
void AddLines(sqlite3* db, const csv::Parsed& parsed, const RecordReader& reader,
              const std::vector<StoredFigures>& derived, std::set<std::pair<RowId, RowId>>& stale,
              const std::function<void()>& step)
{
    Statement insert(db, kInsertRun);
    for (std::size_t r = 1; r < parsed.records.size(); ++r) {
        std::string unused;
        const RunInput run = CheckedRun(*reader.read(parsed.records[r], unused));
        BindRun(insert, 1, run, derived[r]);
        insert.run();
        insert.reset();
        stale.emplace(run.setupId, run.propellerId);
        step();
    }
}

}  // namespace

ImportOutcome TrialLog::importCsv(std::string_view text, char decimalSeparator, const ImportProgress& progress)
{
    ImportOutcome outcome;
    const char separator = CsvFieldSeparator(decimalSeparator);
    const csv::Parsed parsed = csv::Parse(text, separator);
    const std::size_t columns = HeaderColumns(parsed);
    if (columns == 0) {
        // Without the header nothing can be read safely.
        outcome.rejected = {{1, "the first line must be the header " + Quoted(CsvHeader(separator, kCsvReadColumns))}};
        return outcome;
    }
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
                std::vector<StoredFigures> derived(parsed.records.size());
                const RecordReader reader(columns, decimalSeparator, m_impl->db);
                std::vector<RejectedLine> rejected = CheckLines(parsed, reader, Contexts(m_impl->db), derived, step);
                if (!rejected.empty()) {
                    outcome.rejected = std::move(rejected);
                    throw ImportRefused{};
                }
                AddLines(m_impl->db, parsed, reader, derived, m_impl->stale, step);
                return lines;
            });
        });
    } catch (const ImportRefused&) {
        return outcome;
    } catch (const ImportCancelled&) {
        outcome.cancelled = true;
        return outcome;
    }
    outcome.added = written.value.value_or(0);
    outcome.failure = written.failure;
    return outcome;
}

}  // namespace velkaro::triallog
