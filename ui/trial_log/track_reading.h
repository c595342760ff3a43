#pragma once

// A GPS track read and its runs found off the window's thread: a dialog
// shows how much of the file has been read once it takes longer than a
// moment, and its Cancel button stops the read. The window stays drawn
// meanwhile; its input waits, as under any modal dialog.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "velkaro/track/profile.h"
#include "velkaro/track/runs.h"

class QWidget;

namespace velkaro::ui {

struct TrackReading {
    std::optional<QString> failure;  // the reader's sentence, naming the file and the line or point
    bool cancelled = false;
    track::Analysis analysis;
    std::vector<track::SpeedSample> profile;  // for the plot
    std::int64_t firstPointMs = 0;            // UTC; the profile's seconds count from here
    std::vector<std::string> notes;           // what the reader left out
};

// Reads the track at `path`, timing hole shots as `holeShot` says;
// messages name it by its native path.
TrackReading ReadTrackWithProgress(QWidget* parent, const QString& path, const track::HoleShotOptions& holeShot = {});

// Called on the reading thread with the bytes read so far, after each
// block. Tests hold the read there until they have pressed Cancel; the
// program itself never sets one.
using TrackReadWatcher = std::function<void(std::int64_t bytes)>;
void SetTrackReadWatcher(TrackReadWatcher watcher);

}  // namespace velkaro::ui
