#pragma once

// The load and the conditions a run or a hole shot was made in, as rows of
// a record form (a framed group of their own) and read back from them.
// Every one of them is optional: an empty field is "not given", which the
// like-for-like filters leave out rather than guess.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "trial_log/record_dialog.h"

namespace velkaro::triallog {
struct Conditions;
}  // namespace velkaro::triallog

namespace velkaro::ui {

// The group heading and its fields, kConditionsFieldCount of them.
std::vector<RecordDialog::Field> ConditionsFields(const triallog::Conditions& start, char separator);
inline constexpr int kConditionsFieldCount = 12;

// Reads the fields from `first` on into `conditions`; what is not a number
// (or not a whole one) is named.
std::optional<QString> ReadConditions(const QStringList& values, int first, char separator,
                                      triallog::Conditions& conditions);

// An empty field is not given (nullopt, no message); anything else must
// read as a number: "The tank \"200 l\" is not a number."
std::optional<QString> ReadOptionalNumber(const QString& text, const char* what, char separator,
                                          std::optional<double>& into);

// "l/h", "US gal/h", in the order of FuelFlowUnit.
QStringList FuelFlowUnitNames();

}  // namespace velkaro::ui
