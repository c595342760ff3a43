#pragma once

// One line of an imported CSV file as read: the run with its setup and
// propeller by name, the setup and propeller the line defines, and the
// reasons it cannot be taken as it stands.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "csv.h"
#include "csv_layout.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

// One CSV line as read: the run with its setup and propeller by name, what
// the line says of them, and the reasons it cannot be taken as it stands.
struct CsvLine {
    std::int64_t number = 0;
    bool readable = false;  // the fields could be told apart at all
    RunInput run;
    std::string setupName;
    std::string propellerLabel;
    std::optional<BoatSetup> setup;
    std::optional<Propeller> propeller;
    // The line tries to define them, even if its definition is refused.
    bool definesSetup = false;
    bool definesPropeller = false;
    std::vector<std::string> reasons;  // of the line's own fields
};

// A setup is defined by a line that gives its gear ratio, a propeller by one
// that gives its pitch.
class CsvLineReader {
public:
    CsvLineReader(const CsvLayout& layout, char decimal) : m_layout(layout), m_decimal(decimal) {}

    CsvLine read(const csv::Record& record) const;

private:
    template <class Number, class Field>
    std::optional<BoatSetup> setupOf(CsvLine& line, const Number& number, const Field& field) const;
    template <class Number, class Field>
    std::optional<Propeller> propellerOf(CsvLine& line, const Number& number, const Field& field) const;
    template <class Number, class Field>
    RunInput measuresOf(CsvLine& line, const Number& number, const Field& field) const;

    const CsvLayout& m_layout;
    char m_decimal;
};

// A log message as the reason that follows a line's number: "The RPM must be
// a number above 0" -> "the RPM must be a number above 0".
std::string AsReason(std::string message);

}  // namespace velkaro::triallog
