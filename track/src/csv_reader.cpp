// CSV files of GPS logging apps: the time, latitude, longitude and speed
// columns are found by their header names, in any order and among any other
// columns. The field separator is what the header uses most of (',', ';' or
// a tab); with ';' or a tab the decimals may be ','. Times are ISO 8601
// (UTC unless they name a zone), a date and a time column, or Unix seconds
// or milliseconds. A speed is in the unit its header names (km/h, mph, knots)
// and in m/s otherwise, as the phones' location services give it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line_reader.h"
#include "readers.h"
#include "text.h"

namespace velkaro::track::detail {
namespace {

// Splits one line; quoted fields may hold the separator and "" for a quote.
std::vector<std::string> Split(std::string_view line, char separator)
{
    // Starting with one empty field and adding one per separator keeps empty columns in place:
    // "a,,b" gives three fields, so the header's indexes fit the rows.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                // Steps over the second quote of the pair, which would otherwise end the quoted
                // part.
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// With no candidate in the header the result is ','. The comparison is strict, so on a tie the
// earlier candidate in the list wins.
char Separator(std::string_view header)
{
    char best = ',';
    std::size_t most = 0;
    for (const char candidate : {',', ';', '\t'}) {
        const auto count = static_cast<std::size_t>(std::count(header.begin(), header.end(), candidate));
        if (count > most) {
            most = count;
            best = candidate;
        }
    }
    return best;
}

bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Zero-based field indexes, empty where the header has no such column. A speed read from a row is
// multiplied by speedToMps.
struct Columns {
    std::optional<std::size_t> time{};
    std::optional<std::size_t> date{};
    std::optional<std::size_t> latitude{};
    std::optional<std::size_t> longitude{};
    std::optional<std::size_t> speed{};
    double speedToMps = 1;
};

// The first column that fits a role keeps it, and a column takes one role at most. Time is tested
// before date, so "datetime" becomes the time column.
Columns FindColumns(const std::vector<std::string>& header)
{
    Columns columns;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = Lower(Trim(header[i]));
        // These names may contain "time" without being a clock: "elapsed time" or "timezone" must
        // not take the role from the real time column.
        const bool notClock = Has(name, "elapsed") || Has(name, "duration") || Has(name, "lap") || Has(name, "zone");
        if (!columns.time && !notClock && (Has(name, "time") || name == "utc")) {
            columns.time = i;
        } else if (!columns.date && name.starts_with("date")) {
            columns.date = i;
        } else if (!columns.latitude && name.starts_with("lat")) {
            columns.latitude = i;
        } else if (!columns.longitude && (name.starts_with("lon") || name.starts_with("lng"))) {
            columns.longitude = i;
        } else if (!columns.speed && (Has(name, "speed") || name.starts_with("sog")) && !Has(name, "vert") &&
                   !Has(name, "max") && !Has(name, "avg") && !Has(name, "average")) {
            // Vertical, maximum and average speeds were turned away by the condition, since they
            // are not the speed at the point.
            columns.speed = i;
            if (Has(name, "km/h") || Has(name, "kmh") || Has(name, "kph")) {
                // 36 km/h becomes 10 m/s.
                columns.speedToMps = 1 / 3.6;
            } else if (Has(name, "mph")) {
                columns.speedToMps = 0.44704;
            } else if (Has(name, "knot") || Has(name, "(kn)") || Has(name, "kts") || Has(name, "(kt)") ||
                       name.ends_with("_kn") || name.ends_with(" kn")) {
                // A knot is one nautical mile, 1852 m, per hour.
                columns.speedToMps = 1852.0 / 3600.0;
            }
        }
    }
    // A lone "date" column holding the whole time stamp.
    if (!columns.time && columns.date) {
        // Moved rather than copied: with both roles set, ReadTime would join the field to itself.
        columns.time = columns.date;
        columns.date.reset();
    }
    return columns;
}

// With a date column the two fields are joined into one ISO time, "2026/06/14" and "10:32:05"
// giving "2026-06-14T10:32:05"; Unix numbers are tried only without one.
std::optional<std::int64_t> ReadTime(std::string_view text, std::optional<std::string_view> date)
{
    text = Trim(text);
    if (date) {
        std::string joined(Trim(*date));
        for (char& c : joined) {
            c = c == '/' ? '-' : c;
        }
        joined += 'T';
        joined += text;
        return ReadUtcTime(joined);
    }
    if (!text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos) {
        const auto number = ReadDecimal(text);
        // The bound keeps the result well inside 64 bits: seconds are below 1e11 before they are
        // multiplied by 1000.
        if (!number || *number >= 1e14) {
            return std::nullopt;
        }
        // Unix milliseconds from 1973 on are above 1e11; seconds stay below it until 5138.
        const double ms = *number >= 1e11 ? *number : *number * 1000;
        // Rounding keeps fractions of a second: 1781433125.25 gives 1781433125250.
        return std::llround(ms);
    }
    return ReadUtcTime(text);
}

// A decimal point is tried first, then a decimal comma, so "52,5" reads as 52.5 in a file
// separated by ';'.
std::optional<double> ReadField(std::string_view text, char separator)
{
    auto value = ReadDecimal(text);
    if (!value && separator != ',') {
        value = ReadDecimal(text, ',');
    }
    return value;
}

// One row below the header into `sink`: false ends the read.
bool ReadRow(std::string_view line, std::int64_t number, const Columns& columns, char separator, PointSink& sink,
             std::int64_t& withoutPosition)
{
    // The views handed out by `field` point into these strings, so they must live until the row is
    // done.
    const std::vector<std::string> fields = Split(line, separator);
    auto field = [&fields](std::optional<std::size_t> at) -> std::string_view {
        // A column the header lacks and a row too short to reach it both give an empty text, which
        // the checks below treat as a missing value.
        return at && *at < fields.size() ? std::string_view(fields[*at]) : std::string_view();
    };
    // Only a row with both coordinates empty is skipped; with just one empty it goes on and fails
    // as not two numbers.
    if (Trim(field(columns.latitude)).empty() && Trim(field(columns.longitude)).empty()) {
        // The count belongs to the caller and runs over the whole file, so a long stretch without
        // a fix gives one note.
        if (++withoutPosition == 1) {
            sink.note(number, "a row without a position (left out, as are any more)");
        }
        return true;
    }
    if (Trim(field(columns.time)).empty()) {
        return sink.addWithoutTime(number);
    }
    const auto time = ReadTime(field(columns.time), columns.date ? std::optional(field(columns.date)) : std::nullopt);
    if (!time) {
        return sink.fail(number, "the time \"" + std::string(field(columns.time)) + "\" is not a time");
    }
    const auto latitude = ReadField(field(columns.latitude), separator);
    const auto longitude = ReadField(field(columns.longitude), separator);
    if (!latitude || !longitude) {
        return sink.fail(number,
                         "the position \"" + std::string(field(columns.latitude)) + "\", \"" +
                             std::string(field(columns.longitude)) + "\" is not two numbers");
    }
    TrackPoint point{.timeMs = *time, .latitude = *latitude, .longitude = *longitude};
    // An empty speed is no error: speedMps stays NaN, and the track then no longer counts as
    // having a reported speed at every point.
    if (const std::string_view speed = Trim(field(columns.speed)); !speed.empty()) {
        const auto value = ReadField(speed, separator);
        if (!value) {
            return sink.fail(number, "the speed \"" + std::string(speed) + "\" is not a number");
        }
        point.speedMps = *value * columns.speedToMps;
    }
    return sink.add(point, number);
}

}  // namespace

// The first line that is not blank is the header and settles the separator and columns; each later
// one is a row. Reading stops at the first failure.
void ReadCsv(std::istream& in, PointSink& sink)
{
    LineReader lines(in);
    std::optional<Columns> columns;
    char separator = ',';
    std::int64_t withoutPosition = 0;
    while (const auto text = lines.next()) {
        std::string_view line = *text;
        // A UTF-8 byte order mark would stick to the first column name, and "lat" would no longer
        // be found at its start.
        if (lines.lineNumber() == 1 && line.starts_with("\xEF\xBB\xBF")) {
            line.remove_prefix(3);
        }
        if (Trim(line).empty()) {
            continue;
        }
        // Columns being unset is what marks the header as still to come.
        if (!columns) {
            separator = Separator(line);
            columns = FindColumns(Split(line, separator));
            if (!columns->time || !columns->latitude || !columns->longitude) {
                sink.fail(lines.lineNumber(),
                          "the header names no time, latitude and longitude columns (looked for "
                          "\"time\", \"lat\", \"lon\" or \"lng\" in its names)");
                return;
            }
            continue;
        }
        // A number cut short can still parse, 13.405 as 13.4, so the row is dropped instead of
        // giving a wrong point. The loop is left by break so that the checks after it still run.
        if (lines.lastLineOpen()) {
            sink.note(lines.lineNumber(), "the last row has no line end, so it may be cut off (left out)");
            break;
        }
        if (!ReadRow(line, lines.lineNumber(), *columns, separator, sink, withoutPosition)) {
            return;
        }
    }
    // The loop also ends when the line reader meets a problem, so that is asked first; otherwise a
    // problem before the header would be reported as an empty file. A file of blank lines counts
    // as empty too.
    if (lines.problem()) {
        sink.fail(lines.lineNumber(), *lines.problem());
    } else if (!columns) {
        sink.fail(0, "the file is empty");
    }
}

}  // namespace velkaro::track::detail
