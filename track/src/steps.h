#pragma once

// The finding steps behind Analyse, each on the developed track.

#include <vector>

#include "motion.h"
#include "velkaro/track/runs.h"

namespace velkaro::track::detail {

std::vector<Pass> FindPasses(const Track& track, const Motion& motion, const PassOptions& options);
std::vector<HoleShot> FindHoleShots(const Track& track, const Motion& motion, const HoleShotOptions& options);

}  // namespace velkaro::track::detail
