/*
 * Loads the log's setups and propellers into maps by name, then holds each CSV line's definitions
 * against them and against what earlier lines defined. A new definition waits in memory with its
 * line number, where lookups already find it, and reaches the database only through `create`.
 * `takeDefinitions` therefore has to see a line before a lookup can find what that line defines. A
 * contradiction or a refused value becomes a reason on the line and does not stop the import.
 */
#include "csv_records.h"

#include <algorithm>
#include <optional>

#include "failures.h"
#include "log_impl.h"
#include "run_values.h"
#include "statement.h"
#include "velkaro/core/number_text.h"

namespace velkaro::triallog {

namespace {

std::string Describe(const BoatSetup& setup, char decimal)
{
    return "gear ratio " + WriteNumber(setup.gearRatio, decimal);
}

std::string Describe(const Propeller& propeller, char decimal)
{
    return "pitch " + WriteNumber(propeller.pitch, decimal) + (propeller.cupped ? ", cupped" : ", not cupped");
}

// Compared exactly, with no tolerance: 1.85 against 1.86 is a contradiction. Fields left out here,
// such as the engine, may differ without the line being refused.
bool SameFigures(const BoatSetup& a, const BoatSetup& b) { return a.gearRatio == b.gearRatio; }
bool SameFigures(const Propeller& a, const Propeller& b) { return a.pitch == b.pitch && a.cupped == b.cupped; }

// Overloads by type, so that the one body of `Take` serves both kinds of record. A refusal arrives
// there as a thrown `LogFailure`.
void Check(const BoatSetup& setup) { CheckSetup(setup); }
void Check(const Propeller& propeller) { CheckPropeller(propeller); }

// The reason a definition of `name` cannot be taken, or nullopt; a new one
// goes to `created`.
template <class Record>
std::optional<std::string>
Take(const Record& defined, const std::string& name, const char* what, const std::map<std::string, Record>& existing,
     std::map<std::string, std::pair<Record, std::int64_t>>& created, std::int64_t line, char decimal, bool& isNew)
{
    // The caller uses one flag for both the setup and the propeller. Without this reset, a new
    // setup would make a propeller that merely matches the log look new as well.
    isNew = false;
    const std::string named = std::string("the ") + what + " " + Quoted(name);
    // The log is asked first, and a name found there never reaches `created`, so the two maps
    // share no names.
    if (const auto old = existing.find(name); old != existing.end()) {
        if (SameFigures(defined, old->second))
            return std::nullopt;
        return named + " has " + Describe(defined, decimal) + " in the file but " + Describe(old->second, decimal) +
               " in this log";
    }
    if (const auto earlier = created.find(name); earlier != created.end()) {
        if (SameFigures(defined, earlier->second.first))
            return std::nullopt;
        return named + " has " + Describe(defined, decimal) + " here but " + Describe(earlier->second.first, decimal) +
               " on line " + std::to_string(earlier->second.second);
    }
    // A definition that fails here is not stored, so a later line may still define the same name.
    try {
        Check(defined);
    } catch (const LogFailure& failure) {
        return named + ": " + AsReason(failure.message);
    }
    created.emplace(name, std::pair{defined, line});
    isNew = true;
    return std::nullopt;
}

}  // namespace

CsvRecords::CsvRecords(sqlite3* db)
{
    // The values below fill `BoatSetup` by position, so the column order has to follow the order
    // of its members.
    Statement setups(db, "SELECT id, name, engine, gear_ratio, wot_from, wot_to FROM setup");
    while (setups.step())
        m_setups[setups.text(1)] = {setups.integer(0),
                                    setups.text(1),
                                    setups.text(2),
                                    setups.real(3),
                                    setups.optionalReal(4),
                                    setups.optionalReal(5)};
    Statement propellers(db, "SELECT id, label, pitch, cupped FROM propeller");
    while (propellers.step())
        m_propellers[propellers.text(1)] = {.id = propellers.integer(0),
                                            .label = propellers.text(1),
                                            .pitch = propellers.real(2),
                                            .cupped = propellers.integer(3) != 0};
}

void CsvRecords::takeDefinitions(CsvLine& line, char decimal)
{
    bool isNew = false;
    // The two definitions are judged separately: a new setup stays taken in even if the same
    // line's propeller is refused. One that matches a known record changes nothing.
    if (line.setup) {
        if (auto reason =
                Take(*line.setup, line.setupName, "setup", m_setups, m_newSetups, line.number, decimal, isNew))
            line.reasons.push_back(std::move(*reason));
        else if (isNew)
            noteMissing(MissingRecord::Kind::Setup, line.setupName, true);
    }
    if (line.propeller) {
        if (auto reason = Take(*line.propeller,
                               line.propellerLabel,
                               "propeller",
                               m_propellers,
                               m_newPropellers,
                               line.number,
                               decimal,
                               isNew))
            line.reasons.push_back(std::move(*reason));
        else if (isNew)
            noteMissing(MissingRecord::Kind::Propeller, line.propellerLabel, true);
    }
}

// The pointer leads into a map, whose entries stay put while later lines add theirs. A setup the
// file defines has no id from the log until `create` has run.
const BoatSetup* CsvRecords::setup(const std::string& name) const
{
    if (const auto old = m_setups.find(name); old != m_setups.end())
        return &old->second;
    const auto created = m_newSetups.find(name);
    return created == m_newSetups.end() ? nullptr : &created->second.first;
}

const Propeller* CsvRecords::propeller(const std::string& label) const
{
    if (const auto old = m_propellers.find(label); old != m_propellers.end())
        return &old->second;
    const auto created = m_newPropellers.find(label);
    return created == m_newPropellers.end() ? nullptr : &created->second.first;
}

// A setup and a propeller of the same name are separate entries. For a repeated one, the `defined`
// of the first call stands.
void CsvRecords::noteMissing(MissingRecord::Kind kind, const std::string& name, bool defined)
{
    if (std::none_of(m_missing.begin(), m_missing.end(), [&](const MissingRecord& m) {
            return m.kind == kind && m.name == name;
        }))
        m_missing.push_back({kind, name, defined});
}

void CsvRecords::create(sqlite3* db, ImportOutcome& outcome)
{
    // The names were checked against the log inside this transaction, so
    // they are free; the notes do not travel.
    for (auto& [name, created] : m_newSetups) {
        // The id goes back into the stored record, so pointers handed out by `setup` see it too.
        // Records are inserted in name order, not in file order.
        created.first.id = InsertSetup(db, created.first);
        ++outcome.createdSetups;
    }
    for (auto& [label, created] : m_newPropellers) {
        created.first.id = InsertPropeller(db, created.first);
        ++outcome.createdPropellers;
    }
}

}  // namespace velkaro::triallog
