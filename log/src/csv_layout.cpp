/*
 * Works out how a CSV text is laid out before its lines are read. HeaderSeparator looks at the raw
 * text, since the separator must be known before the text can be split into records. LayoutOf then
 * maps the header's names to field positions, and FileDecimal uses that map to find the first
 * decimal mark in the data. ReadFileNumber applies the mark found to one field at a time.
 */
#include "csv_layout.h"

#include <algorithm>

#include "failures.h"
#include "velkaro/core/number_text.h"

namespace velkaro::triallog {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The columns whose numbers are read (the derived ones are worked out again).
constexpr std::array<CsvColumn, 20> kNumberColumns = {
    kRpmColumn,    kOneWayColumn,   kOtherWayColumn,   kGearRatioColumn, kWotFromColumn,
    kWotToColumn,  kDiameterColumn, kPitchColumn,      kBladesColumn,    kFuelFlowColumn,
    kPeopleColumn, kLoadColumn,     kFuelAboardColumn, kTrimColumn,      kMountingHoleColumn,
    kWaterColumn,  kAirColumn,      kWindColumn,       kTankColumn,      kPlaningSpeedColumn};

}  // namespace

std::optional<char> HeaderSeparator(std::string_view text)
{
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    // The first column's name must be followed by one more character, the separator; the size
    // check keeps the index below inside the text.
    const std::string_view first = kCsvColumns[kDateTimeColumn];
    if (!text.starts_with(first) || text.size() == first.size())
        return std::nullopt;
    const char separator = text[first.size()];
    return separator == ',' || separator == ';' ? std::optional<char>(separator) : std::nullopt;
}

std::optional<CsvLayout> LayoutOf(const csv::Record& header)
{
    const std::vector<std::string>& names = header.fields;
    // The size is tested first, as std::equal would otherwise read past the end of a short header.
    if (names.size() < kCsvReadColumns ||
        !std::equal(kCsvColumns.begin(), kCsvColumns.begin() + kCsvReadColumns, names.begin()))
        return std::nullopt;
    CsvLayout layout;
    layout.fields = names.size();
    for (std::size_t field = 0; field < names.size(); ++field) {
        const auto known = std::find(kCsvColumns.begin(), kCsvColumns.end(), names[field]);
        // An unknown column still takes up its position and counts in `fields`, so the columns
        // after it keep their right index.
        if (known == kCsvColumns.end())
            continue;
        const auto column = static_cast<std::size_t>(known - kCsvColumns.begin());
        if (layout.at[column])
            return std::nullopt;
        layout.at[column] = field;
    }
    return layout;
}

char FileDecimal(const csv::Parsed& parsed, const CsvLayout& layout, char fieldSeparator)
{
    // A ',' cannot be both separator and decimal mark, so the data need not be searched.
    if (fieldSeparator == ',')
        return '.';
    for (std::size_t r = 1; r < parsed.records.size(); ++r) {
        const std::vector<std::string>& fields = parsed.records[r].fields;
        for (const CsvColumn column : kNumberColumns) {
            // Lines with too few fields are still in the records here, as CsvLineReader refuses
            // them only later.
            if (!layout.at[column] || *layout.at[column] >= fields.size())
                continue;
            const std::string& field = fields[*layout.at[column]];
            // The first mark decides for the whole file: "5,5" gives ',', and a later "5.500" is
            // then refused by ReadFileNumber, not read as 5.5 or 5500.
            const std::size_t mark = field.find_first_of(",.");
            if (mark != std::string::npos)
                return field[mark];
        }
    }
    return ',';
}

std::optional<double> ReadFileNumber(const std::string& field, const char* what, std::size_t fieldIndex, char decimal,
                                     std::string& problem)
{
    const char other = decimal == ',' ? '.' : ',';
    if (field.find(other) != std::string::npos) {
        problem = std::string("the ") + what + " " + Quoted(field) + " (column " + std::to_string(fieldIndex + 1) +
                  ") is ambiguous: the file's decimals are '" + decimal + "'";
        return std::nullopt;
    }
    const std::optional<double> value = ReadNumber(field, decimal);
    if (!value)
        problem = std::string("the ") + what + " " + Quoted(field) + " is not a number";
    return value;
}

}  // namespace velkaro::triallog
