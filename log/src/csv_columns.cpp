#include "csv_columns.h"

#include <string_view>

#include "csv.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

namespace {

// A spreadsheet takes a cell that starts with one of these as a formula, so
// a note such as "=HYPERLINK(...)" would run when the file is opened. Such a
// text is written after an apostrophe, which spreadsheets show as text; the
// import takes the apostrophe off again, so a log's texts come back as they
// were. A text that starts with an apostrophe gets one more for the same
// reason.
constexpr std::string_view kFormulaStarts = "=+-@\t\r'";

}  // namespace

std::string GuardedText(const std::string& text)
{
    return !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos ? "'" + text : text;
}

std::string UnguardedText(const std::string& text)
{
    return text.size() > 1 && text.front() == '\'' && kFormulaStarts.find(text[1]) != std::string_view::npos
               ? text.substr(1)
               : text;
}

std::string CsvHeader(char fieldSeparator, std::size_t columns)
{
    std::string header;
    for (std::size_t i = 0; i < columns; ++i) {
        if (i > 0)
            header += fieldSeparator;
        header += csv::Field(kCsvColumns[i], fieldSeparator);
    }
    return header;
}

char CsvFieldSeparator(char decimalSeparator) { return decimalSeparator == ',' ? ';' : ','; }

}  // namespace velkaro::triallog
