/*
 * Turns a track into passes, two-way pairs and hole shots. The motion is developed once and shared
 * by both searches, while pairing sees only the finished passes, so it must follow the pass
 * search.
 */
#include <algorithm>
#include <cmath>

#include "steps.h"

namespace velkaro::track {

// Pairs greedily: each pass takes the first later one that fits, not the best. The passes must be
// in time order.
std::vector<PassPair> PairPasses(const std::vector<Pass>& passes, const PairOptions& options)
{
    std::vector<PassPair> pairs;
    std::vector<bool> paired(passes.size(), false);
    for (std::size_t a = 0; a < passes.size(); ++a) {
        if (paired[a]) {
            continue;
        }
        for (std::size_t b = a + 1; b < passes.size(); ++b) {
            // Later passes start later still, so none of them can fit either.
            if (static_cast<double>(passes[b].startMs - passes[a].endMs) > options.maxGapSeconds * 1000) {
                break;
            }
            const double opposite = 180 - detail::HeadingDifference(passes[a].headingDegrees, passes[b].headingDegrees);
            const double faster = std::max(passes[a].speedKmh, passes[b].speedKmh);
            // At 60 and 50 km/h the difference of 10 is within 25 % of 60, which is 15; the pair
            // gets 55 two-way and a current of 5.
            if (paired[b] || opposite > options.headingDegrees ||
                std::fabs(passes[a].speedKmh - passes[b].speedKmh) > faster * options.speedPercent / 100) {
                continue;
            }
            paired[a] = paired[b] = true;
            pairs.push_back({.first = passes[a].number,
                             .second = passes[b].number,
                             .twoWayKmh = (passes[a].speedKmh + passes[b].speedKmh) / 2,
                             .currentKmh = (passes[a].speedKmh - passes[b].speedKmh) / 2});
            break;
        }
    }
    return pairs;
}

Analysis Analyse(const Track& track, const AnalysisOptions& options)
{
    Analysis analysis;
    if (track.points.size() < 2) {
        return analysis;
    }
    const detail::Motion motion = detail::Develop(track);
    analysis.passes = detail::FindPasses(track, motion, options.pass);
    analysis.pairs = PairPasses(analysis.passes, options.pair);
    analysis.holeShots = detail::FindHoleShots(track, motion, options.holeShot);
    return analysis;
}

}  // namespace velkaro::track
