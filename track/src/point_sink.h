#pragma once

// Where every reader puts its points: one place that holds the track's
// rules (time present and strictly increasing, a plausible position, a
// bounded number of points) and words their failures alike for each format.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velkaro/track/track.h"

namespace velkaro::track::detail {

class PointSink {
public:
    explicit PointSink(std::string_view name) : m_name(name) {}

    // Takes the point read at `line`; false (with failure() set) ends the read.
    bool add(TrackPoint point, std::int64_t line);
    // A point the file holds without a time.
    bool addWithoutTime(std::int64_t line);
    void note(std::int64_t line, std::string_view text);
    bool fail(std::int64_t line, std::string_view text);
    bool failed() const { return m_failure.has_value(); }
    void startSegment() { m_segmentStart = true; }

    // The track, or the failure; "holds no points" when nothing was read.
    ReadOutcome finish(std::string_view noPoints);

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    Track m_track{};
    std::optional<std::string> m_failure{};
    std::int64_t m_notesLeftOut = 0;
    bool m_segmentStart = true;
};

}  // namespace velkaro::track::detail
