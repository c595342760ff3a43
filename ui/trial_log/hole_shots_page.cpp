/*
 * Shows a setup's hole shots in one table and the times per propeller in another, and adds or
 * deletes hole shots. Changes go through one path: the stale flag is set and refresh queries the
 * log again, but only while this is the tab shown. The speed in ToSpeedEdit decides which figures
 * are asked for and what their columns are called. After adding or deleting, the page refreshes
 * itself first and then emits holeShotsChanged for others.
 */
#include "trial_log/hole_shots_page.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <map>

#include "platform/message_box.h"
#include "trial_log/hole_shot_form.h"
#include "trial_log/shown_rows.h"
#include "trial_log/trial_log_context.h"
#include "trial_log/trial_log_controls.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

// The order must match the cells HoleShotRow fills and the figure columns set in the constructor.
QStringList HoleShotHeadings()
{
    return {QStringLiteral("Date and time"),
            QStringLiteral("Propeller"),
            QStringLiteral("With run"),
            QStringLiteral("To plane (s)"),
            QStringLiteral("To speed (s)"),
            QStringLiteral("Speed"),
            QStringLiteral("Bow rise"),
            QStringLiteral("Ventilated"),
            QStringLiteral("Note")};
}

// A time that was not taken gives an empty cell, which keeps it apart from a time of zero.
QString Seconds(const std::optional<double>& seconds, char separator)
{
    return seconds ? LogFixed(*seconds, separator) : QString();
}

// Builds the cells first, then the spoken text from them, so both show the same formatting.
ShownRow HoleShotRow(const triallog::HoleShot& shot, const QString& label, char separator)
{
    ShownRow row;
    row.id = shot.id;
    row.dimmed = shot.setAside;
    row.cells = {LogText(shot.dateTime).replace(QLatin1Char('T'), QLatin1Char(' ')),
                 label,
                 shot.runId ? QStringLiteral("yes") : QStringLiteral("on its own"),
                 Seconds(shot.secondsToPlane, separator),
                 Seconds(shot.secondsToSpeed, separator),
                 QStringLiteral("%1 %2").arg(LogNumber(shot.toSpeed, separator), UnitName(shot.unit)),
                 LogText(shot.bowRise),
                 shot.ventilated ? QStringLiteral("ventilated") : QString(),
                 LogText(shot.note)};
    // Refers to cells by position: 0 is the date, 3 and 4 the times, 5 the speed with its unit.
    // Moving a column means changing these too; deleteHoleShot also relies on cells 0 and 1.
    row.spoken = QStringLiteral("%1, propeller %2").arg(row.cells[0], label);
    // A missing time is left out of the spoken text, which would otherwise have a gap before "s to
    // plane".
    if (shot.secondsToPlane)
        row.spoken += QStringLiteral(", %1 s to plane").arg(row.cells[3]);
    if (shot.secondsToSpeed)
        row.spoken += QStringLiteral(", %1 s to %2").arg(row.cells[4], row.cells[5]);
    if (shot.ventilated)
        row.spoken += QStringLiteral(", ventilated");
    return row;
}

}  // namespace

// `toSpeed` carries its unit: "50 km/h" gives "Best to 50 km/h (s)". The order must match the
// cells in HoleShotFigureRows.
QStringList HoleShotFigureHeadings(const QString& toSpeed)
{
    return {QStringLiteral("Propeller"),
            QStringLiteral("Hole shots"),
            QStringLiteral("Best to plane (s)"),
            QStringLiteral("Average to plane (s)"),
            QStringLiteral("Best to %1 (s)").arg(toSpeed),
            QStringLiteral("Average to %1 (s)").arg(toSpeed),
            QStringLiteral("Ventilated")};
}

std::vector<ShownRow> HoleShotFigureRows(const std::vector<triallog::PropellerHoleShots>& figures, char separator)
{
    std::vector<ShownRow> rows;
    for (const triallog::PropellerHoleShots& f : figures) {
        ShownRow row;
        // These rows are identified by propeller, not by hole shot.
        row.id = f.propellerId;
        // Either time may be missing for a propeller, and its best and average cells are then both
        // empty.
        const auto best = [&](const std::optional<TimeFigures>& t) {
            return t ? LogFixed(t->best, separator) : QString();
        };
        const auto average = [&](const std::optional<TimeFigures>& t) {
            return t ? LogFixed(t->average, separator) : QString();
        };
        row.cells = {LogText(f.label),
                     QString::number(f.holeShots),
                     best(f.toPlane),
                     average(f.toPlane),
                     best(f.toSpeed),
                     average(f.toSpeed),
                     QString::number(f.ventilated)};
        row.spoken = QStringLiteral("Propeller %1: %2 hole shots").arg(row.cells[0], row.cells[1]);
        if (f.toPlane)
            row.spoken += QStringLiteral(", to plane best %1 s, average %2 s").arg(row.cells[2], row.cells[3]);
        if (f.toSpeed)
            row.spoken += QStringLiteral(", to speed best %1 s, average %2 s").arg(row.cells[4], row.cells[5]);
        row.spoken += QStringLiteral(", %1 ventilated").arg(row.cells[6]);
        rows.push_back(std::move(row));
    }
    return rows;
}

HoleShotsPage::HoleShotsPage(const TrialLogContext& context, QTabWidget* pages,
                             std::function<std::int64_t()> selectedRun)
    : QWidget(pages), m_context(context), m_pages(pages), m_selectedRun(std::move(selectedRun))
{
    m_holeShots = new PagedRowsModel(HoleShotHeadings(), this);
    // Columns count from 0, so these are the two times.
    m_holeShots->setFigureColumns({3, 4});
    HoleShotsTable = MakeLogTable(this, "HoleShotsTable", "Hole shots", m_holeShots);
    // The speed here only holds the place until refresh sets headings for the speed in the field.
    m_figures = new PagedRowsModel(HoleShotFigureHeadings(QStringLiteral("50 km/h")), this);
    m_figures->setFigureColumns({1, 2, 3, 4, 5, 6});
    HoleShotFiguresTable = MakeLogTable(this, "HoleShotFiguresTable", "Hole-shot times of the propellers", m_figures);
    AddHoleShotButton = MakeLogButton(this, "AddHoleShotButton", "Add hole sho&t…");
    DeleteHoleShotButton = MakeLogButton(this, "DeleteHoleShotButton", "Delete hole shot…");
    ToSpeedEdit = new QLineEdit(this);
    ToSpeedEdit->setObjectName(QStringLiteral("ToSpeedEdit"));
    ToSpeedEdit->setAccessibleName(QStringLiteral("Times up to speed"));
    // Room for about twelve digits, measured in the field's own font.
    ToSpeedEdit->setMaximumWidth(QFontMetrics(ToSpeedEdit->font()).horizontalAdvance(QStringLiteral("000000")) * 2);
    auto* column = new QVBoxLayout(this);
    column->addWidget(HoleShotsTable, 3);
    auto* row = new QHBoxLayout;
    row->addWidget(AddHoleShotButton);
    row->addWidget(DeleteHoleShotButton);
    row->addSpacing(12);
    row->addWidget(MakeLogLabel(this, "Times &up to speed", ToSpeedEdit));
    row->addWidget(ToSpeedEdit);
    row->addStretch();
    column->addLayout(row);
    column->addWidget(HoleShotFiguresTable, 2);
    ConnectCommand(AddHoleShotButton, this, &HoleShotsPage::addHoleShot);
    ConnectCommand(DeleteHoleShotButton, this, &HoleShotsPage::deleteHoleShot);
    DeleteKeyPresses(HoleShotsTable, DeleteHoleShotButton);
    // Belongs to the selection model the table has now; giving the table another model later would
    // replace it and lose this connection.
    connect(HoleShotsTable->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
    // Without the flag, refresh would return at once and the figures would stay those of the old
    // speed.
    connect(ToSpeedEdit, &QLineEdit::editingFinished, this, [this] {
        m_stale = true;
        refresh();
    });
}

// Adding needs a setup to add to, deleting a chosen row, and both a log that can be written.
void HoleShotsPage::updateButtons()
{
    AddHoleShotButton->setEnabled(m_context.writable() && m_context.setup());
    DeleteHoleShotButton->setEnabled(m_context.writable() && SelectedId(HoleShotsTable, m_holeShots) != 0);
}

void HoleShotsPage::refresh()
{
    // A hidden page keeps its flag, so the query is made by the first refresh after it is shown.
    if (!m_stale || m_pages->currentWidget() != this)
        return;
    // Cleared before the queries, so a failed one is not repeated until the page is marked stale
    // again.
    m_stale = false;
    const SpeedUnit unit = m_context.unit();
    // A new unit starts from its own round speed; a speed typed stays.
    if (unit != m_speedUnit || ToSpeedEdit->text().trimmed().isEmpty())
        ToSpeedEdit->setText(m_context.number(triallog::DefaultHoleShotSpeed(unit)));
    m_speedUnit = unit;
    const std::optional<double> toSpeed = m_context.readNumber(ToSpeedEdit->text());
    // If the text is not a number it goes into the headings as typed, so they still match the
    // field.
    const QString speedName =
        QStringLiteral("%1 %2").arg(toSpeed ? m_context.number(*toSpeed) : ToSpeedEdit->text(), m_context.unitName());
    m_figures->setHeadings(HoleShotFigureHeadings(speedName));
    // Both lists stay empty without a log or a setup, and the tables are then cleared below.
    std::vector<ShownRow> shots;
    std::vector<ShownRow> figures;
    if (const triallog::TrialLog* log = m_context.log(); log && m_context.setup()) {
        std::map<std::int64_t, QString> labels;
        if (auto listed = log->propellers(); !m_context.failed(listed.failure))
            for (const triallog::Propeller& p : *listed.value)
                labels[p.id] = LogText(p.label);
        // A propeller missing from `labels`, or a failed propeller query, gives an empty label;
        // the hole shot is still listed.
        if (auto listed = log->holeShots(m_context.setup()); !m_context.failed(listed.failure))
            for (const triallog::HoleShot& shot : *listed.value)
                shots.push_back(HoleShotRow(shot, labels[shot.propellerId], m_context.separator()));
        // Without a speed above zero only the figures stay empty. The context's filter goes to
        // this query alone, so the list of hole shots above does not follow it.
        if (toSpeed && *toSpeed > 0)
            if (auto counted = log->holeShotFigures(m_context.setup(), *toSpeed, unit, m_context.filter());
                !m_context.failed(counted.failure))
                figures = HoleShotFigureRows(*counted.value, m_context.separator());
    }
    ShowRows(m_holeShots, std::move(shots));
    ShowRows(m_figures, std::move(figures));
    FitColumns(HoleShotsTable);
    FitColumns(HoleShotFiguresTable);
    // The new rows may have changed what is selected, so the buttons are set last.
    updateButtons();
}

void HoleShotsPage::addHoleShot()
{
    triallog::TrialLog* log = m_context.log();
    if (!log || !m_context.setup())
        return;
    auto propellers = log->propellers();
    if (m_context.failed(propellers.failure))
        return;
    // The form needs at least one propeller to choose from, so the user is told here, through the
    // same path as a failed query.
    if (propellers.value->empty()) {
        m_context.failed(triallog::LogFailure{triallog::LogFailure::Kind::Invalid,
                                              "Add a propeller first: a hole shot is made with one"});
        return;
    }
    auto runs = log->runs(m_context.setup(), 0, 1000, triallog::RunOrder::DateTime, true);
    if (m_context.failed(runs.failure))
        return;
    triallog::HoleShot start;
    start.setupId = m_context.setup();
    // Typed as a run is: now, unless the user says when.
    start.dateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm")).toStdString();
    start.unit = m_context.unit();
    start.toSpeed = triallog::DefaultHoleShotSpeed(start.unit);
    // The callback may be empty, and 0 means that no run is chosen; in both cases the form starts
    // with "none".
    if (const std::int64_t run = m_selectedRun ? m_selectedRun() : 0)
        start.runId = run;
    // The record is stored by the callback while the form is open, so a refusal by the log goes
    // back to the form as its problem text. A result here means it is already in the log.
    if (AskForHoleShot(this,
                       QStringLiteral("Add hole shot"),
                       start,
                       *propellers.value,
                       *runs.value,
                       m_context.separator(),
                       [&](const triallog::HoleShot& shot) -> std::optional<QString> {
                           if (auto added = log->addHoleShot(shot); added.failure)
                               return RefusedBecause(*added.failure);
                           return std::nullopt;
                       })) {
        m_stale = true;
        refresh();
        emit holeShotsChanged();
    }
}

void HoleShotsPage::deleteHoleShot()
{
    // Taken before the question is asked, so the id deleted is the one that was selected when the
    // user was asked.
    const std::int64_t id = SelectedId(HoleShotsTable, m_holeShots);
    triallog::TrialLog* log = m_context.log();
    if (!log || !id)
        return;
    const ShownRow* shown = m_holeShots->row(HoleShotsTable->currentIndex().row());
    if (!shown ||
        !AskToConfirm(window()->windowTitle(),
                      QStringLiteral("Delete the hole shot of %1 with %2?").arg(shown->cells[0], shown->cells[1])))
        return;
    // After a failure the table keeps its rows and no signal is sent.
    if (!m_context.failed(log->deleteHoleShot(id))) {
        m_stale = true;
        refresh();
        emit holeShotsChanged();
    }
}

}  // namespace velkaro::ui
