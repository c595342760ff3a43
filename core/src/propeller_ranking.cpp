/*
 * Ranks the propellers of a request for four purposes: top speed, hole shot, cruise and all round.
 * For each purpose, propellers with usable figures become entries with a sort key and a ready-made
 * text, and the others get a note saying what is missing. The entries are then sorted and their
 * texts joined into one sentence, with the notes attached last. Pitch advice is worked out
 * separately from the same request. Nothing is kept between calls, so no purpose affects another.
 */
#include "velkaro/core/propeller_ranking.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "velkaro/core/arithmetic.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/propeller_verdict.h"
#include "velkaro/core/trial_run.h"

namespace velkaro {

namespace {

// One propeller's place for a purpose: `key` is the figure as shown, so
// propellers that look equal rank equal; higher is better, and a demoted
// one (turning outside the range) comes after every other.
struct Entry {
    // Position in the request's propeller list, so the name can still be looked up after sorting
    // has moved the entry.
    std::size_t index = 0;
    double key = 0;
    bool demoted = false;
    std::string text;  // "21 in (82,70 km/h at 5608 RPM)"
};

// Rounds with the same helper as the hole-shot and cruise keys, so a printed figure agrees with
// the rank it got.
std::string Figure(double value, char separator) { return WriteTwoDecimals(RoundTo2Decimals(value), separator); }

void Rank(std::vector<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Demotion is compared before the key, so a speed of 80 inside the range goes ahead of 90
        // outside it. Entries equal in both keep the order of the request, because the sort is
        // stable.
        if (a.demoted != b.demoted)
            return !a.demoted;
        return a.key > b.key;
    });
}

// "first A (...), then B (...) and C (...)": equal places joined by "and".
std::string Places(const std::vector<Entry>& ranked)
{
    std::string text;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        // Looking at the previous entry is enough because the list is already sorted. Keys 82.7,
        // 82.7 and 80 give "first A and B, then C"; an equal key with a different demotion starts
        // a new place.
        const bool samePlace =
            i > 0 && ranked[i].key == ranked[i - 1].key && ranked[i].demoted == ranked[i - 1].demoted;
        text += i == 0 ? "first " : samePlace ? " and " : ", then ";
        text += ranked[i].text;
    }
    return text;
}

// The indexes in `entries` must refer to this same `propellers` list. With no entries the ranking
// stays empty and `none` takes the place of the list in the sentence. The caller fills in
// `missing` afterwards.
PurposeAnswer Answer(Purpose purpose, const std::string& title, std::vector<Entry> entries, const std::string& none,
                     const std::vector<PropellerMeasures>& propellers)
{
    PurposeAnswer answer;
    answer.purpose = purpose;
    Rank(entries);
    for (const Entry& entry : entries)
        answer.ranking.push_back(propellers[entry.index].name);
    answer.sentence = title + ": " + (entries.empty() ? none : Places(entries)) + ".";
    return answer;
}

// Without runs the RPM is not looked at and there is no place; nor is there one when a bound of
// the range is unset.
std::optional<RangePlace> PlaceOf(const PropellerMeasures& p, const RankingRequest& request)
{
    return p.wotRuns > 0 ? PlaceInRange(p.wotRpm, request.wotFrom, request.wotTo) : std::nullopt;
}

// An unknown place counts as not outside, so a request without a range demotes nobody.
bool Outside(const std::optional<RangePlace>& place)
{
    return place && (*place == RangePlace::Below || *place == RangePlace::Above);
}

PurposeAnswer TopSpeed(const RankingRequest& r)
{
    std::vector<Entry> entries;
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < r.propellers.size(); ++i) {
        const PropellerMeasures& p = r.propellers[i];
        // Empty when there are no runs or the speed cannot be converted; either way the propeller
        // goes to the notes instead of the ranking.
        const std::optional<double> speed = p.wotRuns > 0 ? ShownSpeed(p.wotKmh, r.unit) : std::nullopt;
        if (!speed) {
            missing.push_back("no clean two-way runs for " + p.name);
            continue;
        }
        const std::optional<RangePlace> place = PlaceOf(p, r);
        std::string text = p.name + " (" + WriteTwoDecimals(*speed, r.separator) + " " + SpeedUnitName(r.unit) +
                           " at " + WriteNumber(WholeRpm(p.wotRpm), r.separator) + " RPM";
        if (place)
            text += std::string(", ") + RangePlaceWords(*place);
        entries.push_back({i, *speed, Outside(place), text + ")"});
    }
    PurposeAnswer answer =
        Answer(Purpose::TopSpeed, "Top speed", std::move(entries), "no clean two-way runs yet", r.propellers);
    answer.missing = std::move(missing);
    return answer;
}

PurposeAnswer HoleShot(const RankingRequest& r)
{
    std::vector<Entry> entries;
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < r.propellers.size(); ++i) {
        const PropellerMeasures& p = r.propellers[i];
        const std::optional<TimeFigures> times = HoleShotFigures(p.secondsToPlane);
        if (!times) {
            missing.push_back("no hole-shot times for " + p.name);
            continue;
        }
        const double average = RoundTo2Decimals(times->average);
        // The average is negated because the sort puts higher keys first: 4.2 s becomes -4.2 and
        // beats -5.1. The RPM range plays no part here, so nothing is demoted.
        entries.push_back({i,
                           -average,
                           false,
                           p.name + " (" + Figure(average, r.separator) + " s to plane on average, best " +
                               Figure(times->best, r.separator) + " s)"});
    }
    PurposeAnswer answer = Answer(Purpose::HoleShot, "Hole shot", std::move(entries), "no times yet", r.propellers);
    answer.missing = std::move(missing);
    return answer;
}

// Shared by the cruise and all-round rankings, so both judge economy at the same RPM and in the
// same unit.
std::optional<double> CruiseEconomy(const PropellerMeasures& p, const RankingRequest& r)
{
    return EconomyAtRpm(p.cruise, r.cruiseRpm, EconomyUnitFor(r.unit));
}

PurposeAnswer Cruise(const RankingRequest& r)
{
    const std::string rpm = WriteNumber(r.cruiseRpm, r.separator);
    const EconomyUnit unit = EconomyUnitFor(r.unit);
    std::vector<Entry> entries;
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < r.propellers.size(); ++i) {
        const PropellerMeasures& p = r.propellers[i];
        const std::optional<double> economy = CruiseEconomy(p, r);
        if (!economy) {
            // Tells a propeller with no cruise steps at all from one whose steps give no figure at
            // the requested RPM.
            missing.push_back(
                (p.cruise.empty() ? "no cruise steps for " : "no cruise steps around " + rpm + " RPM for ") + p.name);
            continue;
        }
        const double shown = RoundTo2Decimals(*economy);
        entries.push_back(
            {i, shown, false, p.name + " (" + Figure(shown, r.separator) + " " + EconomyUnitName(unit) + ")"});
    }
    PurposeAnswer answer = Answer(Purpose::Cruise,
                                  "Cruise at " + rpm + " RPM",
                                  std::move(entries),
                                  "no cruise steps around that RPM yet",
                                  r.propellers);
    answer.missing = std::move(missing);
    return answer;
}

PurposeAnswer AllRound(const RankingRequest& r)
{
    struct Measures {
        std::size_t index;
        double speed;
        double seconds;
        double economy;
    };
    // Only propellers with all three measures are collected, and the bests below come from these
    // alone, so one that is left out cannot lower the scores of the rest.
    std::vector<Measures> full;
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < r.propellers.size(); ++i) {
        const PropellerMeasures& p = r.propellers[i];
        const std::optional<double> speed = p.wotRuns > 0 ? ShownSpeed(p.wotKmh, r.unit) : std::nullopt;
        const std::optional<TimeFigures> times = HoleShotFigures(p.secondsToPlane);
        const std::optional<double> economy = CruiseEconomy(p, r);
        // The converted speed only decides whether the propeller takes part. The km/h figure is
        // kept, since the score uses a ratio of speeds.
        if (speed && times && economy)
            full.push_back({i, p.wotKmh, times->average, *economy});
        else
            missing.push_back(p.name + " is left out: not every measure yet");
    }
    double fastest = 0;
    double quickest = 0;
    double furthest = 0;
    for (const Measures& m : full) {
        fastest = std::max(fastest, m.speed);
        // Zero means no time taken yet; a plain minimum starting from zero would never leave it.
        quickest = quickest == 0 ? m.seconds : std::min(quickest, m.seconds);
        furthest = std::max(furthest, m.economy);
    }
    std::vector<Entry> entries;
    for (const Measures& m : full) {
        // Each measure is a share of the best, with time turned over because less is better. A
        // speed of 80 against 100, 5 s against 4 s and an economy of 3 against 4 give (0.8 + 0.8 +
        // 0.75) / 3 = 0.783, or 78 points.
        const double share = (m.speed / fastest + quickest / m.seconds + m.economy / furthest) / 3;
        const double points = std::floor(share * 100 + 0.5);
        const PropellerMeasures& p = r.propellers[m.index];
        const std::optional<RangePlace> place = PlaceOf(p, r);
        std::string text = p.name + " (" + WriteNumber(points, r.separator) + " of 100";
        if (Outside(place))
            text += std::string(", ") + RangePlaceWords(*place);
        entries.push_back({m.index, points, Outside(place), text + ")"});
    }
    PurposeAnswer answer = Answer(Purpose::AllRound,
                                  "All round",
                                  std::move(entries),
                                  "no propeller has top speed, hole-shot and cruise figures yet",
                                  r.propellers);
    answer.missing = std::move(missing);
    return answer;
}

// Null for zero, negative or larger counts tells the caller to name the target pitch instead.
const char* Count(int inches)
{
    switch (inches) {
    case 1:
        return "one inch";
    case 2:
        return "two inches";
    case 3:
        return "three inches";
    default:
        return nullptr;
    }
}

std::vector<std::string> PitchAdvice(const RankingRequest& r)
{
    std::vector<std::string> advice;
    for (const PropellerMeasures& p : r.propellers) {
        const std::optional<RangePlace> place = PlaceOf(p, r);
        // The two middle parts of the range need no advice, and without a place there is nothing
        // to judge by.
        if (!place || *place == RangePlace::LowerHalf || *place == RangePlace::UpperHalf)
            continue;
        // Both bounds can be dereferenced here because a place exists only when both are set.
        const std::optional<PitchSuggestion> suggestion = SuggestPitch(p.pitch, p.wotRpm, *r.wotFrom, *r.wotTo);
        if (!suggestion || suggestion->inches == p.pitch)
            continue;
        // A round figure: the rule n x p / P is a guide, not a measurement.
        const double about = std::floor(suggestion->engineRpm / 50 + 0.5) * 50;
        const double change = suggestion->inches - p.pitch;
        std::string pitch;
        // From 17 to 19 reads "two inches more pitch". From 17.5 to 19 the change of 1.5 is not
        // whole, so the new pitch itself is named.
        if (const char* count = std::floor(change) == change ? Count(static_cast<int>(std::abs(change))) : nullptr)
            pitch = std::string(count) + (change < 0 ? " less pitch" : " more pitch");
        else
            pitch = "a " + std::to_string(suggestion->inches) + " in pitch";
        advice.push_back(p.name + ": " + pitch + " would bring " + WriteNumber(WholeRpm(p.wotRpm), r.separator) +
                         " RPM to about " + WriteNumber(about, r.separator));
    }
    return advice;
}

}  // namespace

// The purposes are returned in this fixed order, including those for which no propeller could be
// ranked.
RankingAnswer WhichPropeller(const RankingRequest& request)
{
    RankingAnswer answer;
    answer.purposes = {TopSpeed(request), HoleShot(request), Cruise(request), AllRound(request)};
    answer.pitchAdvice = PitchAdvice(request);
    return answer;
}

}  // namespace velkaro
