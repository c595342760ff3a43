#pragma once

// A CSV import of many runs, run off the window's thread: a dialog shows how
// far it has got once it takes longer than a moment, and its Cancel button
// stops it with nothing added. The window stays drawn meanwhile; its input
// waits, as under any modal dialog.

#include <QString>

#include <string_view>

#include "velkaro/log/test_log.h"

class QWidget;

namespace velkaro::ui {

// Imports `text` into `log` through a second connection, used by the
// import's own thread only, and returns when it has ended. `label` says what
// is imported, e.g. "Importing /home/anna/runs.csv…". `log` sees the new runs
// as soon as this returns.
testlog::ImportOutcome ImportWithProgress(QWidget* parent, const QString& label, const testlog::TestLog& log,
                                          std::string_view text, char decimalSeparator);

}  // namespace velkaro::ui
