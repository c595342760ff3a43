#pragma once

// The like-for-like choice of the test log: the comparison, the cruise
// curves, the hole shots and "Which propeller" narrowed to the runs made
// alike (people aboard, load within a tolerance, mounting hole, wind
// below a speed), asked in a small form and said in words beside it.
//   {people 2, load 300 ± 50} -> "Like for like: 2 aboard, load 300 ± 50 kg."

#include <QString>

#include <optional>

class QWidget;

namespace velkaro::triallog {
struct LikeForLike;
}  // namespace velkaro::triallog

namespace velkaro::ui {

// What was chosen, or nullopt when the form was cancelled. Every field
// left empty is not narrowed by.
std::optional<triallog::LikeForLike> AskForLikeForLike(QWidget* parent, const triallog::LikeForLike& start,
                                                       char separator);

QString LikeForLikeInWords(const triallog::LikeForLike& filter, char separator);

}  // namespace velkaro::ui
