#include <algorithm>
#include <cmath>
#include <optional>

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

}  // namespace

std::vector<HoleShot> FindHoleShots(const Track& track, const Motion& motion, const HoleShotOptions& options)
{
    // The reported speed over ground where every point has it: a receiver's
    // Doppler speed leads a speed worked out from positions.
    const std::size_t n = track.points.size();
    std::vector<double> speed(n);
    std::vector<bool> valid(n, true);
    if (track.hasSpeed()) {
        for (std::size_t i = 0; i < n; ++i) {
            speed[i] = track.points[i].speedMps * 3.6;
        }
    } else {
        const std::vector<Velocity> velocity =
            Smooth(motion, std::max(kHoleShotHalfWindow, 1.5 * MedianStep(motion)));
        for (std::size_t i = 0; i < n; ++i) {
            speed[i] = velocity[i].kmh;
            valid[i] = velocity[i].valid;
        }
    }
    std::vector<HoleShot> shots;
    std::optional<double> stillSince;
    for (std::size_t i = 0; i < n; ++i) {
        const bool joined = i > 0 && valid[i - 1] && motion.segment[i - 1] == motion.segment[i];
        if (!valid[i] || !joined) {
            stillSince = valid[i] && speed[i] < options.standstillKmh ? std::optional(motion.seconds[i]) : std::nullopt;
            continue;
        }
        if (speed[i] < options.standstillKmh) {
            if (!stillSince) {
                stillSince = motion.seconds[i];
            }
            continue;
        }
        if (!stillSince || motion.seconds[i - 1] - *stillSince < options.standstillSeconds) {
            stillSince.reset();
            continue;
        }
        stillSince.reset();
        const double start = Crossing(speed, motion, i, options.standstillKmh);
        std::optional<double> planed;
        std::optional<double> target;
        std::size_t j = i;
        for (; j < n && valid[j] && motion.segment[j] == motion.segment[i] &&
               motion.seconds[j] - start <= options.maxSeconds && speed[j] >= options.standstillKmh;
             ++j) {
            if (!planed && speed[j] >= options.planingKmh) {
                planed = Crossing(speed, motion, j, options.planingKmh) - start;
            }
            if (!target && speed[j] >= options.targetKmh) {
                target = Crossing(speed, motion, j, options.targetKmh) - start;
                break;
            }
        }
        if (planed) {
            shots.push_back({.startMs = static_cast<double>(track.points[0].timeMs) + start * 1000,
                             .secondsToPlane = *planed,
                             .secondsToTarget = target});
        }
        i = j > i ? j - 1 : i;
    }
    return shots;
}

}  // namespace velkaro::track::detail
