/*
 * Answers calls on a test log without touching a file or a database. Open hands out no log, and
 * the calls that read or change setups, propellers and runs give back the one Io failure that
 * NotYet builds. What is answered directly is the path held in Impl, the read-only flag, the
 * schema version and the CSV field separator.
 */
#include "velkaro/log/test_log.h"

namespace velkaro::testlog {

namespace {

// The one source of the failure, so the kind and the message are the same whichever call was made.
LogFailure NotYet() { return {LogFailure::Kind::Io, "The test log is not available yet"}; }

}  // namespace

struct TestLog::Impl {
    std::filesystem::path path;
};

// Differs from the decimal separator in both cases: a comma as decimal mark gives ';', any other
// character gives ','.
char CsvFieldSeparator(char decimalSeparator) { return decimalSeparator == ',' ? ';' : ','; }

OpenOutcome TestLog::Open(const std::filesystem::path&, OpenMode, const OpenOptions&)
{
    // The log pointer is null here, so a caller has to look at the failure before using it.
    return {nullptr, NotYet(), std::nullopt};
}

TestLog::TestLog(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
TestLog::~TestLog() = default;
const std::filesystem::path& TestLog::path() const { return m_impl->path; }
bool TestLog::readOnly() const { return true; }
int TestLog::SchemaVersion() { return 1; }
// An Outcome carries an empty value beside the failure; a Status is the failure itself.
Outcome<std::vector<BoatSetup>> TestLog::setups() const { return {std::nullopt, NotYet()}; }
Outcome<BoatSetup> TestLog::setup(RowId) const { return {std::nullopt, NotYet()}; }
Outcome<RowId> TestLog::addSetup(const BoatSetup&) { return {std::nullopt, NotYet()}; }
Status TestLog::updateSetup(const BoatSetup&) { return NotYet(); }
Status TestLog::deleteSetup(RowId) { return NotYet(); }
Status TestLog::deleteSetupWithRuns(RowId) { return NotYet(); }
Outcome<std::vector<Propeller>> TestLog::propellers() const { return {std::nullopt, NotYet()}; }
Outcome<Propeller> TestLog::propeller(RowId) const { return {std::nullopt, NotYet()}; }
Outcome<RowId> TestLog::addPropeller(const Propeller&) { return {std::nullopt, NotYet()}; }
Status TestLog::updatePropeller(const Propeller&) { return NotYet(); }
Status TestLog::deletePropeller(RowId) { return NotYet(); }
Status TestLog::deletePropellerWithRuns(RowId) { return NotYet(); }
Outcome<RowId> TestLog::addRun(const RunInput&) { return {std::nullopt, NotYet()}; }
Outcome<std::vector<RowId>> TestLog::addRuns(const std::vector<RunInput>&) { return {std::nullopt, NotYet()}; }
Status TestLog::updateRun(RowId, const RunInput&) { return NotYet(); }
Status TestLog::deleteRun(RowId) { return NotYet(); }
Outcome<TestRun> TestLog::run(RowId) const { return {std::nullopt, NotYet()}; }
Outcome<std::int64_t> TestLog::runCount(RowId) const { return {std::nullopt, NotYet()}; }
Outcome<std::vector<TestRun>> TestLog::runs(RowId, std::int64_t, std::int64_t, RunOrder, bool) const
{
    return {std::nullopt, NotYet()};
}
Outcome<std::vector<PropellerComparison>> TestLog::compare(RowId, SpeedUnit, ComparisonColumn, bool) const
{
    return {std::nullopt, NotYet()};
}
Outcome<std::vector<ChartPoint>> TestLog::chartPoints(RowId, SpeedUnit, std::int64_t, std::int64_t) const
{
    return {std::nullopt, NotYet()};
}
Outcome<std::string> TestLog::exportCsv(std::optional<RowId>, char) const { return {std::nullopt, NotYet()}; }
// Counts no added run and lists no rejected line; the failure alone tells that nothing was
// imported.
ImportOutcome TestLog::importCsv(std::string_view, char) { return {0, {}, NotYet()}; }

}  // namespace velkaro::testlog
