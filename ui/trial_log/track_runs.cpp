/*
 * Turns the analysis of a track into proposed runs, and the runs the user keeps into inputs for
 * the test log. ProposeRuns joins paired passes and leaves the others as one-way runs; the caller
 * puts chosen rows and an RPM to them, and BuildRunInputs makes the log's inputs. The two steps
 * share no state: each chosen row points at a proposed run, which must stay alive until the inputs
 * are built.
 */
#include "trial_log/track_runs.h"

#include <algorithm>
#include <cmath>

#include "velkaro/core/number_text.h"
#include "velkaro/track/track.h"

namespace velkaro::ui {

namespace {

PassTimes TimesOf(const track::Pass& pass) { return {pass.number, pass.startMs, pass.endMs}; }

std::string PassesInWords(const ProposedRun& run)
{
    return (run.passes.size() > 1 ? "passes " : "pass ") + PassNumbers(run);
}

}  // namespace

std::vector<ProposedRun> ProposeRuns(const track::Analysis& analysis, const std::string& trackName)
{
    std::vector<ProposedRun> runs;
    // Indexed by pass number, which counts from 1, hence the extra place: passes 1 to 3 use
    // indexes 1 to 3.
    std::vector<bool> paired(analysis.passes.size() + 1, false);
    const auto passNumbered = [&](int number) -> const track::Pass* {
        for (const track::Pass& pass : analysis.passes)
            if (pass.number == number)
                return &pass;
        return nullptr;
    };
    for (const track::PassPair& pair : analysis.pairs) {
        const track::Pass* first = passNumbered(pair.first);
        const track::Pass* second = passNumbered(pair.second);
        // A pair that names a pass not in the list is skipped before it is marked, so the pass
        // that does exist is still proposed as a one-way run.
        if (!first || !second)
            continue;
        paired[static_cast<std::size_t>(pair.first)] = paired[static_cast<std::size_t>(pair.second)] = true;
        runs.push_back(
            {{trackName, {TimesOf(*first), TimesOf(*second)}}, {*first, *second}, pair.twoWayKmh, pair.currentKmh});
    }
    // The first two tests guard the index in the third; a pass whose number lies outside the list
    // counts as unpaired.
    for (const track::Pass& pass : analysis.passes)
        if (pass.number <= 0 || static_cast<std::size_t>(pass.number) >= paired.size() ||
            !paired[static_cast<std::size_t>(pass.number)])
            runs.push_back({{trackName, {TimesOf(pass)}}, {pass}, std::nullopt, std::nullopt});
    // Pairs were added before single passes, so the time order is made here. Runs that start at
    // the same moment keep the order they were added in.
    std::stable_sort(runs.begin(), runs.end(), [](const ProposedRun& a, const ProposedRun& b) {
        return a.passes.front().startMs < b.passes.front().startMs;
    });
    return runs;
}

std::string PassNumbers(const ProposedRun& run)
{
    std::string text;
    for (const track::Pass& pass : run.passes)
        text += (text.empty() ? "" : " + ") + std::to_string(pass.number);
    return text;
}

// Goes through text so that the value is cut to the decimals the log shows: 87.456 km/h is worked
// on as "87.46". The separator is a fixed '.', as the text never reaches the user. Text that
// cannot be read gives NaN.
double SpeedIn(double kmh, SpeedUnit unit)
{
    const std::string text = WriteTwoDecimals(kmh, '.');
    const std::optional<std::string> converted =
        unit == SpeedUnit::Kmh ? std::optional<std::string>(text) : ConvertSpeedText(text, SpeedUnit::Kmh, unit, '.');
    return ReadNumber(converted.value_or(text), '.').value_or(std::nan(""));
}

std::string SourceNote(const TrackRunSource& source)
{
    std::string note = "GPS track " + source.trackName;
    for (const PassTimes& pass : source.passes)
        note += ", pass " + std::to_string(pass.number) + " " + track::WriteUtcTime(pass.startMs) + " to " +
                track::WriteUtcTime(pass.endMs);
    return note;
}

// All or nothing: the first row with a missing or bad RPM ends the work, and the result then holds
// only the problem. Otherwise inputs and sources have the same length and order as the chosen
// rows.
BuiltRuns BuildRunInputs(const std::vector<ChosenRun>& chosen, const RunChoices& choices)
{
    BuiltRuns built;
    for (const ChosenRun& row : chosen) {
        const ProposedRun& run = *row.run;
        // An RPM typed for the row wins over the common one: with "5500" for all and "5200" here,
        // this run gets 5200.
        const std::string& rpmText = row.rpm.empty() ? choices.rpmForAll : row.rpm;
        if (rpmText.empty()) {
            // Drops the inputs already built for earlier rows.
            built = {};
            built.problem = "Type the RPM of " + PassesInWords(run);
            return built;
        }
        const std::optional<double> rpm = ReadNumber(rpmText, choices.separator);
        // Written as a negated comparison so that NaN is refused too; a test for 0 or less would
        // let it pass.
        if (!rpm || !(*rpm > 0)) {
            built = {};
            built.problem = "The RPM of " + PassesInWords(run) + " is not a number above 0";
            return built;
        }
        triallog::RunInput input;
        // Calling an empty std::function throws, so without a converter the date stays empty.
        input.dateTime = choices.localTime ? choices.localTime(run.passes.front().startMs) : std::string();
        input.setupId = choices.setupId;
        input.propellerId = choices.propellerId;
        input.engineRpm = *rpm;
        input.speedOneWay = SpeedIn(run.passes.front().speedKmh, choices.unit);
        // The log gets the speed of each way, not the pair's two-way figure.
        if (run.passes.size() > 1)
            input.speedOtherWay = SpeedIn(run.passes[1].speedKmh, choices.unit);
        input.unit = choices.unit;
        input.note = SourceNote(run.source);
        // The log numbers the ways from 1, the passes here count from 0.
        for (std::size_t way = 0; way < run.source.passes.size() && way < 2; ++way) {
            const PassTimes& pass = run.source.passes[way];
            input.trackPasses.push_back({.way = static_cast<int>(way) + 1,
                                         .trackName = run.source.trackName,
                                         .passNumber = pass.number,
                                         .startMs = pass.startMs,
                                         .endMs = pass.endMs});
        }
        built.inputs.push_back(std::move(input));
        built.sources.push_back(run.source);
    }
    return built;
}

}  // namespace velkaro::ui
