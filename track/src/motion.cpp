/*
 * Lays a track out in metres and derives velocities from it. Develop() sums the east and north
 * steps that Delta() gives for neighbouring points, and Smooth() fits a straight line to those
 * positions within a time window around each point. The segment numbers set by Develop() keep a
 * window from reaching across a gap. Smooth() slides its window forward only, so it needs times
 * that never go backwards.
 */
#include "motion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace velkaro::track::detail {
namespace {

constexpr double kSemiMajor = 6378137.0;
constexpr double kFlattening = 1 / 298.257223563;
// The ellipsoid's first eccentricity squared, about 0.00669.
constexpr double kE2 = kFlattening * (2 - kFlattening);
constexpr double kRadians = std::numbers::pi / 180;

struct Step {
    double east;
    double north;
};

Step Delta(const TrackPoint& a, const TrackPoint& b)
{
    // Both radii are taken at the middle latitude, so the step from a to b is the exact opposite
    // of the one from b to a.
    const double phi = (a.latitude + b.latitude) / 2 * kRadians;
    const double sinPhi = std::sin(phi);
    const double w = 1 - kE2 * sinPhi * sinPhi;
    const double primeVertical = kSemiMajor / std::sqrt(w);
    const double meridional = kSemiMajor * (1 - kE2) / (w * std::sqrt(w));
    double dLon = b.longitude - a.longitude;
    // Takes the short way over the 180 degree meridian: from 179.9 to -179.9 the difference is
    // -359.8, which becomes 0.2.
    if (dLon > 180) {
        dLon -= 360;
    } else if (dLon < -180) {
        dLon += 360;
    }
    return {dLon * kRadians * primeVertical * std::cos(phi), (b.latitude - a.latitude) * kRadians * meridional};
}

}  // namespace

double StepMetres(const TrackPoint& a, const TrackPoint& b)
{
    const Step step = Delta(a, b);
    return std::sqrt(step.east * step.east + step.north * step.north);
}

double HeadingDegrees(double east, double north)
{
    // East comes first so that 0 is north and angles grow clockwise: due east gives 90, due west
    // -90 and then 270.
    double degrees = std::atan2(east, north) / kRadians;
    if (degrees < 0) {
        degrees += 360;
    }
    // Adding 360 to a tiny negative angle can round to exactly 360, which has to read as 0.
    return degrees >= 360 ? 0 : degrees;
}

double HeadingDifference(double a, double b)
{
    // Headings 350 and 10 differ by 340 here, which the next line turns into 20.
    const double d = std::fabs(std::fmod(a - b, 360.0));
    return d > 180 ? 360 - d : d;
}

Motion Develop(const Track& track)
{
    Motion motion;
    const std::size_t n = track.points.size();
    motion.seconds.resize(n);
    motion.east.resize(n);
    motion.north.resize(n);
    motion.segment.resize(n);
    int segment = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TrackPoint& p = track.points[i];
        motion.seconds[i] = static_cast<double>(p.timeMs - track.points[0].timeMs) / 1000;
        if (i > 0) {
            const Step step = Delta(track.points[i - 1], p);
            motion.east[i] = motion.east[i - 1] + step.east;
            motion.north[i] = motion.north[i - 1] + step.north;
            // Only the segment number marks the break; east and north run on across it.
            if (p.segmentStart || p.timeMs - track.points[i - 1].timeMs > kGapMs) {
                ++segment;
            }
        }
        motion.segment[i] = segment;
    }
    return motion;
}

double MedianStep(const Motion& motion)
{
    std::vector<double> steps;
    steps.reserve(motion.seconds.size());
    for (std::size_t i = 1; i < motion.seconds.size(); ++i) {
        steps.push_back(motion.seconds[i] - motion.seconds[i - 1]);
    }
    if (steps.empty()) {
        // A track of fewer than two points has no step, and 1 s stands in for it.
        return 1;
    }
    // Only the middle element needs its sorted place. With an even count it is the upper of the
    // two: 1, 1, 2, 10 gives 2.
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

std::vector<Velocity> Smooth(const Motion& motion, double halfWindowSeconds, const Track* reported)
{
    const std::size_t n = motion.seconds.size();
    std::vector<Velocity> velocity(n);
    std::size_t from = 0;
    std::size_t to = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = motion.seconds[i];
        // Stops at i at the latest, since that point is in its own segment and window.
        while (motion.segment[from] != motion.segment[i] || motion.seconds[from] < t - halfWindowSeconds) {
            ++from;
        }
        // After a break `to` still sits on the last point of the previous segment.
        if (to < i) {
            to = i;
        }
        while (to + 1 < n && motion.segment[to + 1] == motion.segment[i] &&
               motion.seconds[to + 1] <= t + halfWindowSeconds) {
            ++to;
        }
        // A window cut short by the segment's end would lean to one side.
        if (t - motion.seconds[from] < halfWindowSeconds / 2 || motion.seconds[to] - t < halfWindowSeconds / 2 ||
            to - from < 2) {
            continue;
        }
        double sumT = 0;
        double sumE = 0;
        double sumN = 0;
        for (std::size_t j = from; j <= to; ++j) {
            // Offsets are taken from point i to keep the sums small far from the track's start.
            sumT += motion.seconds[j] - t;
            sumE += motion.east[j] - motion.east[i];
            sumN += motion.north[j] - motion.north[i];
        }
        const auto count = static_cast<double>(to - from + 1);
        const double meanT = sumT / count;
        const double meanE = sumE / count;
        const double meanN = sumN / count;
        double tt = 0;
        double te = 0;
        double tn = 0;
        for (std::size_t j = from; j <= to; ++j) {
            const double dt = motion.seconds[j] - t - meanT;
            tt += dt * dt;
            te += dt * (motion.east[j] - motion.east[i] - meanE);
            tn += dt * (motion.north[j] - motion.north[i] - meanN);
        }
        // The slope of the least-squares line, in m/s. The checks above leave points before and
        // after t, so tt is above zero for any window wider than zero.
        const double vEast = te / tt;
        const double vNorth = tn / tt;
        double kmh = std::sqrt(vEast * vEast + vNorth * vNorth) * 3.6;
        // Replaces only the speed; the heading still comes from the fit. `reported` must be the
        // track that `motion` was developed from, as both share the index j.
        if (reported != nullptr) {
            double sum = 0;
            for (std::size_t j = from; j <= to; ++j) {
                sum += reported->points[j].speedMps;
            }
            kmh = sum / count * 3.6;
        }
        const double length = std::sqrt(vEast * vEast + vNorth * vNorth);
        velocity[i] = {kmh,
                       HeadingDegrees(vEast, vNorth),
                       length > 0 ? vEast / length : 0,
                       length > 0 ? vNorth / length : 1,
                       true};
    }
    return velocity;
}

}  // namespace velkaro::track::detail
