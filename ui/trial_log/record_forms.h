#pragma once

// The forms a setup, a propeller and a run of the test log are typed into
// (each a RecordDialog), and the question asked before a change works out
// earlier runs again. A form reads its numbers by the calculator's rules
// with the given separator and says what is not a number; what it hands to
// `save` is stored while it is open, so a value the log refuses is shown
// with the form still open and what the user typed still there.
//   "1,87" with ',' is a gear ratio of 1.87; "1,87" with '.' is "not a number".
// A run's date is read in the locale's short form or ISO and stored as ISO.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "velkaro/core/run_date.h"  // RegionalDateForm

class QWidget;

namespace velkaro::triallog {
struct BoatSetup;
struct Propeller;
struct RunInput;
struct LogFailure;
template <class T>
struct Outcome;
}  // namespace velkaro::triallog

namespace velkaro::ui {

// The engine list as choices ("Mariner 2-stroke 20, 1999") and each
// engine's gear ratio as written there.
struct EngineChoices {
    QStringList names;
    std::vector<std::string> gearRatios;
};
EngineChoices ReadEngineChoices();

// Stores what the form holds: nullopt when it is stored, else a text shown
// with the form kept open (empty: the user said no to a question).
template <class Record>
using SaveRecord = std::function<std::optional<QString>(const Record&)>;

// Each returns what was stored, or nullopt when the form was cancelled.
std::optional<triallog::BoatSetup> AskForSetup(QWidget* parent, const QString& title, const triallog::BoatSetup& start,
                                               const EngineChoices& engines, char separator,
                                               const SaveRecord<triallog::BoatSetup>& save);
std::optional<triallog::Propeller> AskForPropeller(QWidget* parent, const QString& title,
                                                   const triallog::Propeller& start, char separator,
                                                   const SaveRecord<triallog::Propeller>& save);
// The run's setup and propeller are chosen from `setups` and `propellers`
// (not empty).
std::optional<triallog::RunInput> AskForRun(QWidget* parent, const QString& title, const triallog::RunInput& start,
                                            const std::vector<triallog::BoatSetup>& setups,
                                            const std::vector<triallog::Propeller>& propellers, char separator,
                                            const SaveRecord<triallog::RunInput>& save);

// Before the derived values of earlier runs change: nullopt to go on, an
// empty text when the user said no, or the log's message when the runs
// could not be counted. `question` has a last %-argument for the runs
// ("the run", "the 12 runs").
std::optional<QString> AskBeforeRework(const triallog::Outcome<std::int64_t>& counted, const QString& title,
                                       const QString& question);

// The locale's short date for the core: the order of day, month and year in
// its format ("dd.MM.yy") and the character after the first of them.
RegionalDateForm RegionalDate();

// The log's message as a form shows it.
QString RefusedBecause(const triallog::LogFailure& failure);

}  // namespace velkaro::ui
