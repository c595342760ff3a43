#pragma once

// The setups and propellers a CSV import works its runs out with: the log's,
// and those the file defines that the log lacks, by name. A definition that
// contradicts the log or an earlier line is the line's reason to be refused.

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "csv_line.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

class CsvRecords {
public:
    // The log's setups and propellers, read once for the whole import.
    explicit CsvRecords(sqlite3* db);

    // Takes in what `line` defines: a setup or propeller the log lacks is
    // new the first time its name is defined; a definition that differs
    // from the log's or an earlier line's in what the runs are worked out
    // from (gear ratio; pitch, cup) adds its reason to the line, as does one
    // the log's checks refuse. The log's own are never changed: runs of one
    // name would otherwise mix two boats or two propellers.
    void takeDefinitions(CsvLine& line, char decimal);

    // nullptr when neither the log nor the file has it.
    const BoatSetup* setup(const std::string& name) const;
    const Propeller* propeller(const std::string& label) const;
    bool inLog(const CsvLine& line) const
    {
        return m_setups.contains(line.setupName) && m_propellers.contains(line.propellerLabel);
    }

    // Listed once, in the order the file names them.
    void noteMissing(MissingRecord::Kind kind, const std::string& name, bool defined);
    const std::vector<MissingRecord>& missing() const { return m_missing; }
    bool creates() const { return !m_newSetups.empty() || !m_newPropellers.empty(); }

    // Writes the new setups and propellers, which get their ids; counts them
    // in `outcome`.
    void create(sqlite3* db, ImportOutcome& outcome);

private:
    std::map<std::string, BoatSetup> m_setups;
    std::map<std::string, Propeller> m_propellers;
    // With the line that defines each.
    std::map<std::string, std::pair<BoatSetup, std::int64_t>> m_newSetups;
    std::map<std::string, std::pair<Propeller, std::int64_t>> m_newPropellers;
    std::vector<MissingRecord> m_missing;
};

}  // namespace velkaro::triallog
