#pragma once

// "Which propeller" for one setup of the test log: the propellers ranked for
// top speed, for the hole shot, for cruise economy at an RPM the boater
// names, and all round, each on clean figures only, with the reason in a
// sentence, the measures that are missing named rather than guessed, and
// the planner's pitch advice for a propeller that turns outside the WOT
// range or at either fifth of its end.
//
// - Top speed: the mean clean two-way speed as shown (2 decimals in the
//   unit). A propeller whose mean RPM is outside the range ranks after every
//   one inside it: it cannot be run that way for long.
// - Hole shot: the mean time to plane, the shorter first.
// - Cruise: the economy at the named RPM, on the line between the two
//   cruise steps around it (`EconomyAtRpm`), the further-going first.
// - All round: each purpose's figure as a share of the best propeller's
//   (speed / best speed, best time / time, economy / best economy), the
//   three shares weighted alike, as whole points out of 100; only
//   propellers with all three measures take part.
// Equal figures as shown share a place, in the order the propellers came.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "velkaro/core/cruise_economy.h"
#include "velkaro/core/planner.h"  // SpeedUnit

namespace velkaro {

struct PropellerMeasures {
    std::string name;          // as the log names it: "21 in cupped"
    double pitch = 0;          // inches, for the pitch advice
    std::int64_t wotRuns = 0;  // clean two-way runs at full throttle
    double wotKmh = 0;         // their mean, unrounded
    double wotRpm = 0;         // their mean, unrounded
    std::vector<double> secondsToPlane{};
    std::vector<CruiseStep> cruise{};
};

struct RankingRequest {
    std::vector<PropellerMeasures> propellers;
    std::optional<double> wotFrom{};
    std::optional<double> wotTo{};
    double cruiseRpm = 4000;
    SpeedUnit unit = SpeedUnit::Kmh;
    char separator = ',';
};

enum class Purpose { TopSpeed, HoleShot, Cruise, AllRound };

struct PurposeAnswer {
    Purpose purpose = Purpose::TopSpeed;
    std::vector<std::string> ranking{};  // names, first the best
    // "Top speed: 21 in cupped first (82,70 km/h at 5608 RPM, in the upper
    // half of the range), then 23 in (81,50 km/h)."
    std::string sentence{};
    std::vector<std::string> missing{};  // "no hole-shot times for 19 in"
};

struct RankingAnswer {
    std::vector<PurposeAnswer> purposes{};  // in the order of `Purpose`
    // "23 in: one inch less pitch would bring 5066 RPM to about 5300"
    std::vector<std::string> pitchAdvice{};
};

RankingAnswer WhichPropeller(const RankingRequest& request);

}  // namespace velkaro
