#pragma once

// The track as motion: each point's place in metres on a plane developed
// step by step from the WGS-84 ellipsoid, and its velocity smoothed by a
// least-squares line through the points around it, so position jitter does
// not read as speed.

#include <cstdint>
#include <vector>

#include "velkaro/track/track.h"

namespace velkaro::track::detail {

struct Motion {
    std::vector<double> seconds{};  // since the first point
    std::vector<double> east{};     // metres
    std::vector<double> north{};
    std::vector<int> segment{};  // a new one after a gap or a GPX segment start
};

struct Velocity {
    double kmh = 0;
    double headingDegrees = 0;  // 0 to 360, true
    double east = 0;            // the heading as a unit vector
    double north = 1;
    bool valid = false;  // points on both sides of the window in the same segment
};

Motion Develop(const Track& track);
// With `reported`, the speed is the mean speed over ground the points of the
// window report (a receiver's Doppler speed is steadier than positions).
std::vector<Velocity> Smooth(const Motion& motion, double halfWindowSeconds, const Track* reported = nullptr);
// The middle time step between points, in seconds.
double MedianStep(const Motion& motion);

// Metres between two points, in the plane tangent to the ellipsoid at their
// middle (meridional and prime-vertical radii of curvature there).
double StepMetres(const TrackPoint& a, const TrackPoint& b);
// True heading from a to b in degrees, 0 to 360.
double HeadingDegrees(double east, double north);
// The smaller angle between two headings, 0 to 180.
double HeadingDifference(double a, double b);

}  // namespace velkaro::track::detail
