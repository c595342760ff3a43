/*
 * Builds the English sentences shown around a CSV import from plain counts and record names.
 * MissingQuestion sorts the records into setups and propellers and names both groups in one
 * question; ImportedText turns the finished import's counts into a report. Both take their
 * singular and plural wording from CountOf. Nothing here touches the log or keeps state.
 */
#include "trial_log/csv_import_texts.h"

#include <QStringList>

#include "trial_log/shown_rows.h"

namespace velkaro::ui {

namespace {

// Only a count of exactly 1 takes the singular, so 0 reads as "0 setups".
QString CountOf(qsizetype count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// "\"A\"", "\"A\" and \"B\"", "\"A\", \"B\" and \"C\"".
QString QuotedNames(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QStringLiteral("\"%1\"").arg(name);
    // Stops short lists here: takeLast needs an element, and a single name would otherwise come
    // out with " and " in front of it.
    if (quoted.size() < 2)
        return quoted.join(QString());
    const QString last = quoted.takeLast();
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

}  // namespace

// Expects at least one record, since an empty list would leave both places in the question blank.
QString MissingQuestion(const std::vector<triallog::MissingRecord>& missing)
{
    QStringList setups;
    QStringList propellers;
    for (const triallog::MissingRecord& record : missing)
        (record.kind == triallog::MissingRecord::Kind::Setup ? setups : propellers) << LogText(record.name);
    QStringList counts;
    QStringList lists;
    if (!setups.isEmpty()) {
        counts << CountOf(setups.size(), "setup", "setups");
        lists << (setups.size() == 1 ? QStringLiteral("setup ") : QStringLiteral("setups ")) + QuotedNames(setups);
    }
    if (!propellers.isEmpty()) {
        counts << CountOf(propellers.size(), "propeller", "propellers");
        lists << (propellers.size() == 1 ? QStringLiteral("propeller ") : QStringLiteral("propellers ")) +
                     QuotedNames(propellers);
    }
    // Both texts go in with one arg call, so a "%2" inside a record's name is not taken for a
    // place to fill.
    return QStringLiteral("The file names %1 this log does not have: %2. Create them and import the runs?")
        .arg(counts.join(QStringLiteral(" and ")), lists.join(QStringLiteral(", ")));
}

QString ImportedText(const triallog::ImportOutcome& outcome, const QString& shownPath)
{
    QString text;
    if (outcome.createdSetups > 0 || outcome.createdPropellers > 0) {
        QStringList created;
        if (outcome.createdSetups > 0)
            created << CountOf(outcome.createdSetups, "setup", "setups");
        if (outcome.createdPropellers > 0)
            created << CountOf(outcome.createdPropellers, "propeller", "propellers");
        // The verb follows the two counts together: 1 setup and 0 propellers "was created", 1 and
        // 2 "were created". The trailing space joins it to the sentence that follows.
        text = created.join(QStringLiteral(" and ")) + (outcome.createdSetups + outcome.createdPropellers == 1
                                                            ? QStringLiteral(" was created. ")
                                                            : QStringLiteral(" were created. "));
    }
    if (outcome.added == 0 && outcome.skipped == 0)
        return text + QStringLiteral("%1 holds no runs; nothing was added.").arg(shownPath);
    // The count goes in before the path, so a "%1" in a file name stays as it is.
    if (outcome.added == 0)
        return text + (outcome.skipped == 1
                           ? QStringLiteral("The run of %1 is already in the log; nothing was added.").arg(shownPath)
                           : QStringLiteral("All %1 runs of %2 are already in the log; nothing was added.")
                                 .arg(outcome.skipped)
                                 .arg(shownPath));
    if (outcome.skipped == 0)
        return text + (outcome.added == 1 ? QStringLiteral("1 run was added to the log.")
                                          : QStringLiteral("%1 runs were added to the log.").arg(outcome.added));
    return text +
           (outcome.added == 1 ? QStringLiteral("1 run was added, ")
                               : QStringLiteral("%1 runs were added, ").arg(outcome.added)) +
           (outcome.skipped == 1 ? QStringLiteral("1 was already in the log and was skipped.")
                                 : QStringLiteral("%1 were already in the log and were skipped.").arg(outcome.skipped));
}

}  // namespace velkaro::ui
