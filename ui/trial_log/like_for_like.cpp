/*
 * Turns the like-for-like filter into a form and back, and into a sentence. AskForLikeForLike
 * fills a RecordDialog from the filter it is given; the dialog's check reads the texts into a copy
 * through the two ReadFilter helpers, and that copy is returned once the dialog is accepted. A
 * helper returns a message when the text is refused and nullopt when it is fine, so the form stays
 * open on the first problem found.
 */
#include "trial_log/like_for_like.h"

#include "trial_log/record_dialog.h"
#include "trial_log/shown_rows.h"
#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

std::optional<QString> ReadFilterNumber(const QString& text, const char* what, char separator,
                                        std::optional<double>& into)
{
    // Cleared first, so that a field the user has emptied does not keep the number from the start
    // filter or from an earlier press of Save.
    into.reset();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    into = ReadNumber(text.toStdString(), separator);
    // Both texts go into one arg() call, so a "%1" typed by the user is shown as typed and not
    // filled in.
    if (!into || *into < 0)
        return QStringLiteral("The %1 \"%2\" is not a number of 0 or more.").arg(QString::fromUtf8(what), text);
    return std::nullopt;
}

std::optional<QString> ReadFilterWhole(const QString& text, const char* what, std::optional<int>& into)
{
    into.reset();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // toInt gives 0 on failure as well, so the flag is what tells a typed 0 from "2.5", "two" or a
    // number too large for an int.
    bool whole = false;
    const int value = text.trimmed().toInt(&whole);
    if (!whole || value < 0)
        return QStringLiteral("The %1 \"%2\" is not a whole number of 0 or more.").arg(QString::fromUtf8(what), text);
    into = value;
    return std::nullopt;
}

}  // namespace

std::optional<triallog::LikeForLike> AskForLikeForLike(QWidget* parent, const triallog::LikeForLike& start,
                                                       char separator)
{
    // An unset value becomes an empty field, which the check reads back as unset.
    const auto number = [separator](const std::optional<double>& v) {
        return v ? LogNumber(*v, separator) : QString();
    };
    using Kind = RecordDialog::Kind;
    RecordDialog dialog(
        QStringLiteral("Like for like"),
        {{"LikePeople", "&People aboard", Kind::Text, {}, start.people ? QString::number(*start.people) : QString()},
         {"LikeLoadKg", "&Load (kg)", Kind::Text, {}, number(start.loadKg)},
         {"LikeLoadTolerance", "Load &within ± (kg)", Kind::Text, {}, LogNumber(start.loadToleranceKg, separator)},
         {"LikeMountingHole",
          "&Mounting hole",
          Kind::Text,
          {},
          start.mountingHole ? QString::number(*start.mountingHole) : QString()},
         {"LikeWindBelow", "Wind &below (km/h)", Kind::Text, {}, number(start.windBelowKmh)}},
        parent);
    triallog::LikeForLike result = start;
    // The indexes into v follow the order of the fields above, so a field added or moved there
    // must be moved here too. A refused attempt may leave result half filled; that does no harm,
    // as the next attempt sets all five values again before the dialog can be accepted.
    dialog.setCheck([&](const QStringList& v) -> std::optional<QString> {
        if (auto problem = ReadFilterWhole(v[0], "number of people", result.people))
            return problem;
        if (auto problem = ReadFilterNumber(v[1], "load", separator, result.loadKg))
            return problem;
        std::optional<double> tolerance;
        if (auto problem = ReadFilterNumber(v[2], "load tolerance", separator, tolerance))
            return problem;
        // Left empty: the tolerance the log starts from.
        result.loadToleranceKg = tolerance.value_or(triallog::LikeForLike{}.loadToleranceKg);
        if (auto problem = ReadFilterWhole(v[3], "mounting hole", result.mountingHole))
            return problem;
        if (auto problem = ReadFilterNumber(v[4], "wind", separator, result.windBelowKmh))
            return problem;
        return std::nullopt;
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return result;
}

QString LikeForLikeInWords(const triallog::LikeForLike& filter, char separator)
{
    // Without this the sentence would end in an empty list. The tolerance is named only along with
    // a load: {people 2, tolerance 50} gives "Like for like: 2 aboard."
    if (!filter.any())
        return QStringLiteral("Figures from all runs.");
    QStringList parts;
    if (filter.people)
        parts << QStringLiteral("%1 aboard").arg(*filter.people);
    if (filter.loadKg)
        parts << QStringLiteral("load %1 ± %2 kg")
                     .arg(LogNumber(*filter.loadKg, separator), LogNumber(filter.loadToleranceKg, separator));
    if (filter.mountingHole)
        parts << QStringLiteral("mounting hole %1").arg(*filter.mountingHole);
    if (filter.windBelowKmh)
        parts << QStringLiteral("wind below %1 km/h").arg(LogNumber(*filter.windBelowKmh, separator));
    return QStringLiteral("Like for like: %1.").arg(parts.join(QStringLiteral(", ")));
}

}  // namespace velkaro::ui
