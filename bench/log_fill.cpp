/*
 * Builds a synthetic log through the store's own add calls: first the setup, then the propellers,
 * then the runs, because each run carries the row ids that the earlier calls returned. Runs are
 * generated one at a time into a batch that is handed over whenever it is full and after the last
 * run. One generator, started from the seed, supplies the random values; the rest follows from the
 * run's index. A failed store call ends the filling at once with nullopt.
 */
#include "log_fill.h"

#include <random>
#include <string>

namespace velkaro::triallog {

std::optional<FilledLog> FillLog(TrialLog& log, std::int64_t runs, int propellers, std::uint32_t seed, bool cruise)
{
    FilledLog filled;
    const Outcome<RowId> setup = log.addSetup({.name = "Bench boat " + std::to_string(seed),
                                               .engine = "Mercury 150",
                                               .gearRatio = 1.87,
                                               .wotFrom = 5000,
                                               .wotTo = 5800,
                                               .notes = "",
                                               .tankLitres = cruise ? std::optional<double>(180) : std::nullopt});
    if (!setup)
        return std::nullopt;
    filled.setupId = *setup.value;
    std::mt19937 random(seed);
    for (int p = 0; p < propellers; ++p) {
        const Outcome<RowId> id = log.addPropeller({.label = "P" + std::to_string(seed) + "-" + std::to_string(p + 1),
                                                    .maker = "Maker",
                                                    .model = "Model " + std::to_string(p % 7),
                                                    .diameter = 14,
                                                    .pitch = 17.0 + p % 8,
                                                    .blades = 3 + p % 2,
                                                    .cupped = p % 3 == 0,
                                                    .notes = ""});
        if (!id)
            return std::nullopt;
        filled.propellerIds.push_back(*id.value);
    }
    // Zero or fewer propellers leave a log with just its setup. Returning here also keeps the
    // modulo by the propeller count below from dividing by zero.
    if (filled.propellerIds.empty())
        return filled;

    std::uniform_int_distribution<int> rpm(4800, 6000);
    // Divided by 100 where it is used for a speed, this gives -3.00 to 3.00 km/h.
    std::uniform_int_distribution<int> hundredths(-300, 300);
    // Stopping at 28 keeps the date valid in whichever month it is paired with.
    std::uniform_int_distribution<int> day(1, 28);
    std::uniform_int_distribution<int> minute(0, 59);
    constexpr std::int64_t kPerTransaction = 10000;
    std::vector<RunInput> batch;
    for (std::int64_t i = 0; i < runs; ++i) {
        const RowId propeller = filled.propellerIds[static_cast<std::size_t>(i) % filled.propellerIds.size()];
        // At 5500 RPM the speed below is 5500 / 1.87 = 2941 shaft turns a minute, times 21 inches
        // in centimetres and 60 minutes: 94.1 km/h, or 82.8 after the factor 0.88. The 21 is used
        // for every propeller, whatever its own pitch.
        const double engineRpm = rpm(random);
        // About 12 % slip at this RPM and a pitch near 21, each way a little off.
        const double speed = engineRpm / 1.87 * 21 * 2.54 * 60 / 100000 * 0.88;
        char date[32];
        // Months run from 5 to 9 and hours from 8 to 17, both by index, so timestamps do not rise
        // with i.
        const int month = 5 + static_cast<int>(i % 5);
        std::snprintf(date,
                      sizeof date,
                      "2026-%02d-%02dT%02d:%02d",
                      month,
                      day(random),
                      8 + static_cast<int>(i % 10),
                      minute(random));
        batch.push_back({date,
                         filled.setupId,
                         propeller,
                         engineRpm,
                         speed + hundredths(random) / 100.0,
                         speed + hundredths(random) / 100.0,
                         SpeedUnit::Kmh,
                         i % 3 ? "" : "light load, trim 2"});
        if (cruise) {
            // The reference holds only until the batch next grows or is cleared, so all changes to
            // the run are made before either.
            RunInput& run = batch.back();
            // Indices 2, 5, 8 and so on become cruise steps, while the note above goes to 0, 3, 6,
            // so no run has both.
            if (i % 3 == 2) {
                // Steps of 500 RPM as an engine maker's table has them, each
                // a few RPM off.
                run.kind = RunKind::Cruise;
                // i / 3 counts the cruise steps made so far: i = 2 gives 2500, i = 17 gives 5000
                // and i = 20 starts again at 2500. The offset is at most 30 RPM either way, far
                // less than the 500 between steps.
                run.engineRpm = 2500 + 500 * static_cast<double>(i / 3 % 6) + hundredths(random) / 10.0;
                const double cruiseSpeed = run.engineRpm / 1.87 * 21 * 2.54 * 60 / 100000 * 0.8;
                run.speedOneWay = cruiseSpeed + hundredths(random) / 100.0;
                run.speedOtherWay = cruiseSpeed + hundredths(random) / 100.0;
                // Flow grows with the square of the RPM, about 6.25 at 2500 and 25 at 5000. The
                // offset of at most 1 either way cannot make it negative.
                run.fuelFlow = run.engineRpm * run.engineRpm / 1.0e6 + hundredths(random) / 300.0;
            }
            run.conditions = {.people = 1 + static_cast<int>(i % 4),
                              .loadKg = 80.0 + static_cast<double>(i % 4) * 80,
                              .fuelAboard = 50 + static_cast<double>(i % 50),
                              .fuelAboardUnit = FuelAboardUnit::Percent,
                              .trim = static_cast<double>(i % 5),
                              .mountingHole = 2,
                              .waterC = 18,
                              .airC = 22,
                              .windKmh = static_cast<double>(i % 20),
                              .windDirection = WindDirection::Head,
                              .seaState = "light chop"};
        }
        // The second condition writes the remainder: 25,000 runs go out as 10,000, 10,000 and
        // 5,000. With zero runs the loop is never entered and nothing is written.
        if (static_cast<std::int64_t>(batch.size()) == kPerTransaction || i + 1 == runs) {
            if (!log.addRuns(batch))
                return std::nullopt;
            batch.clear();
        }
    }
    return filled;
}

}  // namespace velkaro::triallog
