// "Which propeller" for a setup: the store's clean figures handed to the
// core's ranking.

#include <string>
#include <vector>

#include "conditions.h"
#include "log_impl.h"
#include "statement.h"
#include "velkaro/core/propeller_ranking.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

// Gathers what was measured with each propeller of one setup into a single request and has
// WhichPropeller rank them. The top-speed figures come from compare(), the cruise steps and
// planing times from their own lookups, and the propeller id joins the three. All of them get the
// same filter, so the figures being ranked were picked under one set of conditions.
Outcome<RankingAnswer> TrialLog::whichPropeller(RowId setupId, SpeedUnit unit, double cruiseRpm, char separator,
                                                const LikeForLike& filter) const
{
    // Done ahead of the guarded block, so a failed comparison goes back to the caller with its own
    // failure and none of the queries below run.
    const Outcome<std::vector<PropellerComparison>> rows =
        compare(setupId, unit, ComparisonColumn::Label, false, filter);
    if (!rows)
        return {std::nullopt, rows.failure};
    return m_impl->guarded([&] {
        Statement setup(m_impl->db, "SELECT wot_from, wot_to FROM setup WHERE id = ?1");
        setup.bind(1, setupId);
        // The step must come before the column reads. No row means the id matches no setup, and
        // throwing keeps that apart from a setup without measurements.
        if (!setup.step())
            throw Invalid("The setup no longer exists");
        RankingRequest request;
        request.wotFrom = setup.optionalReal(0);
        request.wotTo = setup.optionalReal(1);
        request.cruiseRpm = cruiseRpm;
        request.unit = unit;
        request.separator = separator;
        const auto cruising = CruiseStepsOf(m_impl->db, setupId, filter);
        // Every propeller with anything measured in the setup: a hole shot
        // alone is worth naming, and so is its lack of top-speed runs.
        Statement propellers(m_impl->db,
                             "SELECT p.id, p.label, p.pitch FROM propeller p WHERE p.id IN "
                             "(SELECT propeller_id FROM run WHERE setup_id = ?1 UNION "
                             "SELECT propeller_id FROM hole_shot WHERE setup_id = ?1) ORDER BY p.label, p.id");
        propellers.bind(1, setupId);
        while (propellers.step()) {
            PropellerMeasures measures;
            const RowId id = propellers.integer(0);
            measures.name = propellers.text(1);
            measures.pitch = propellers.real(2);
            for (const PropellerComparison& row : *rows.value)
                if (row.propellerId == id) {
                    // With no matching row these fields keep their defaults, and the propeller
                    // still joins the request.
                    measures.wotRuns = row.counts.counted;
                    measures.wotKmh = row.meanKmh;
                    measures.wotRpm = row.meanRpm;
                }
            measures.secondsToPlane = SecondsToPlane(m_impl->db, setupId, id, filter);
            // A propeller without cruise steps has no entry in the map and keeps its default
            // cruise.
            if (const auto steps = cruising.find(id); steps != cruising.end())
                measures.cruise = steps->second;
            request.propellers.push_back(std::move(measures));
        }
        return WhichPropeller(request);
    });
}

}  // namespace velkaro::triallog
