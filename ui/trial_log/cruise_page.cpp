/*
 * Shows the propellers' cruise curves as a chart, a table and a summary in sentences. ShowCruise
 * makes all three from one pass over the log's answer without touching a widget;
 * CruisePage::refresh queries the log and hands the parts to the widgets. The unit of economy is
 * derived from the speed unit throughout, so a change of speed unit changes both.
 */
#include "trial_log/cruise_page.h"

#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "trial_log/shown_rows.h"
#include "trial_log/trial_log_context.h"
#include "trial_log/trial_log_controls.h"
#include "velkaro/core/cruise_economy.h"
#include "velkaro/core/propeller_verdict.h"  // WholeRpm
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

// Headings, spoken rows, summary and the chart's lower plot all take the name from here, so they
// agree.
QString EconomyName(SpeedUnit unit) { return QString::fromLatin1(EconomyUnitName(EconomyUnitFor(unit))); }

// How far a tank goes, in the length the speeds are shown in.
QString DistanceName(SpeedUnit unit)
{
    // Without a default, a compiler can warn when a unit is added to the enum; km is returned
    // after the switch, so that every path returns a name.
    switch (unit) {
    case SpeedUnit::Mph:
        return QStringLiteral("miles");
    case SpeedUnit::Knots:
        return QStringLiteral("nautical miles");
    case SpeedUnit::Kmh:
        break;
    }
    return QStringLiteral("km");
}

}  // namespace

// ShowCruise fills its cells in this order, and the page marks columns 2 to 6 as figures; a change
// here has to be made in both places.
QStringList CruiseHeadings(SpeedUnit unit)
{
    return {QStringLiteral("Propeller"),
            QStringLiteral("Marker"),
            QStringLiteral("RPM"),
            QStringLiteral("Two-way (%1)").arg(UnitName(unit)),
            QStringLiteral("Fuel flow (l/h)"),
            QStringLiteral("Economy (%1)").arg(EconomyName(unit)),
            QStringLiteral("Steps")};
}

// Every point goes into both the table and the chart, so the table can stand in for the chart.
// `tankGiven` matters only to the wording of the summary.
CruiseShown ShowCruise(const std::vector<triallog::PropellerCruise>& cruise, SpeedUnit unit, bool tankGiven,
                       char separator)
{
    CruiseShown shown;
    const QString unitName = UnitName(unit);
    const QString economyName = EconomyName(unit);
    QStringList lines;
    for (std::size_t i = 0; i < cruise.size(); ++i) {
        const triallog::PropellerCruise& p = cruise[i];
        const QString label = LogText(p.label);
        // The marker is chosen by the propeller's place in `cruise`, which is also the place of
        // its series.
        const QString marker = MarkerInWords(static_cast<int>(i));
        ChartSeries series{label, {}};
        for (const triallog::CruisePoint& point : p.points) {
            ShownRow row;
            // The rows of one propeller share its id, so the id does not tell its steps apart.
            row.id = p.propellerId;
            // A fuel flow or an economy that is not known leaves an empty cell, not a 0.
            row.cells = {label,
                         marker,
                         LogNumber(WholeRpm(point.engineRpm), separator),
                         LogFixed(point.speed, separator),
                         point.litresPerHour ? LogFixed(*point.litresPerHour, separator) : QString(),
                         point.economy ? LogFixed(*point.economy, separator) : QString(),
                         QString::number(point.steps)};
            // Built from the finished cells, so the figures heard are the figures shown; the
            // indices 2 to 5 depend on the order above. The arguments go in together, so a "%1" in
            // a propeller's label is left as it is.
            row.spoken = QStringLiteral("Propeller %1, %2 marker: %3 RPM, %4 %5")
                             .arg(label, marker, row.cells[2], row.cells[3], unitName);
            row.spoken += point.economy ? QStringLiteral(", %1 l/h, %2 %3").arg(row.cells[4], row.cells[5], economyName)
                                        : QStringLiteral(", no fuel flow");
            shown.rows.push_back(std::move(row));
            // The chart gets the figures unrounded, unlike the cells, and an economy not known is
            // passed on as such.
            series.points.push_back({point.engineRpm, point.speed, point.economy, false});
        }
        // Added even when the propeller has no points; skipping it would shift the later series
        // away from the markers named in the table.
        shown.series.push_back(std::move(series));
        // Guards the dereferences below. The propeller keeps its rows and its series, and only its
        // summary line is cut short.
        if (!p.best || !p.best->economy) {
            lines << QStringLiteral("%1: no fuel flow given, so no economy.").arg(label);
            continue;
        }
        QString line = QStringLiteral("%1: best economy %2 %3 at %4 RPM and %5 %6")
                           .arg(label,
                                LogFixed(*p.best->economy, separator),
                                economyName,
                                LogNumber(WholeRpm(p.best->engineRpm), separator),
                                LogFixed(p.best->speed, separator),
                                unitName);
        // The sentence has three endings: the range where there is one, a request for the tank
        // where none was given, and a plain full stop where the tank is known but there is no
        // range.
        if (p.rangeOnTank)
            line += QStringLiteral("; %1 %2 on a full tank.")
                        .arg(LogNumber(WholeRpm(*p.rangeOnTank), separator), DistanceName(unit));
        else if (!tankGiven)
            line += QStringLiteral("; give the setup's tank to see the range.");
        else
            line += QLatin1Char('.');
        lines << line;
    }
    // One line for each propeller; without propellers the text is empty and refresh hides the
    // label.
    shown.summary = lines.join(QLatin1Char('\n'));
    return shown;
}

CruisePage::CruisePage(const TrialLogContext& context, QTabWidget* pages)
    : QSplitter(Qt::Horizontal, pages), m_context(context), m_pages(pages)
{
    setObjectName(QStringLiteral("CruisePage"));
    CruiseChart = new RunChart(this);
    CruiseChart->setObjectName(QStringLiteral("CruiseChart"));
    CruiseChart->setAccessibleName(QStringLiteral("Chart of two-way speed and economy against RPM"));
    CruiseChart->setAccessibleDescription(
        QStringLiteral("Each point is a step of a propeller's cruise curve. The table beside the chart lists every "
                       "point's propeller, marker, RPM, speed, fuel flow and economy."));
    CruiseChart->setDecimalSeparator(context.separator());
    m_points = new PagedRowsModel(CruiseHeadings(context.unit()), this);
    // All the columns but the propeller and its marker.
    m_points->setFigureColumns({2, 3, 4, 5, 6});
    CruiseTable = MakeLogTable(this, "CruiseTable", "Cruise steps of the propellers", m_points);
    CruiseSummary = new QLabel(this);
    CruiseSummary->setObjectName(QStringLiteral("CruiseSummary"));
    CruiseSummary->setWordWrap(true);
    CruiseSummary->setTextFormat(Qt::PlainText);
    CruiseSummary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    // The table takes the spare height, and the summary below it the height its text needs.
    column->addWidget(CruiseTable, 1);
    column->addWidget(CruiseSummary);
    addWidget(CruiseChart);
    addWidget(side);
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
    setSizes({440, 440});
}

// The chart changes at once; the table and the summary take the separator from the context when
// refresh next fills them.
void CruisePage::setDecimalSeparator(char separator) { CruiseChart->setDecimalSeparator(separator); }

void CruisePage::refresh()
{
    // A page in the background keeps its stale mark and costs no query until it is current.
    if (!m_stale || m_pages->currentWidget() != this)
        return;
    m_stale = false;
    // Read once, so the headings, the query and the texts of one refresh are in the same unit.
    const SpeedUnit unit = m_context.unit();
    CruiseChart->setSpeedUnit(m_context.unitName());
    CruiseChart->setLowerPlot(QStringLiteral("Economy (%1)").arg(EconomyName(unit)),
                              QStringLiteral("No cruise steps to show yet: add a run of the kind \"Cruise step\"."));
    m_points->setHeadings(CruiseHeadings(unit));
    // Stays empty without a log or a setup and when a query fails, so the page is then cleared and
    // does not keep another setup's curves.
    CruiseShown shown;
    if (const triallog::TrialLog* log = m_context.log(); log && m_context.setup()) {
        const auto cruise = log->cruise(m_context.setup(), unit, EconomyUnitFor(unit), m_context.filter());
        // The setup is read just to learn whether its tank is given.
        const auto setup = log->setup(m_context.setup());
        // Both answers must have passed before either value is dereferenced.
        if (!m_context.failed(cruise.failure) && !m_context.failed(setup.failure))
            shown = ShowCruise(*cruise.value, unit, setup.value->tankLitres.has_value(), m_context.separator());
    }
    CruiseSummary->setText(shown.summary);
    CruiseSummary->setVisible(!shown.summary.isEmpty());
    CruiseChart->setSeries(std::move(shown.series));
    ShowRows(m_points, std::move(shown.rows));
    FitColumns(CruiseTable);
}

}  // namespace velkaro::ui
