#pragma once

// How an imported CSV file is laid out: its field separator and decimal
// separator, both told from the file itself, and where each known column
// stands in its header.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "csv.h"
#include "csv_columns.h"

namespace velkaro::triallog {

// The field separator after "Date and time" at the start of the text (a byte
// order mark skipped): "Date and time;Setup;..." -> ';'. nullopt when the
// text does not start with the header.
std::optional<char> HeaderSeparator(std::string_view text);

struct CsvLayout {
    // The field of each known column; nullopt where the file has none.
    std::array<std::optional<std::size_t>, kCsvColumnCount> at{};
    std::size_t fields = 0;  // the header's

    bool has(CsvColumn column) const { return at[column].has_value(); }
};

// nullopt when the header does not start with the kCsvReadColumns columns
// in order, or names a known column twice. A column it does not know (from a
// newer version) is passed over.
std::optional<CsvLayout> LayoutOf(const csv::Record& header);

// The numbers' decimal separator: '.' in a ',' file; in a ';' file the mark
// of the first number (of the columns read) that holds ',' or '.', and ','
// when none does.
char FileDecimal(const csv::Parsed& parsed, const CsvLayout& layout, char fieldSeparator);

// A field of a number column read with the file's decimal separator; on
// failure `problem` says why, naming the column as the header counts it
// from 1: "the RPM \"5.500\" (column 4) is ambiguous: the file's decimals are
// ','", "the RPM \"55OO\" is not a number".
std::optional<double> ReadFileNumber(const std::string& field, const char* what, std::size_t fieldIndex, char decimal,
                                     std::string& problem);

}  // namespace velkaro::triallog
