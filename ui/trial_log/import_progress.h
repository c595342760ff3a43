#pragma once

// A CSV import of many runs, run off the window's thread: a dialog shows how
// far it has got once it takes longer than a moment, and its Cancel button
// stops it with nothing added. The window stays drawn meanwhile; its input
// waits, as under any modal dialog.

#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

#include "velkaro/log/trial_log.h"

class QWidget;

namespace velkaro::ui {

// Imports `text` into `log` through a second connection, used by the
// import's own thread only, and returns when it has ended. `label` says what
// is imported, e.g. "Importing /home/anna/runs.csv…". `log` sees the new runs
// as soon as this returns.
triallog::ImportOutcome ImportWithProgress(QWidget* parent, const QString& label, const triallog::TrialLog& log,
                                           std::string_view text, char decimalSeparator,
                                           const triallog::ImportChoices& choices = {});

// Called on the import's thread after each step is reported, before the
// import looks whether it was cancelled. Tests hold the import there until
// they have pressed Cancel, so that a busy machine cannot let the import
// finish first; the program itself never sets one.
using ImportStepWatcher = std::function<void(std::int64_t done)>;
void SetImportStepWatcher(ImportStepWatcher watcher);

}  // namespace velkaro::ui
