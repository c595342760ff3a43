// The test log's runs written as CSV text, each line with its setup and
// propeller, so that another log can take it without them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "csv.h"
#include "csv_columns.h"
#include "log_impl.h"
#include "run_values.h"
#include "statement.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/planner.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

namespace {

// The glue goes in only once something has been joined, so "a" and "b" with "; " give "a; b", and
// an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& texts, const char* glue)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : glue) + text;
    return joined;
}

// Always quoted, so that a reader that splits on the separator alone still
// sees one field when a ',' file holds "; "-joined warnings.
std::string AlwaysQuoted(const std::string& text)
{
    // A run without warnings gets a truly empty field, not a pair of quotes.
    if (text.empty())
        return text;
    std::string out = "\"";
    for (const char c : text) {
        // A quote inside the text is doubled, as CSV asks: a "b" becomes "a ""b""".
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// One run's line as fields, from the export's row: the run's readings,
// its figures and warnings worked out again, its setup and propeller, its
// status, and its kind, fuel flow and conditions.
std::array<std::string, kCsvColumnCount> FieldsOf(const Statement& rows, char decimal)
{
    // The column numbers here and below are positions in the SELECT of exportCsv, so a change to
    // that list must be followed here.
    const auto number = [&](int column) { return WriteNumber(rows.real(column), decimal); };
    const auto optionalNumber = [&](int column) { return rows.isNull(column) ? std::string() : number(column); };
    const auto derived = [&](int column) { return WriteTwoDecimals(rows.real(column), decimal); };
    // The stored code is clamped into the list before it is used as an index: with two words, -1
    // gives the first and 7 the second, never a read past the end.
    const auto word = [&](const auto& words, int column) {
        return std::string(words[static_cast<std::size_t>(
            std::clamp<std::int64_t>(rows.integer(column), 0, static_cast<std::int64_t>(words.size()) - 1))]);
    };
    // A unit means nothing without its value, so it is left empty when the column `given` is null.
    const auto wordIfGiven = [&](const auto& words, int column, int given) {
        return rows.isNull(given) ? std::string() : word(words, column);
    };
    // Only what the warnings are worked out from is filled in; the other members keep their
    // defaults.
    RunInput input;
    input.engineRpm = rows.real(3);
    input.speedOneWay = rows.real(4);
    input.speedOtherWay = rows.optionalReal(5);
    input.unit = UnitFromCode(rows.integer(6));
    input.kind = rows.integer(24) == 1 ? RunKind::Cruise : RunKind::FullThrottle;
    const RunContext context{
        rows.real(13), rows.optionalReal(14), rows.optionalReal(15), rows.real(19), rows.integer(21) != 0};
    // The order is that of the header's columns, which is not quite the row's. The warnings have
    // no row column, so from there on a field stands one place after its source (engine: row
    // column 12, field 13). The status takes two row columns, 22 and 23, which brings the two back
    // in step from the kind at 24.
    return {GuardedText(rows.text(0)),
            GuardedText(rows.text(1)),
            GuardedText(rows.text(2)),
            number(3),
            number(4),
            optionalNumber(5),
            SpeedUnitName(input.unit),
            GuardedText(rows.text(7)),
            derived(8),
            derived(9),
            derived(10),
            derived(11),
            Joined(WarningsOf(Evaluate(input, context)), "; "),
            GuardedText(rows.text(12)),
            number(13),
            optionalNumber(14),
            optionalNumber(15),
            GuardedText(rows.text(16)),
            GuardedText(rows.text(17)),
            number(18),
            number(19),
            std::to_string(rows.integer(20)),
            context.cupped ? "yes" : "no",
            kCsvStatuses[static_cast<std::size_t>(
                StatusOf(rows.integer(22) != 0, !input.speedOtherWay, rows.integer(23) != 0))],
            word(kCsvKinds, 24),
            optionalNumber(25),
            wordIfGiven(kCsvFuelFlowUnits, 26, 25),
            optionalNumber(27),
            optionalNumber(28),
            optionalNumber(29),
            wordIfGiven(kCsvFuelAboardUnits, 30, 29),
            optionalNumber(31),
            optionalNumber(32),
            optionalNumber(33),
            optionalNumber(34),
            optionalNumber(35),
            word(kCsvWindDirections, 36),
            GuardedText(rows.text(37)),
            optionalNumber(38),
            optionalNumber(39)};
}

}  // namespace

// Builds the whole text in memory, one line a run; without a setup id the runs of every setup are
// written.
Outcome<std::string> TrialLog::exportCsv(std::optional<RowId> setupId, char decimalSeparator) const
{
    return m_impl->guarded([&] {
        const char separator = CsvFieldSeparator(decimalSeparator);
        // The byte order mark comes before the header, and HeaderSeparator skips it when the file
        // is read back.
        std::string out = "\xEF\xBB\xBF" + CsvHeader(separator, kCsvColumns.size()) + "\r\n";
        // FieldsOf reads these columns by position, so a new one belongs at the end. The id
        // settles the order of runs with the same setup name and date.
        Statement rows(m_impl->db,
                       "SELECT r.date_time, s.name, p.label, r.engine_rpm, r.speed_one_way, r.speed_other_way, "
                       "r.unit, r.note, r.two_way_speed, r.theoretical_kmh, r.slip_percent, r.two_way_kmh, "
                       "s.engine, s.gear_ratio, s.wot_from, s.wot_to, "
                       "p.maker, p.model, p.diameter, p.pitch, p.blades, p.cupped, r.set_aside, r.flagged, r.kind, "
                       "r.fuel_flow, r.fuel_flow_unit, r.people, r.load_kg, r.fuel_aboard, r.fuel_aboard_unit, "
                       "r.trim, r.mounting_hole, r.water_c, r.air_c, r.wind_kmh, r.wind_direction, r.sea_state, "
                       "s.tank_litres, s.planing_kmh FROM run r "
                       "JOIN setup s ON s.id = r.setup_id JOIN propeller p ON p.id = r.propeller_id "
                       "WHERE ?1 IS NULL OR r.setup_id = ?1 ORDER BY s.name, r.date_time, r.id");
        // A parameter left unbound is NULL in SQLite, which makes the WHERE clause true for every
        // run.
        if (setupId)
            rows.bind(1, *setupId);
        while (rows.step()) {
            const std::array<std::string, kCsvColumnCount> fields = FieldsOf(rows, decimalSeparator);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                // The separator goes before each field but the first: one at the end of the line
                // would count as an extra field, and CsvLineReader refuses a line whose field
                // count differs from the header's.
                if (i > 0)
                    out += separator;
                out += i == kWarningsColumn ? AlwaysQuoted(fields[i]) : csv::Field(fields[i], separator);
            }
            out += "\r\n";
        }
        return out;
    });
}

}  // namespace velkaro::triallog
