#pragma once

// What the window says around a CSV import: the question before it creates
// the setups and propellers a file defines, and what the import did.

#include <QString>

#include <vector>

#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

// "The file names 1 setup and 3 propellers this log does not have: setup
// "Ski boat", propellers "A", "B" and "C". Create them and import the runs?"
QString MissingQuestion(const std::vector<triallog::MissingRecord>& missing);

// "17 runs were added, 3 were already in the log and were skipped.", with
// what was created before it; `shownPath` names a file that added nothing.
QString ImportedText(const triallog::ImportOutcome& outcome, const QString& shownPath);

}  // namespace velkaro::ui
