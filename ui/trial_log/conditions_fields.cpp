/*
 * Turns a Conditions record into twelve form rows and reads the form's values back into one. The
 * two directions are tied together by position alone: ReadConditions takes its values by their
 * offset in the list that ConditionsFields returns, so a row added, removed or moved there needs
 * the same change here. The readers return a message for the user, or nullopt when there is no
 * problem.
 */
#include "trial_log/conditions_fields.h"

#include <algorithm>

#include "trial_log/shown_rows.h"
#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

// A value not given becomes an empty field, which the readers below turn back into nullopt, so it
// survives a round trip through the form.
QString Optional(const std::optional<double>& value, char separator)
{
    return value ? LogNumber(*value, separator) : QString();
}

QString Optional(const std::optional<int>& value) { return value ? QString::number(*value) : QString(); }

// A choice field carries the number of its entry as text.
QString Index(int index) { return QString::number(index); }

// An empty field and a good number both return nullopt; the difference is in `into`. " 3 " gives
// 3, while "2.5" or a number too large for an int gives the message.
std::optional<QString> ReadWhole(const QString& text, const char* what, std::optional<int>& into)
{
    // Reset first, so that neither an empty field nor a bad one leaves an earlier value behind.
    into.reset();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    bool whole = false;
    const int value = text.trimmed().toInt(&whole);
    // Both arguments go in with one call, so a "%1" in the typed text is not itself replaced.
    if (!whole)
        return QStringLiteral("The %1 \"%2\" is not a whole number.").arg(QString::fromUtf8(what), text);
    into = value;
    return std::nullopt;
}

}  // namespace

// An empty field is not given; anything else must read as a number.
std::optional<QString> ReadOptionalNumber(const QString& text, const char* what, char separator,
                                          std::optional<double>& into)
{
    into.reset();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // The result is an optional too, and empty means that the text did not read as a number.
    into = ReadNumber(text.toStdString(), separator);
    if (!into)
        return QStringLiteral("The %1 \"%2\" is not a number.").arg(QString::fromUtf8(what), text);
    return std::nullopt;
}

QStringList FuelFlowUnitNames() { return {QStringLiteral("l/h"), QStringLiteral("US gal/h")}; }

// The group heading counts as row 0, so the people are at offset 1 and the sea state at 11. The
// texts of the two choices must stand in the order of their enums' values, because the enum is
// cast to the entry's index.
std::vector<RecordDialog::Field> ConditionsFields(const triallog::Conditions& c, char separator)
{
    using Kind = RecordDialog::Kind;
    return {
        {"Conditions", "Load and conditions", Kind::Group, {}, {}},
        {"People", "People a&board", Kind::Text, {}, Optional(c.people)},
        {"LoadKg", "Load (k&g)", Kind::Text, {}, Optional(c.loadKg, separator)},
        {"FuelAboard", "Fue&l aboard", Kind::Text, {}, Optional(c.fuelAboard, separator)},
        {"FuelAboardUnit",
         "Fuel aboard in",
         Kind::Choice,
         {QStringLiteral("litres"), QStringLiteral("% of the tank")},
         Index(static_cast<int>(c.fuelAboardUnit)),
         true},
        {"Trim", "&Trim", Kind::Text, {}, Optional(c.trim, separator)},
        {"MountingHole", "&Mounting hole", Kind::Text, {}, Optional(c.mountingHole)},
        {"WaterC", "Water (°&C)", Kind::Text, {}, Optional(c.waterC, separator)},
        {"AirC", "A&ir (°C)", Kind::Text, {}, Optional(c.airC, separator)},
        {"WindKmh", "Wind (km/&h)", Kind::Text, {}, Optional(c.windKmh, separator)},
        {"WindDirection",
         "Wind direction",
         Kind::Choice,
         {QStringLiteral("direction not given"),
          QStringLiteral("head wind one way"),
          QStringLiteral("tail wind one way"),
          QStringLiteral("cross wind")},
         Index(static_cast<int>(c.windDirection)),
         true},
        {"SeaState", "Sea state (wa&ves)", Kind::Text, {}, LogText(c.seaState)},
    };
}

// Stops at the first problem: the fields before it are already written to `c` and those after it
// are untouched, so `c` is complete only when nullopt is returned.
std::optional<QString> ReadConditions(const QStringList& v, int first, char separator, triallog::Conditions& c)
{
    // value() gives an empty string past the end of the list, which reads as not given. With
    // `first` at 4, at(1) is the sixth value.
    const auto at = [&v, first](int i) { return v.value(first + i); };
    if (auto problem = ReadWhole(at(1), "number of people", c.people))
        return problem;
    if (auto problem = ReadOptionalNumber(at(2), "load", separator, c.loadKg))
        return problem;
    if (auto problem = ReadOptionalNumber(at(3), "fuel aboard", separator, c.fuelAboard))
        return problem;
    // toInt gives 0 for text that is no number, and the clamp keeps the cast within the two units.
    c.fuelAboardUnit = static_cast<triallog::FuelAboardUnit>(std::clamp(at(4).toInt(), 0, 1));
    if (auto problem = ReadOptionalNumber(at(5), "trim", separator, c.trim))
        return problem;
    if (auto problem = ReadWhole(at(6), "mounting hole", c.mountingHole))
        return problem;
    if (auto problem = ReadOptionalNumber(at(7), "water temperature", separator, c.waterC))
        return problem;
    if (auto problem = ReadOptionalNumber(at(8), "air temperature", separator, c.airC))
        return problem;
    if (auto problem = ReadOptionalNumber(at(9), "wind", separator, c.windKmh))
        return problem;
    // Four directions, so 0 to 3; an index of 7 would become 3.
    c.windDirection = static_cast<triallog::WindDirection>(std::clamp(at(10).toInt(), 0, 3));
    c.seaState = LogStd(at(11));
    return std::nullopt;
}

}  // namespace velkaro::ui
