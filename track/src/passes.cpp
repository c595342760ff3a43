#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "steps.h"

namespace velkaro::track::detail {
namespace {

// Half a window of 8 s: long enough that a GPS's slowly drifting error reads
// as a few hundredths of a km/h, short enough that a turn is not smoothed
// into a pass (the trimming takes off what the window smears).
constexpr double kPassHalfWindow = 4;
// The track is sampled this far apart to measure a pass's length, so jitter
// across the course adds no length.
constexpr double kLengthStepSeconds = 5;
// A speed or heading out of the band for up to this long (or one point) does
// not end a pass: a wake crossed, a gust, a GPS glitch.
constexpr double kBridgeSeconds = 2;
// Two passes this close, alike in heading and speed, are one.
constexpr double kMergeSeconds = 15;

struct Stretch {
    std::size_t first;
    std::size_t last;
};

// The running sums of a stretch: its speeds and its headings as unit vectors.
struct Sums {
    double speed = 0;
    double east = 0;
    double north = 0;
    double count = 0;

    void take(const Velocity& v)
    {
        speed += v.kmh;
        east += v.east;
        north += v.north;
        count += 1;
    }
};

// Within the speed band around the mean, and within the heading tolerance
// of the mean heading (compared as cosines: no angle is worked out per point).
bool InBand(const Velocity& next, const Sums& sums, double cosTolerance, const PassOptions& options)
{
    const double mean = sums.speed / sums.count;
    const double length = std::sqrt(sums.east * sums.east + sums.north * sums.north);
    return std::fabs(next.kmh - mean) <= mean * options.speedPercent / 100 &&
           next.east * sums.east + next.north * sums.north >= cosTolerance * length;
}

// The longest stretch from `first` whose speeds lie within the band around
// the running mean and whose headings lie within the tolerance of the
// running mean heading, passing over brief excursions (kBridgeSeconds).
std::size_t Grow(const std::vector<Velocity>& velocity, const Motion& motion, std::size_t first,
                 const PassOptions& options)
{
    const double cosTolerance = std::cos(options.headingDegrees * std::numbers::pi / 180);
    Sums sums;
    sums.take(velocity[first]);
    std::size_t last = first;
    auto joined = [&](std::size_t i) {
        return i < velocity.size() && velocity[i].valid && motion.segment[i] == motion.segment[first];
    };
    auto inBand = [&](std::size_t i) { return InBand(velocity[i], sums, cosTolerance, options); };
    while (joined(last + 1)) {
        std::size_t next = last + 1;
        if (!inBand(next)) {
            std::size_t back = next + 1;
            while (joined(back) && !inBand(back) &&
                   (back == next + 1 || motion.seconds[back] - motion.seconds[next] <= kBridgeSeconds)) {
                ++back;
            }
            if (!joined(back) || !inBand(back) ||
                (back > next + 1 && motion.seconds[back] - motion.seconds[next] > kBridgeSeconds)) {
                break;
            }
            next = back;
        }
        sums.take(velocity[next]);
        last = next;
    }
    return last;
}

// Off the ends: speeds further than a third of the band from the median and
// headings further than a third of the tolerance from the mean (the last of
// the speeding up or of a turn, the first of the slowing down), then a fixed
// time.
std::optional<Stretch> Trim(const std::vector<Velocity>& velocity, const Motion& motion, Stretch stretch,
                            const PassOptions& options)
{
    std::vector<double> speeds;
    speeds.reserve(stretch.last - stretch.first + 1);
    double east = 0;
    double north = 0;
    for (std::size_t i = stretch.first; i <= stretch.last; ++i) {
        speeds.push_back(velocity[i].kmh);
        east += std::sin(velocity[i].headingDegrees * std::numbers::pi / 180);
        north += std::cos(velocity[i].headingDegrees * std::numbers::pi / 180);
    }
    std::nth_element(speeds.begin(), speeds.begin() + static_cast<std::ptrdiff_t>(speeds.size() / 2), speeds.end());
    const double median = speeds[speeds.size() / 2];
    const double heading = HeadingDegrees(east, north);
    auto settled = [&](std::size_t i) {
        return std::fabs(velocity[i].kmh - median) <= median * options.speedPercent / 300 &&
               HeadingDifference(velocity[i].headingDegrees, heading) <= options.headingDegrees / 3;
    };
    while (stretch.first < stretch.last && !settled(stretch.first)) {
        ++stretch.first;
    }
    while (stretch.last > stretch.first && !settled(stretch.last)) {
        --stretch.last;
    }
    const double from = motion.seconds[stretch.first] + options.trimSeconds;
    const double to = motion.seconds[stretch.last] - options.trimSeconds;
    while (stretch.first < stretch.last && motion.seconds[stretch.first] < from) {
        ++stretch.first;
    }
    while (stretch.last > stretch.first && motion.seconds[stretch.last] > to) {
        --stretch.last;
    }
    if (motion.seconds[stretch.last] - motion.seconds[stretch.first] < options.minSeconds) {
        return std::nullopt;
    }
    return stretch;
}

Pass Measure(const Track& track, const Motion& motion, Stretch stretch)
{
    const auto& points = track.points;
    Pass pass;
    pass.startMs = points[stretch.first].timeMs;
    pass.endMs = points[stretch.last].timeMs;
    const double seconds = motion.seconds[stretch.last] - motion.seconds[stretch.first];
    pass.headingDegrees = HeadingDegrees(motion.east[stretch.last] - motion.east[stretch.first],
                                         motion.north[stretch.last] - motion.north[stretch.first]);
    std::size_t sampled = stretch.first;
    for (std::size_t i = stretch.first + 1; i <= stretch.last; ++i) {
        if (i == stretch.last || motion.seconds[i] - motion.seconds[sampled] >= kLengthStepSeconds) {
            pass.lengthMetres += StepMetres(points[sampled], points[i]);
            sampled = i;
        }
    }
    bool reported = true;
    double integral = 0;
    for (std::size_t i = stretch.first; i < stretch.last && reported; ++i) {
        reported = !std::isnan(points[i].speedMps) && !std::isnan(points[i + 1].speedMps);
        integral += (points[i].speedMps + points[i + 1].speedMps) / 2 * (motion.seconds[i + 1] - motion.seconds[i]);
    }
    pass.fromReportedSpeed = reported;
    pass.speedKmh = (reported ? integral : pass.lengthMetres) / seconds * 3.6;
    return pass;
}

}  // namespace

std::vector<Pass> FindPasses(const Track& track, const Motion& motion, const PassOptions& options)
{
    const std::vector<Velocity> velocity = Smooth(motion, kPassHalfWindow, track.hasSpeed() ? &track : nullptr);
    std::vector<Stretch> stretches;
    std::vector<Pass> passes;
    std::size_t first = 0;
    while (first < velocity.size()) {
        if (!velocity[first].valid || velocity[first].kmh < options.minSpeedKmh) {
            ++first;
            continue;
        }
        const std::size_t last = Grow(velocity, motion, first, options);
        const auto steady = motion.seconds[last] - motion.seconds[first] >= options.minSeconds
                                ? Trim(velocity, motion, {first, last}, options)
                                : std::nullopt;
        if (!steady) {
            ++first;
            continue;
        }
        Pass pass = Measure(track, motion, *steady);
        // A pass broken for a few seconds (the GPS's error drifting out of
        // the band and back) is one pass when both parts agree.
        if (!stretches.empty() && motion.segment[stretches.back().last] == motion.segment[steady->first] &&
            motion.seconds[steady->first] - motion.seconds[stretches.back().last] <= kMergeSeconds &&
            HeadingDifference(pass.headingDegrees, passes.back().headingDegrees) <= options.headingDegrees &&
            std::fabs(pass.speedKmh - passes.back().speedKmh) <=
                std::max(pass.speedKmh, passes.back().speedKmh) * options.speedPercent / 100) {
            stretches.back().last = steady->last;
            passes.back() = Measure(track, motion, stretches.back());
        } else {
            stretches.push_back(*steady);
            passes.push_back(pass);
        }
        passes.back().number = static_cast<int>(passes.size());
        first = last + 1;
    }
    return passes;
}

}  // namespace velkaro::track::detail
