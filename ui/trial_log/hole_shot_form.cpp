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
    kDate,
    kPropeller,
    kRun,
    kToPlane,
    kToSpeedTime,
    kToSpeed,
    kUnit,
    kBowRise,
    kVentilated,
    kNote,
    kConditions
};

QString RunChoice(const triallog::TrialRun& run, const std::vector<triallog::Propeller>& propellers, char separator)
{
    const auto p = std::find_if(
        propellers.begin(), propellers.end(), [&run](const auto& q) { return q.id == run.input.propellerId; });
    return QStringLiteral("%1, %2, %3 RPM")
        .arg(LogText(run.input.dateTime).replace(QLatin1Char('T'), QLatin1Char(' ')),
             p != propellers.end() ? LogText(p->label) : QString(),
             LogNumber(run.input.engineRpm, separator));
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
    int propellerIndex = 0;
    for (const triallog::Propeller& p : propellers) {
        if (p.id == start.propellerId)
            propellerIndex = static_cast<int>(labels.size());
        labels << LogText(p.label);
    }
    QStringList runChoices{QStringLiteral("none: on its own")};
    int runIndex = 0;
    for (const triallog::TrialRun& run : runs) {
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
    for (RecordDialog::Field& field : ConditionsFields(start.conditions, separator))
        fields.push_back(std::move(field));
    RecordDialog dialog(title, std::move(fields), parent);
    // With a run, the date and the propeller are the run's.
    const auto withRun = [](RecordDialog& form, int run) {
        form.setFieldEnabled(kDate, run == 0);
        form.setFieldEnabled(kPropeller, run == 0);
    };
    withRun(dialog, runIndex);
    dialog.onChoiceChanged(kRun, withRun);
    triallog::HoleShot result = start;
    dialog.setCheck([&](const QStringList& v) -> std::optional<QString> {
        const int run = std::clamp(v[kRun].toInt(), 0, static_cast<int>(runs.size()));
        if (run > 0) {
            const triallog::TrialRun& with = runs[static_cast<std::size_t>(run - 1)];
            result.runId = with.id;
            result.dateTime = with.input.dateTime;
            result.propellerId = with.input.propellerId;
        } else {
            const RunDateReading date = ReadRunDate(LogStd(v[kDate]), RegionalDate());
            if (date.problem)
                return LogText(*date.problem) + QLatin1Char('.');
            result.runId.reset();
            result.dateTime = *date.iso;
            result.propellerId =
                propellers[static_cast<std::size_t>(std::clamp(v[kPropeller].toInt(), 0, int(propellers.size()) - 1))]
                    .id;
        }
        result.secondsToPlane.reset();
        result.secondsToSpeed.reset();
        if (!v[kToPlane].trimmed().isEmpty() && !(result.secondsToPlane = read(v[kToPlane])))
            return QStringLiteral("The time to plane \"%1\" is not a number.").arg(v[kToPlane]);
        if (!v[kToSpeedTime].trimmed().isEmpty() && !(result.secondsToSpeed = read(v[kToSpeedTime])))
            return QStringLiteral("The time to speed \"%1\" is not a number.").arg(v[kToSpeedTime]);
        if (!result.secondsToPlane && !result.secondsToSpeed)
            return QStringLiteral("Type the time to plane, the time to speed or both.");
        const std::optional<double> toSpeed = read(v[kToSpeed]);
        if (!toSpeed)
            return QStringLiteral("The speed \"%1\" is not a number.").arg(v[kToSpeed]);
        result.toSpeed = *toSpeed;
        result.unit = static_cast<SpeedUnit>(std::clamp(v[kUnit].toInt(), 0, 2));
        result.bowRise = LogStd(v[kBowRise]);
        result.ventilated = !v[kVentilated].isEmpty();
        result.note = v[kNote].toStdString();
        if (std::optional<QString> problem = ReadConditions(v, kConditions, separator, result.conditions))
            return problem;
        return save(result);
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return result;
}

}  // namespace velkaro::ui
