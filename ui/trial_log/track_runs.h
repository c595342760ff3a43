#pragma once

// The runs a GPS track proposes for the test log, and the log's run inputs
// built from the ones the user keeps. Without Qt: the import dialog shows
// these rows and hands back the user's choices.
//
// Each pair of reciprocal passes becomes one two-way run, each pass left
// over a one-way run, in the order of their first pass:
//   passes 1 2 3, pair (1, 2)  ->  "1 + 2" two-way, "3" one-way
// Every run keeps where it came from (TrackRunSource): the track file's name
// and the times of its passes, so that the log can tell a pass it already
// holds (RunInput::trackPasses). The run's note says it in words too:
//   "GPS track trial.gpx, pass 1 2026-06-14T10:32:05.0Z to 2026-06-14T10:33:05.0Z,
//    pass 2 2026-06-14T10:34:10.0Z to 2026-06-14T10:35:10.0Z"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "velkaro/core/planner.h"  // SpeedUnit
#include "velkaro/log/trial_log.h"
#include "velkaro/track/runs.h"

namespace velkaro::ui {

struct PassTimes {
    int number = 0;
    std::int64_t startMs = 0;  // UTC
    std::int64_t endMs = 0;

    friend bool operator==(const PassTimes&, const PassTimes&) = default;
};

// What identifies a run's passes in the track it came from.
struct TrackRunSource {
    std::string trackName;          // the file's name, without its folder
    std::vector<PassTimes> passes;  // one, or two for a two-way run

    friend bool operator==(const TrackRunSource&, const TrackRunSource&) = default;
};

struct ProposedRun {
    TrackRunSource source;
    std::vector<track::Pass> passes;  // one or two, in time order
    std::optional<double> twoWayKmh;
    std::optional<double> currentKmh;  // half the first pass's speed minus the second's
};

std::vector<ProposedRun> ProposeRuns(const track::Analysis& analysis, const std::string& trackName);

// "3", "3 + 4": how the plot and the table name a run's passes.
std::string PassNumbers(const ProposedRun& run);

// A speed in km/h as the log keeps it in `unit`: converted by the
// calculator's own constants, to 2 decimals.
double SpeedIn(double kmh, SpeedUnit unit);

// The note that says where an imported run came from.
std::string SourceNote(const TrackRunSource& source);

// A run the user keeps, with the RPM typed for it (empty: none typed).
struct ChosenRun {
    const ProposedRun* run = nullptr;
    std::string rpm;
};

struct RunChoices {
    triallog::RowId setupId = 0;
    triallog::RowId propellerId = 0;
    SpeedUnit unit = SpeedUnit::Kmh;
    char separator = '.';
    std::string rpmForAll;  // taken by every run without an RPM of its own
    // The local date and time of a UTC instant, as the log keeps it:
    // "2026-06-14T12:32:05".
    std::function<std::string(std::int64_t utcMs)> localTime;
};

// The log's inputs for the chosen runs, in their order, or why there are
// none: "Type the RPM of pass 3", "The RPM of passes 1 + 2 is not a number
// above 0".
struct BuiltRuns {
    std::vector<triallog::RunInput> inputs;
    std::vector<TrackRunSource> sources;  // beside each input
    std::optional<std::string> problem;
    std::vector<triallog::HoleShot> holeShots{};  // added with the runs
};
BuiltRuns BuildRunInputs(const std::vector<ChosenRun>& chosen, const RunChoices& choices);

}  // namespace velkaro::ui
