#pragma once

// The test log's CSV layout, shared by its export and import: the columns
// and their header line, and the guard that keeps a spreadsheet from taking
// a text for a formula.

#include <array>
#include <cstddef>
#include <string>

namespace velkaro::triallog {

inline constexpr std::array<const char*, 11> kCsvColumns = {"Date and time",
                                                            "Setup",
                                                            "Propeller",
                                                            "RPM",
                                                            "Speed one way",
                                                            "Speed other way",
                                                            "Unit",
                                                            "Note",
                                                            "Two-way speed",
                                                            "Theoretical speed km/h",
                                                            "Slip %"};
// An imported file may leave out the columns the log works out.
inline constexpr std::size_t kCsvReadColumns = 8;

// The text as a field shows it, after an apostrophe where it needs one.
std::string GuardedText(const std::string& text);
// A field's text with the guard's apostrophe taken off again.
std::string UnguardedText(const std::string& text);

// The header line of the first `columns` columns, without a line end.
std::string CsvHeader(char fieldSeparator, std::size_t columns);

}  // namespace velkaro::triallog
