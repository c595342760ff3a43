#include "trial_log/chart_page.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "trial_log/paged_rows_model.h"
#include "trial_log/run_chart.h"
#include "trial_log/shown_rows.h"
#include "trial_log/trial_log_context.h"
#include "trial_log/trial_log_controls.h"

namespace velkaro::ui {

ChartPage::ChartPage(const TrialLogContext& context, QTabWidget* pages)
    : QSplitter(Qt::Horizontal, pages), m_context(context), m_pages(pages)
{
    setObjectName(QStringLiteral("ChartPage"));
    Chart = new RunChart(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setAccessibleName(QStringLiteral("Chart of two-way speed and slip against RPM"));
    Chart->setAccessibleDescription(
        QStringLiteral("Each point is a run; a hollow marker is a run measured one way only or with a warning. "
                       "Runs set aside are drawn only when Show set-aside runs is ticked. The table of points beside "
                       "the chart lists every point's "
                       "propeller, marker, RPM, two-way "
                       "speed and slip."));
    Chart->setDecimalSeparator(context.separator());
    m_points = new PagedRowsModel({QStringLiteral("Propeller"),
                                   QStringLiteral("Marker"),
                                   QStringLiteral("RPM"),
                                   QStringLiteral("Two-way (%1)").arg(context.unitName()),
                                   QStringLiteral("Slip %")},
                                  this);
    m_points->setFigureColumns({2, 3, 4});
    PointsTable = MakeLogTable(this, "PointsTable", "Points of the chart", m_points);
    // The runs set aside are left out of the chart as of the figures; the
    // box above the points shows them, hollow, to see what was left out.
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    SetAsideBox = new QCheckBox(QStringLiteral("Show se&t-aside runs"), side);
    SetAsideBox->setObjectName(QStringLiteral("SetAsideBox"));
    column->addWidget(SetAsideBox);
    column->addWidget(PointsTable, 1);
    connect(SetAsideBox, &QCheckBox::toggled, this, [this] {
        m_stale = true;
        refresh();
    });
    addWidget(Chart);
    addWidget(side);
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
    setSizes({520, 360});
}

void ChartPage::setWotRange(std::optional<double> from, std::optional<double> to) { Chart->setWotRange(from, to); }

void ChartPage::setDecimalSeparator(char separator) { Chart->setDecimalSeparator(separator); }

void ChartPage::refresh()
{
    if (!m_stale || m_pages->currentWidget() != this)
        return;
    m_stale = false;
    SetupChart chart;
    Chart->setSpeedUnit(m_context.unitName());
    m_points->setHeadings({QStringLiteral("Propeller"),
                           QStringLiteral("Marker"),
                           QStringLiteral("RPM"),
                           QStringLiteral("Two-way (%1)").arg(m_context.unitName()),
                           QStringLiteral("Slip %")});
    if (const triallog::TrialLog* log = m_context.log(); log && m_context.setup())
        chart = ChartOfSetup(
            *log,
            m_context.setup(),
            m_context.unit(),
            [this](const auto& failure) { return m_context.failed(failure); },
            SetAsideBox->isChecked());
    Chart->setNote(chart.note);
    PointsTable->setAccessibleDescription(chart.note);
    std::vector<ShownRow> rows = PointRows(chart.series, m_context.unitName(), m_context.separator());
    Chart->setSeries(std::move(chart.series));
    ShowRows(m_points, std::move(rows));
    FitColumns(PointsTable);
    // A stretched last column is never narrower than it was when the
    // stretching began (the header's default of 100 pixels), which pushed
    // the slip out of sight once the marker column grew: it starts again
    // from the width its texts need.
    QHeaderView* header = PointsTable->horizontalHeader();
    const int last = m_points->columnCount() - 1;
    const int fitted =
        std::max(static_cast<QAbstractItemView*>(PointsTable)->sizeHintForColumn(last), header->sectionSizeHint(last));
    header->setStretchLastSection(false);
    header->resizeSection(last, fitted);
    header->setStretchLastSection(true);
    // The table is as wide as its columns, the last (the slip) included:
    // the splitter gives the chart what is left, never the table less.
    int columns = fitted;
    for (int c = 0; c < last; ++c)
        columns += PointsTable->columnWidth(c);
    PointsTable->setMinimumWidth(columns + PointsTable->verticalHeader()->width() + 2 * PointsTable->frameWidth() +
                                 PointsTable->verticalScrollBar()->sizeHint().width());
}

}  // namespace velkaro::ui
