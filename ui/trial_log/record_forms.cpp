/*
 * Builds the three entry forms of the log, turns what was typed back into records, and words the
 * question asked before earlier runs are worked out again. Each form copies its starting record,
 * lists its fields in a fixed order and gives the dialog a check that reads the values by their
 * position in that order. The check stops at the first problem with a message; otherwise it fills
 * the copy and passes it to the caller's save function while the form is still open. The copy is
 * returned only when the dialog is accepted, so it then holds what was last handed to save. The
 * list order and the indexes in the check must change together.
 */
#include "trial_log/record_forms.h"

#include <QLocale>

#include <algorithm>
#include <tuple>

#include "platform/message_box.h"
#include "platform/resources.h"
#include "trial_log/conditions_fields.h"
#include "trial_log/record_dialog.h"
#include "trial_log/shown_rows.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/run_date.h"
#include "velkaro/core/trial_run.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

// Where the record with `id` is in `records`; the first when none is.
template <class Record>
int IndexOfId(const std::vector<Record>& records, std::int64_t id)
{
    // An empty list gives 0 as well, so the result is a valid index only when there are records.
    const auto at = std::find_if(records.begin(), records.end(), [id](const Record& r) { return r.id == id; });
    return at == records.end() ? 0 : static_cast<int>(at - records.begin());
}

// "the run", "the 12 runs"
QString TheRuns(std::int64_t runs)
{
    // Zero would read "the 0 runs"; AskBeforeRework returns before asking when the count is 0, so
    // that text is not shown.
    return runs == 1 ? QStringLiteral("the run") : QStringLiteral("the %1 runs").arg(runs);
}

// Where the run form's fuel flow is; its unit follows it, then the
// conditions.
constexpr int kFuelFlow = 9;

// The run form's kind, fuel flow and conditions into `run`: a
// full-throttle run keeps no flow, whatever its field holds.
std::optional<QString> ReadKindAndConditions(const QStringList& v, char separator, triallog::RunInput& run)
{
    // The kind stands just before the fuel flow (8) and its unit just after it (10). Clamping to 0
    // and 1 keeps each cast on one of the two choices, and a text that is no number counts as 0.
    run.kind = static_cast<triallog::RunKind>(std::clamp(v[kFuelFlow - 1].toInt(), 0, 1));
    run.fuelFlowUnit = static_cast<FuelFlowUnit>(std::clamp(v[kFuelFlow + 1].toInt(), 0, 1));
    // For a full-throttle run an empty text is passed instead of the field's, so something
    // unreadable left in the disabled field does not block saving.
    if (std::optional<QString> problem = ReadOptionalNumber(
            run.kind == triallog::RunKind::Cruise ? v[kFuelFlow] : QString(), "fuel flow", separator, run.fuelFlow))
        return problem;
    // The conditions are the last fields of the form, from index 11 on.
    return ReadConditions(v, kFuelFlow + 2, separator, run.conditions);
}

// "21 (21 in pitch, cupped)"
QStringList PropellerChoices(const std::vector<triallog::Propeller>& propellers, char separator)
{
    // The labels keep the order of the propellers, because the form hands back only an index,
    // which AskForRun uses on the same vector.
    QStringList labels;
    // The three texts go in with one arg call, so a "%1" typed into a label is shown as it is and
    // not filled in by a later argument.
    for (const triallog::Propeller& p : propellers)
        labels << QStringLiteral("%1 (%2 in pitch%3)")
                      .arg(LogText(p.label),
                           LogNumber(p.pitch, separator),
                           p.cupped ? QStringLiteral(", cupped") : QString());
    return labels;
}

// A field that must hold a number and was left empty.
bool Empty(const QString& text) { return text.trimmed().isEmpty(); }

// Why the run's RPM or a speed is refused, naming the field: refused here
// rather than failing every figure of the setup later.
std::optional<QString> BeyondArithmetic(const triallog::RunInput& run, const std::vector<triallog::BoatSetup>& setups,
                                        const std::vector<triallog::Propeller>& propellers)
{
    // The ids, RPM, speeds and unit must already be in the run, since the pitch, cup and gear
    // ratio are looked up through them. A record that is not found leaves its figures at their
    // defaults.
    TrialRunInput figures{.engineRpm = run.engineRpm,
                          .unit = run.unit,
                          .speedOneWay = run.speedOneWay,
                          .speedOtherWay = run.speedOtherWay};
    if (const auto p = std::find_if(
            propellers.begin(), propellers.end(), [&run](const auto& q) { return q.id == run.propellerId; });
        p != propellers.end()) {
        figures.pitch = p->pitch;
        figures.cupped = p->cupped;
    }
    if (const auto s =
            std::find_if(setups.begin(), setups.end(), [&run](const auto& q) { return q.id == run.setupId; });
        s != setups.end())
        figures.gearRatio = s->gearRatio;
    if (const std::optional<std::string> beyond = ReadingBeyondArithmetic(figures))
        return LogText(*beyond) + QLatin1Char('.');
    return std::nullopt;
}

}  // namespace

// The locale's short date for the core: the order of day, month and year in
// its format ("dd.MM.yy") and the character after the first of them.
RegionalDateForm RegionalDate()
{
    // The search is case-sensitive, so "M" finds the month. "dd.MM.yy" gives day 0, month 3 and
    // year 6; "M/d/yyyy" gives month 0, day 2 and year 4.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    const qsizetype year = format.indexOf(QLatin1Char('y'));
    // A format that lacks one of the three parts has no usable order, so the default form is
    // returned.
    if (day < 0 || month < 0 || year < 0)
        return {};
    RegionalDateForm form;
    if (year < month && month < day)
        form.order = DateOrder::YearMonthDay;
    else if (month < day)
        form.order = DateOrder::MonthDayYear;
    else
        form.order = DateOrder::DayMonthYear;
    // Starts at the first part and steps over its letters: in "dd.MM.yy" from 0 to 2, where the
    // "." is. The minimum is taken because a format need not begin with a letter.
    qsizetype at = std::min({day, month, year});
    while (at < format.size() && format[at].isLetter())
        ++at;
    // The separator is kept in one char, so a character outside ASCII cannot be held. That, a
    // space or a format ending after its first part gives the default form, and the order found
    // above is dropped with it.
    if (at >= format.size() || format[at].unicode() >= 0x80 || format[at] == QLatin1Char(' '))
        return {};
    form.separator = static_cast<char>(format[at].unicode());
    return form;
}

// Reads the engine list from a tab-separated text resource, one engine to a line: four columns
// make up the name shown and the fifth is the gear ratio.
EngineChoices ReadEngineChoices()
{
    EngineChoices engines;
    const QString text = QString::fromUtf8(ReadResource(QStringLiteral(":/text/engines.txt")));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Trimming removes a carriage return, but also a tab at the end: a line whose fifth column
        // is empty splits into four parts and is skipped below.
        const QStringList parts = line.trimmed().split(QLatin1Char('\t'));
        if (parts.size() < 5)
            continue;
        // A name and its ratio are added together, after the length test, so index i means the
        // same engine in both lists. AskForSetup relies on this when a suggestion is taken.
        engines.names << QStringLiteral("%1 %2 %3, %4").arg(parts[0], parts[1], parts[2], parts[3]);
        engines.gearRatios.push_back(parts[4].trimmed().toStdString());
    }
    return engines;
}

// Edits one boat setup. Only the gear ratio must be filled in here; the WOT range, tank and
// planing speed may stay empty, and whether the values make sense is left to the save function.
std::optional<triallog::BoatSetup> AskForSetup(QWidget* parent, const QString& title, const triallog::BoatSetup& start,
                                               const EngineChoices& engines, char separator,
                                               const SaveRecord<triallog::BoatSetup>& save)
{
    // Numbers are written and read with the same separator, so a value the user does not touch can
    // be read back on Save.
    const auto number = [separator](double value) { return LogNumber(value, separator); };
    const auto read = [separator](const QString& text) { return ReadNumber(text.toStdString(), separator); };
    // The check below reads these by position: 0 name, 1 engine, 2 gear ratio, 3 and 4 WOT range,
    // 5 notes, 6 tank, 7 planing speed. A gear ratio of 0 is shown as an empty field. The access
    // keys differ from one another and from the S and A of the buttons.
    RecordDialog dialog(
        title,
        {{"SetupName", "&Name", RecordDialog::Kind::Text, {}, LogText(start.name)},
         {"Engine", "&Engine", RecordDialog::Kind::Editable, engines.names, LogText(start.engine)},
         {"GearRatio",
          "&Gear ratio",
          RecordDialog::Kind::Text,
          {},
          start.gearRatio > 0 ? number(start.gearRatio) : QString()},
         {"WotFrom",
          "&WOT from (RPM)",
          RecordDialog::Kind::Text,
          {},
          start.wotFrom ? number(*start.wotFrom) : QString()},
         {"WotTo", "W&OT to (RPM)", RecordDialog::Kind::Text, {}, start.wotTo ? number(*start.wotTo) : QString()},
         {"SetupNotes", "No&tes", RecordDialog::Kind::Notes, {}, LogText(start.notes)},
         {"TankLitres",
          "Tan&k (litres)",
          RecordDialog::Kind::Text,
          {},
          start.tankLitres ? number(*start.tankLitres) : QString()},
         {"PlaningKmh",
          "&Planing speed (km/h)",
          RecordDialog::Kind::Text,
          {},
          start.planingKmh ? number(*start.planingKmh) : QString()}},
        parent);
    // An engine taken from the list brings its gear ratio.
    dialog.onSuggestionTaken(1, [&engines, number](RecordDialog& form, int suggestion) {
        // The list's ratios are read with a comma whatever the user's separator is, then written
        // with the user's: "1,87" becomes 1.87 and is shown as "1.87" where the separator is a
        // point. An index outside the list or an unreadable ratio leaves the field as it was.
        if (suggestion >= 0 && static_cast<std::size_t>(suggestion) < engines.gearRatios.size())
            if (const auto ratio = ReadNumber(engines.gearRatios[static_cast<std::size_t>(suggestion)], ','))
                form.setValue(2, number(*ratio));
    });
    // Starting from a copy keeps what the form does not show, such as the id.
    triallog::BoatSetup result = start;
    dialog.setCheck([&](const QStringList& v) -> std::optional<QString> {
        // Empty is tested before reading, so that a forgotten field gets a request and not the
        // message that "" is not a number.
        if (Empty(v[2]))
            return QStringLiteral("Type the gear ratio.");
        const std::optional<double> ratio = read(v[2]);
        if (!ratio)
            return QStringLiteral("The gear ratio \"%1\" is not a number.").arg(v[2]);
        // Read into the result only once each is known to be a number.
        std::optional<double> from;
        std::optional<double> to;
        std::optional<double> tank;
        std::optional<double> planing;
        // Each entry pairs a text with the name used in its message and the variable it fills.
        // Index 5 is missing because the notes are not a number.
        for (const auto& [text, what, into] : {std::tuple{&v[3], "WOT range's start", &from},
                                               std::tuple{&v[4], "WOT range's end", &to},
                                               std::tuple{&v[6], "tank", &tank},
                                               std::tuple{&v[7], "planing speed", &planing}})
            if (std::optional<QString> problem = ReadOptionalNumber(*text, what, separator, *into))
                return problem;
        result.tankLitres = tank;
        result.planingKmh = planing;
        result.name = LogStd(v[0]);
        result.engine = LogStd(v[1]);
        result.gearRatio = *ratio;
        result.wotFrom = from;
        result.wotTo = to;
        result.notes = v[5].toStdString();
        // Nothing returned here means stored, and the dialog closes. With a text the form stays
        // open, and the next Save fills every field of the result again.
        return save(result);
    });
    // After a cancel the result is dropped, even when a refused save had already filled it.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return result;
}

// Edits one propeller in the same way as AskForSetup. The pitch is required; an empty diameter or
// number of blades is stored as 0, and 0 is shown as an empty field when the record is opened
// again.
std::optional<triallog::Propeller> AskForPropeller(QWidget* parent, const QString& title,
                                                   const triallog::Propeller& start, char separator,
                                                   const SaveRecord<triallog::Propeller>& save)
{
    const auto number = [separator](double value) { return LogNumber(value, separator); };
    const auto read = [separator](const QString& text) { return ReadNumber(text.toStdString(), separator); };
    RecordDialog dialog(
        title,
        {{"PropellerLabel", "&Label", RecordDialog::Kind::Text, {}, LogText(start.label)},
         {"Maker", "&Maker", RecordDialog::Kind::Text, {}, LogText(start.maker)},
         {"Model", "M&odel", RecordDialog::Kind::Text, {}, LogText(start.model)},
         {"Diameter",
          "&Diameter (inches)",
          RecordDialog::Kind::Text,
          {},
          start.diameter > 0 ? number(start.diameter) : QString()},
         {"Pitch", "&Pitch (inches)", RecordDialog::Kind::Text, {}, start.pitch > 0 ? number(start.pitch) : QString()},
         {"Blades",
          "&Blades",
          RecordDialog::Kind::Text,
          {},
          start.blades > 0 ? QString::number(start.blades) : QString()},
         {"Cupped", "&Cupped", RecordDialog::Kind::Check, {}, start.cupped ? QStringLiteral("1") : QString()},
         {"PropellerNotes", "No&tes", RecordDialog::Kind::Notes, {}, LogText(start.notes)}},
        parent);
    triallog::Propeller result = start;
    dialog.setCheck([&](const QStringList& v) -> std::optional<QString> {
        // The condition below also assigns: an empty field keeps the 0.0, a readable one replaces
        // it, and an unreadable one leaves no value and returns. The diameter therefore has a
        // value when it is stored further down.
        std::optional<double> diameter = 0.0;
        if (!v[3].trimmed().isEmpty() && !(diameter = read(v[3])))
            return QStringLiteral("The diameter \"%1\" is not a number.").arg(v[3]);
        if (Empty(v[4]))
            return QStringLiteral("Type the pitch.");
        const std::optional<double> pitch = read(v[4]);
        if (!pitch)
            return QStringLiteral("The pitch \"%1\" is not a number.").arg(v[4]);
        // Stays true for an empty field, as toInt is not called then. "3" gives 3, while "3.5" or
        // "three" sets it to false.
        bool whole = true;
        const int blades = v[5].trimmed().isEmpty() ? 0 : v[5].trimmed().toInt(&whole);
        if (!whole)
            return QStringLiteral("The number of blades \"%1\" is not a whole number.").arg(v[5]);
        result.label = LogStd(v[0]);
        result.maker = LogStd(v[1]);
        result.model = LogStd(v[2]);
        result.diameter = *diameter;
        result.pitch = *pitch;
        result.blades = blades;
        // A check field's value is "1" or an empty text, so any text means yes.
        result.cupped = !v[6].isEmpty();
        result.notes = v[7].toStdString();
        return save(result);
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return result;
}

// Edits one run. The setup and propeller are chosen by position in the given vectors, which must
// stay unchanged while the form is open.
std::optional<triallog::RunInput> AskForRun(QWidget* parent, const QString& title, const triallog::RunInput& start,
                                            const std::vector<triallog::BoatSetup>& setups,
                                            const std::vector<triallog::Propeller>& propellers, char separator,
                                            const SaveRecord<triallog::RunInput>& save)
{
    const auto number = [separator](double value) { return LogNumber(value, separator); };
    const auto read = [separator](const QString& text) { return ReadNumber(text.toStdString(), separator); };
    QStringList setupNames;
    for (const triallog::BoatSetup& setup : setups)
        setupNames << LogText(setup.name);
    const int setupIndex = IndexOfId(setups, start.setupId);
    const QStringList propellerLabels = PropellerChoices(propellers, separator);
    const int propellerIndex = IndexOfId(propellers, start.propellerId);
    // Positions 0 to 10 are fixed, and the conditions follow from 11. A field added or moved
    // before the fuel flow also shifts kFuelFlow and the indexes read in the check.
    std::vector<RecordDialog::Field> fields{
        {"RunDateTime", "&Date and time", RecordDialog::Kind::Text, {}, LogText(start.dateTime)},
        {"RunSetup", "S&etup", RecordDialog::Kind::Choice, setupNames, QString::number(setupIndex)},
        {"RunPropeller", "&Propeller", RecordDialog::Kind::Choice, propellerLabels, QString::number(propellerIndex)},
        {"Rpm", "&RPM", RecordDialog::Kind::Text, {}, start.engineRpm > 0 ? number(start.engineRpm) : QString()},
        {"SpeedOneWay",
         "GPS speed &one way",
         RecordDialog::Kind::Text,
         {},
         start.speedOneWay > 0 ? number(start.speedOneWay) : QString()},
        {"SpeedOtherWay",
         "GPS speed other &way (optional)",
         RecordDialog::Kind::Text,
         {},
         start.speedOtherWay ? number(*start.speedOtherWay) : QString()},
        {"RunUnit", "&Unit", RecordDialog::Kind::Choice, UnitNames(), QString::number(static_cast<int>(start.unit))},
        {"RunNote", "&Note", RecordDialog::Kind::Notes, {}, LogText(start.note)},
        {"RunKind",
         "&Kind",
         RecordDialog::Kind::Choice,
         {QStringLiteral("Full throttle"), QStringLiteral("Cruise step")},
         QString::number(static_cast<int>(start.kind))},
        {"FuelFlow", "&Fuel flow", RecordDialog::Kind::Text, {}, start.fuelFlow ? number(*start.fuelFlow) : QString()},
        {"FuelFlowUnit",
         "Fuel flow unit",
         RecordDialog::Kind::Choice,
         FuelFlowUnitNames(),
         QString::number(static_cast<int>(start.fuelFlowUnit)),
         true}};
    for (RecordDialog::Field& field : ConditionsFields(start.conditions, separator))
        fields.push_back(std::move(field));
    RecordDialog dialog(title, std::move(fields), parent);
    // A full-throttle run has no fuel flow to give: the comparison's runs
    // are timed at the top of the range, where the flow is not measured.
    const auto showFlow = [](RecordDialog& form, int kind) {
        const bool cruise = kind == static_cast<int>(triallog::RunKind::Cruise);
        form.setFieldEnabled(kFuelFlow, cruise);
        form.setFieldEnabled(kFuelFlow + 1, cruise);
    };
    // The handler runs only when the choice changes, so the state for the starting kind is set
    // once by hand.
    showFlow(dialog, static_cast<int>(start.kind));
    dialog.onChoiceChanged(kFuelFlow - 1, showFlow);
    triallog::RunInput result = start;
    dialog.setCheck([&](const QStringList& v) -> std::optional<QString> {
        // The date first, as the form lists it; the log keeps the ISO form.
        const RunDateReading date = ReadRunDate(LogStd(v[0]), RegionalDate());
        // Past this test the ISO date is taken to be present; it is read without a further check
        // when the result is filled.
        if (date.problem)
            return LogText(*date.problem) + QLatin1Char('.');
        if (Empty(v[3]))
            return QStringLiteral("Type the RPM.");
        const std::optional<double> rpm = read(v[3]);
        if (!rpm)
            return QStringLiteral("The RPM \"%1\" is not a number.").arg(v[3]);
        if (Empty(v[4]))
            return QStringLiteral("Type the speed one way.");
        const std::optional<double> oneWay = read(v[4]);
        if (!oneWay)
            return QStringLiteral("The speed one way \"%1\" is not a number.").arg(v[4]);
        std::optional<double> otherWay;
        if (std::optional<QString> problem = ReadOptionalNumber(v[5], "speed the other way", separator, otherWay))
            return problem;
        result.dateTime = *date.iso;
        // A negative index or a text that is no number picks the first entry. Without setups the
        // id becomes 0, but the propellers have no such case: the list must hold at least one.
        result.setupId = setups.empty() ? 0 : setups[static_cast<std::size_t>(std::max(0, v[1].toInt()))].id;
        result.propellerId = propellers[static_cast<std::size_t>(std::max(0, v[2].toInt()))].id;
        result.engineRpm = *rpm;
        result.speedOneWay = *oneWay;
        result.speedOtherWay = otherWay;
        // Keeps the cast within the three speed units.
        result.unit = static_cast<SpeedUnit>(std::clamp(v[6].toInt(), 0, 2));
        result.note = v[7].toStdString();
        // This writes into the result before all of it is known to be good. That does no harm: a
        // problem keeps the form open, the next Save writes the fields again, and a cancel drops
        // the result.
        if (std::optional<QString> problem = ReadKindAndConditions(v, separator, result))
            return problem;
        // Comes after the ids, figures and unit are set, because it looks up the chosen propeller
        // and setup from the result, and before saving, so a refused run is not stored.
        if (std::optional<QString> refused = BeyondArithmetic(result, setups, propellers))
            return refused;
        return save(result);
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return result;
}

// The answer follows the convention of a form's check, so a save function can return it directly
// to keep the form open or go on.
std::optional<QString> AskBeforeRework(const triallog::Outcome<std::int64_t>& counted, const QString& title,
                                       const QString& question)
{
    if (!counted.value)
        return RefusedBecause(*counted.failure);
    // With no runs to work out again the question is not asked at all. For 12 runs its placeholder
    // becomes "the 12 runs".
    if (*counted.value == 0 || AskToConfirm(title, question.arg(TheRuns(*counted.value))))
        return std::nullopt;
    // An empty text is not the same as nothing: it stops the save and keeps the form open without
    // a message box.
    return QString();
}

// Adds the full stop itself, so the log's message must come without one.
QString RefusedBecause(const triallog::LogFailure& failure) { return LogText(failure.message) + QLatin1Char('.'); }

}  // namespace velkaro::ui
