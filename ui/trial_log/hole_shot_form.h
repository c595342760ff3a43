#pragma once

// The form a hole shot is typed into: its times, the speed the second one
// is timed to, how the bow rose, whether the propeller ventilated, and the
// load and conditions; on its own (with its date and propeller) or with a
// run of the setup, whose date and propeller it then takes.

#include <optional>
#include <vector>

#include "trial_log/record_forms.h"  // SaveRecord

namespace velkaro::triallog {
struct HoleShot;
struct Propeller;
struct TrialRun;
}  // namespace velkaro::triallog

namespace velkaro::ui {

// `propellers` is not empty; `runs` are the setup's, offered to go with.
std::optional<triallog::HoleShot> AskForHoleShot(QWidget* parent, const QString& title, const triallog::HoleShot& start,
                                                 const std::vector<triallog::Propeller>& propellers,
                                                 const std::vector<triallog::TrialRun>& runs, char separator,
                                                 const SaveRecord<triallog::HoleShot>& save);

}  // namespace velkaro::ui
