// The test log's runs written as CSV text.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "csv.h"
#include "csv_columns.h"
#include "log_impl.h"
#include "run_values.h"
#include "statement.h"
#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

Outcome<std::string> TrialLog::exportCsv(std::optional<RowId> setupId, char decimalSeparator) const
{
    return m_impl->guarded([&] {
        const char separator = CsvFieldSeparator(decimalSeparator);
        std::string out = "\xEF\xBB\xBF" + CsvHeader(separator, kCsvColumns.size()) + "\r\n";
        Statement rows(m_impl->db,
                       "SELECT r.date_time, s.name, p.label, r.engine_rpm, r.speed_one_way, r.speed_other_way, "
                       "r.unit, r.note, r.two_way_speed, r.theoretical_kmh, r.slip_percent FROM run r "
                       "JOIN setup s ON s.id = r.setup_id JOIN propeller p ON p.id = r.propeller_id "
                       "WHERE ?1 IS NULL OR r.setup_id = ?1 ORDER BY s.name, r.date_time, r.id");
        if (setupId)
            rows.bind(1, *setupId);
        while (rows.step()) {
            const std::array<std::string, 11> fields = {GuardedText(rows.text(0)),
                                                        GuardedText(rows.text(1)),
                                                        GuardedText(rows.text(2)),
                                                        WriteNumber(rows.real(3), decimalSeparator),
                                                        WriteNumber(rows.real(4), decimalSeparator),
                                                        rows.isNull(5) ? std::string()
                                                                       : WriteNumber(rows.real(5), decimalSeparator),
                                                        SpeedUnitName(UnitFromCode(rows.integer(6))),
                                                        GuardedText(rows.text(7)),
                                                        WriteNumber(rows.real(8), decimalSeparator),
                                                        WriteNumber(rows.real(9), decimalSeparator),
                                                        WriteNumber(rows.real(10), decimalSeparator)};
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i > 0)
                    out += separator;
                out += csv::Field(fields[i], separator);
            }
            out += "\r\n";
        }
        return out;
    });
}

}  // namespace velkaro::triallog
