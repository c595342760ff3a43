#pragma once

// A test log run's values before the store keeps them: the checks of its
// readings (the date normalised), of a setup and of a propeller, and the
// glue to the core's EvaluateTrialRun that works a run out, with the
// warnings and the derived values that come of it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

// How the run table stores a unit: 0 km/h, 1 mph, 2 knots.
int UnitCode(SpeedUnit unit);
SpeedUnit UnitFromCode(std::int64_t code);

// What a run needs from its setup and propeller to be worked out.
struct RunContext {
    double gearRatio = 0;
    std::optional<double> wotFrom;
    std::optional<double> wotTo;
    double pitch = 0;
    bool cupped = false;
};

TrialRunResult Evaluate(const RunInput& run, const RunContext& context);

std::vector<std::string> WarningsOf(const TrialRunResult& result);

// What the store keeps of a run besides its readings.
struct StoredFigures {
    RunDerived derived;
    bool flagged = false;                   // negative slip, or the directions more than 10 % apart
    std::optional<double> litresPerHour{};  // the fuel flow, when given
};

// What the core works out for a run, or why it cannot.
StoredFigures FiguresOf(const RunInput& run, const RunContext& context);

RunStatus StatusOf(bool setAside, bool oneWay, bool flagged);

// The checks of a run's own readings; the date comes back normalised.
RunInput CheckedRun(const RunInput& run);

// Both throw the LogFailure that says what is wrong.
void CheckSetup(const BoatSetup& setup);
void CheckPropeller(const Propeller& propeller);

}  // namespace velkaro::triallog
