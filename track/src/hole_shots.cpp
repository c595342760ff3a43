#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "steps.h"

namespace velkaro::track::detail {
namespace {

// A window of 1 s: at 10 Hz the speed follows a launch within a few
// hundredths of a second and decimetres of jitter read as about 1 km/h; a
// slower track takes the point before and after.
constexpr double kHoleShotHalfWindow = 0.5;

// The time at which the speed, straight between points i-1 and i, reaches `kmh`.
double Crossing(const std::vector<double>& speed, const Motion& motion, std::size_t i, double kmh)
{
    const double before = speed[i - 1];
    const double after = speed[i];
    const double share = after > before ? (kmh - before) / (after - before) : 1;
    return motion.seconds[i - 1] + share * (motion.seconds[i] - motion.seconds[i - 1]);
}

struct Speeds {
    std::vector<double> kmh;
    std::vector<bool> valid;
};

// The reported speed over ground where every point has it: a receiver's
// Doppler speed leads a speed worked out from positions.
Speeds SpeedsOf(const Track& track, const Motion& motion)
{
    const std::size_t n = track.points.size();
    Speeds speeds{std::vector<double>(n), std::vector<bool>(n, true)};
    if (track.hasSpeed()) {
        for (std::size_t i = 0; i < n; ++i) {
            speeds.kmh[i] = track.points[i].speedMps * 3.6;
        }
        return speeds;
    }
    const std::vector<Velocity> velocity = Smooth(motion, std::max(kHoleShotHalfWindow, 1.5 * MedianStep(motion)));
    for (std::size_t i = 0; i < n; ++i) {
        speeds.kmh[i] = velocity[i].kmh;
        speeds.valid[i] = velocity[i].valid;
    }
    return speeds;
}

struct Launch {
    std::optional<double> toPlane;
    std::optional<double> toTarget;
    std::size_t end;  // the first point after the launch
};

// From `start` (seconds) at point i, while the boat keeps moving within
// maxSeconds: when it reached the planing and the target speed.
Launch TimeLaunch(const Speeds& speeds, const Motion& motion, std::size_t i, double start,
                  const HoleShotOptions& options)
{
    Launch launch{std::nullopt, std::nullopt, i};
    for (std::size_t& j = launch.end;
         j < speeds.kmh.size() && speeds.valid[j] && motion.segment[j] == motion.segment[i] &&
         motion.seconds[j] - start <= options.maxSeconds && speeds.kmh[j] >= options.standstillKmh;
         ++j) {
        if (!launch.toPlane && speeds.kmh[j] >= options.planingKmh) {
            launch.toPlane = Crossing(speeds.kmh, motion, j, options.planingKmh) - start;
        }
        if (speeds.kmh[j] >= options.targetKmh) {
            launch.toTarget = Crossing(speeds.kmh, motion, j, options.targetKmh) - start;
            break;
        }
    }
    return launch;
}

}  // namespace

std::vector<HoleShot> FindHoleShots(const Track& track, const Motion& motion, const HoleShotOptions& options)
{
    const Speeds speeds = SpeedsOf(track, motion);
    std::vector<HoleShot> shots;
    std::optional<double> stillSince;
    for (std::size_t i = 0; i < speeds.kmh.size(); ++i) {
        const bool still = speeds.valid[i] && speeds.kmh[i] < options.standstillKmh;
        if (!speeds.valid[i] || i == 0 || !speeds.valid[i - 1] || motion.segment[i - 1] != motion.segment[i]) {
            stillSince = still ? std::optional(motion.seconds[i]) : std::nullopt;
            continue;
        }
        if (still) {
            stillSince = stillSince.value_or(motion.seconds[i]);
            continue;
        }
        const bool launched = stillSince && motion.seconds[i - 1] - *stillSince >= options.standstillSeconds;
        stillSince.reset();
        if (!launched) {
            continue;
        }
        const double start = Crossing(speeds.kmh, motion, i, options.standstillKmh);
        const Launch launch = TimeLaunch(speeds, motion, i, start, options);
        if (launch.toPlane) {
            shots.push_back({.startMs = static_cast<double>(track.points[0].timeMs) + start * 1000,
                             .secondsToPlane = *launch.toPlane,
                             .secondsToTarget = launch.toTarget});
        }
        i = launch.end > i ? launch.end - 1 : i;
    }
    return shots;
}

}  // namespace velkaro::track::detail
