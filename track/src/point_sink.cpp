/*
 * Checks points one at a time against the track's rules and collects them, with notes, into the
 * outcome of a read. The first failure is kept and makes add() refuse whatever follows, so a
 * reader can stop at the first false. Notes do not stop a read. finish() comes last, because it
 * moves the track out of the sink.
 */
#include "point_sink.h"

#include <cmath>
#include <utility>

#include "text.h"

namespace velkaro::track::detail {
namespace {

// GPS time cannot be before 1980; a year beyond 2100 is a misread field.
constexpr std::int64_t kEarliestMs = 315532800000;  // 1980-01-01T00:00:00Z
// add() takes the earliest time itself but refuses this one.
constexpr std::int64_t kLatestMs = 4102444800000;   // 2100-01-01T00:00:00Z
constexpr std::size_t kMaxNotes = 20;

// Cuts to a tenth rather than rounding: 12345 gives "12.3", and 12000 gives "12".
std::string Seconds(std::int64_t ms)
{
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        text += '.';
        text += std::to_string(ms % 1000 / 100);
    }
    return text;
}

}  // namespace

bool PointSink::add(TrackPoint point, std::int64_t line)
{
    if (m_failure) {
        return false;
    }
    const std::size_t number = m_track.points.size() + 1;
    const std::string where = " at point " + std::to_string(number);
    // Stated as "not inside", so a NaN coordinate, which fails each comparison, is refused too.
    if (!(point.latitude >= -90 && point.latitude <= 90 && point.longitude >= -180 && point.longitude <= 180)) {
        return fail(line, "the position is outside -90..90 degrees latitude or -180..180 longitude" + where);
    }
    if (point.timeMs < kEarliestMs || point.timeMs >= kLatestMs) {
        return fail(line, "the time is not between 1980 and 2100" + where);
    }
    // NaN stands for a point without a speed and is let through.
    if (!std::isnan(point.speedMps) && !(point.speedMps >= 0 && point.speedMps < 200)) {
        return fail(line, "the speed is not between 0 and 200 m/s" + where);
    }
    if (!m_track.points.empty()) {
        const TrackPoint& last = m_track.points.back();
        if (point.timeMs == last.timeMs) {
            return fail(line, "the time " + WriteUtcTime(point.timeMs) + " repeats the previous point's" + where);
        }
        if (point.timeMs < last.timeMs) {
            return fail(line,
                        "the time goes back from " + WriteUtcTime(last.timeMs) + " to " + WriteUtcTime(point.timeMs) +
                            where);
        }
        // A gap is only noted: the point is still taken, and no new segment is started for it.
        if (point.timeMs - last.timeMs > kGapMs) {
            note(line, Seconds(point.timeMs - last.timeMs) + " s without points after " + WriteUtcTime(last.timeMs));
        }
    }
    if (m_track.points.size() >= kMaxPoints) {
        return fail(line,
                    "the track has more than " + std::to_string(kMaxPoints) +
                        " points, more than any trial; split it into shorter files");
    }
    // The sink sets this itself, whatever the caller passed. The flag is cleared only once a point
    // is accepted, and it begins true, so the first point starts a segment.
    point.segmentStart = m_segmentStart;
    m_segmentStart = false;
    m_track.points.push_back(point);
    return true;
}

bool PointSink::addWithoutTime(std::int64_t line)
{
    return fail(line,
                "point " + std::to_string(m_track.points.size() + 1) +
                    " has no time; passes need the time of every point");
}

void PointSink::note(std::int64_t line, std::string_view text)
{
    if (m_track.notes.size() < kMaxNotes) {
        m_track.notes.push_back(At(m_name, line, text));
    } else {
        ++m_notesLeftOut;
    }
}

bool PointSink::fail(std::int64_t line, std::string_view text)
{
    // Later failures do not replace the first. The constant false lets a caller write "return
    // fail(...)".
    if (!m_failure) {
        m_failure = At(m_name, line, text);
    }
    return false;
}

ReadOutcome PointSink::finish(std::string_view noPoints)
{
    if (m_failure) {
        return {.track = std::nullopt, .failure = m_failure};
    }
    if (m_track.points.empty()) {
        return {.track = std::nullopt, .failure = At(m_name, 0, noPoints)};
    }
    if (m_notesLeftOut > 0) {
        // Goes past the limit on purpose, so a full list ends with 21 notes.
        m_track.notes.push_back(At(m_name, 0, "and " + std::to_string(m_notesLeftOut) + " more notes like these"));
    }
    return {.track = std::move(m_track), .failure = std::nullopt};
}

}  // namespace velkaro::track::detail
