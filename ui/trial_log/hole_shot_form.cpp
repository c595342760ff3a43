/*
 * Fills a RecordDialog from a starting hole shot and reads the typed values back into a copy of
 * it. The dialog hands its values over as a list of texts, which the HoleShotField positions
 * index. Its check runs ReadWhenAndWith, ReadTimes and the remaining fields in turn, and calls the
 * caller's save only when they could all be read. A hole shot that goes with a run takes the run's
 * date and propeller; otherwise the typed ones count.
 */
#include "trial_log/hole_shot_form.h"

#include <algorithm>

#include "trial_log/conditions_fields.h"
#include "trial_log/record_dialog.h"
#include "trial_log/shown_rows.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/run_date.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

// Where the form's fields are.
enum HoleShotField {
    // These positions must match the order in which AskForHoleShot lists its fields; a field added
    // in one place has to be added in the other.
    kHoleDate,
    kHolePropeller,
    kHoleRun,
    kHoleToPlane,
    kHoleToSpeedTime,
    kHoleToSpeed,
    kHoleUnit,
    kHoleBowRise,
    kHoleVentilated,
    kHoleNote,
    // The first of the conditions fields, which follow the ten fixed ones, so it must stay last.
    kHoleConditions
};

QString RunChoice(const triallog::TrialRun& run, const std::vector<triallog::Propeller>& propellers, char separator)
{
    const auto p = std::find_if(
        propellers.begin(), propellers.end(), [&run](const auto& q) { return q.id == run.input.propellerId; });
    // A run whose propeller is not in the list still gets an entry, with an empty label between
    // the commas.
    return QStringLiteral("%1, %2, %3 RPM")
        .arg(LogText(run.input.dateTime).replace(QLatin1Char('T'), QLatin1Char(' ')),
             p != propellers.end() ? LogText(p->label) : QString(),
             LogNumber(run.input.engineRpm, separator));
}

// The times typed, one of them at least.
std::optional<QString> ReadTimes(const QStringList& v, char separator, triallog::HoleShot& shot)
{
    if (auto problem = ReadOptionalNumber(v[kHoleToPlane], "time to plane", separator, shot.secondsToPlane))
        return problem;
    if (auto problem = ReadOptionalNumber(v[kHoleToSpeedTime], "time to speed", separator, shot.secondsToSpeed))
        return problem;
    // Tests whether a time is there, not its value, so a time of 0 counts as typed.
    if (!shot.secondsToPlane && !shot.secondsToSpeed)
        return QStringLiteral("Type the time to plane, the time to speed or both.");
    return std::nullopt;
}

// With a run, its date and propeller; on its own, those typed.
std::optional<QString> ReadWhenAndWith(const QStringList& v, const std::vector<triallog::TrialRun>& runs,
                                       const std::vector<triallog::Propeller>& propellers, triallog::HoleShot& shot)
{
    // Choice 0 is "none", so choice n stands for runs[n - 1]: with three runs, choice 3 is
    // runs[2].
    const int run = std::clamp(v[kHoleRun].toInt(), 0, static_cast<int>(runs.size()));
    if (run > 0) {
        const triallog::TrialRun& with = runs[static_cast<std::size_t>(run - 1)];
        shot.runId = with.id;
        shot.dateTime = with.input.dateTime;
        shot.propellerId = with.input.propellerId;
        // Returns before the date field is read, so text left in the disabled field cannot block
        // the form.
        return std::nullopt;
    }
    const RunDateReading date = ReadRunDate(LogStd(v[kHoleDate]), RegionalDate());
    if (date.problem)
        return LogText(*date.problem) + QLatin1Char('.');
    // The same record is filled at each attempt, so a run taken in an earlier, refused attempt has
    // to be cleared.
    shot.runId.reset();
    shot.dateTime = *date.iso;
    // Needs at least one propeller: with none, the upper bound would be -1, below the lower one,
    // and there would be nothing to index.
    const int chosen = std::clamp(v[kHolePropeller].toInt(), 0, static_cast<int>(propellers.size()) - 1);
    shot.propellerId = propellers[static_cast<std::size_t>(chosen)].id;
    return std::nullopt;
}

}  // namespace

std::optional<triallog::HoleShot> AskForHoleShot(QWidget* parent, const QString& title, const triallog::HoleShot& start,
                                                 const std::vector<triallog::Propeller>& propellers,
                                                 const std::vector<triallog::TrialRun>& runs, char separator,
                                                 const SaveRecord<triallog::HoleShot>& save)
{
    const auto number = [separator](const std::optional<double>& v) {
        return v ? LogNumber(*v, separator) : QString();
    };
    const auto read = [separator](const QString& text) { return ReadNumber(text.toStdString(), separator); };
    QStringList labels;
    // Stays at the first propeller if the starting one is not in the list.
    int propellerIndex = 0;
    for (const triallog::Propeller& p : propellers) {
        if (p.id == start.propellerId)
            propellerIndex = static_cast<int>(labels.size());
        labels << LogText(p.label);
    }
    QStringList runChoices{QStringLiteral("none: on its own")};
    int runIndex = 0;
    for (const triallog::TrialRun& run : runs) {
        // The list already holds "none" when the first run is compared, so that run gets index 1,
        // as ReadWhenAndWith expects. A starting run that is not among `runs` leaves the choice at
        // "none".
        if (start.runId && run.id == *start.runId)
            runIndex = static_cast<int>(runChoices.size());
        runChoices << RunChoice(run, propellers, separator);
    }
    using Kind = RecordDialog::Kind;
    std::vector<RecordDialog::Field> fields{
        {"HoleDateTime", "&Date and time", Kind::Text, {}, LogText(start.dateTime)},
        {"HolePropeller", "&Propeller", Kind::Choice, labels, QString::number(propellerIndex)},
        {"HoleRun", "With &run", Kind::Choice, runChoices, QString::number(runIndex)},
        {"SecondsToPlane", "Tim&e to plane (s)", Kind::Text, {}, number(start.secondsToPlane)},
        {"SecondsToSpeed", "Time t&o speed (s)", Kind::Text, {}, number(start.secondsToSpeed)},
        {"ToSpeed", "&Up to speed", Kind::Text, {}, LogNumber(start.toSpeed, separator)},
        {"HoleUnit", "Speed unit", Kind::Choice, UnitNames(), QString::number(static_cast<int>(start.unit)), true},
        {"BowRise", "Bo&w rise", Kind::Text, {}, LogText(start.bowRise)},
        {"Ventilated", "Ventilated (spun &free)", Kind::Check, {}, start.ventilated ? QStringLiteral("1") : QString()},
        {"HoleNote", "&Note", Kind::Notes, {}, LogText(start.note)}};
    // Appended after the fixed fields, so that they start at kHoleConditions.
    for (RecordDialog::Field& field : ConditionsFields(start.conditions, separator))
        fields.push_back(std::move(field));
    RecordDialog dialog(title, std::move(fields), parent);
    // With a run, the date and the propeller are the run's.
    const auto withRun = [](RecordDialog& form, int run) {
        form.setFieldEnabled(kHoleDate, run == 0);
        form.setFieldEnabled(kHolePropeller, run == 0);
    };
    // Sets the two fields for the run chosen at the start; the handler below follows later
    // changes.
    withRun(dialog, runIndex);
    dialog.onChoiceChanged(kHoleRun, withRun);
    // Starts as a copy, so members the form has no field for, such as the setup's id, reach save
    // unchanged.
    triallog::HoleShot result = start;
    // Returns the text of the first problem found, or nothing once the hole shot is saved. It may
    // run several times, each time writing over `result`.
    dialog.setCheck([&](const QStringList& v) -> std::optional<QString> {
        if (std::optional<QString> problem = ReadWhenAndWith(v, runs, propellers, result))
            return problem;
        if (std::optional<QString> problem = ReadTimes(v, separator, result))
            return problem;
        // Required even when only the time to plane was typed, unlike the two times.
        const std::optional<double> toSpeed = read(v[kHoleToSpeed]);
        if (!toSpeed)
            return QStringLiteral("The speed \"%1\" is not a number.").arg(v[kHoleToSpeed]);
        result.toSpeed = *toSpeed;
        // The choice's index is cast straight to SpeedUnit, so UnitNames has to list the units in
        // the order of the enum's values.
        result.unit = static_cast<SpeedUnit>(std::clamp(v[kHoleUnit].toInt(), 0, 2));
        result.bowRise = LogStd(v[kHoleBowRise]);
        result.ventilated = !v[kHoleVentilated].isEmpty();
        result.note = v[kHoleNote].toStdString();
        if (std::optional<QString> problem = ReadConditions(v, kHoleConditions, separator, result.conditions))
            return problem;
        // Comes last, so that a record with an unreadable field is not saved. A refusal by save is
        // returned as a problem like the others.
        return save(result);
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return result;
}

}  // namespace velkaro::ui
