#pragma once

// The test log's "Chart" page: two-way speed and slip against RPM for each
// propeller of the chosen setup (RunChart), and beside it the table of its
// points, which is its text alternative. It is queried only while it is
// the page shown.

#include <QSplitter>

#include <optional>

class QCheckBox;
class QTabWidget;
class QTableView;

namespace velkaro::ui {

class PagedRowsModel;
class RunChart;
class TrialLogContext;

class ChartPage : public QSplitter {
    Q_OBJECT
public:
    // `pages` is the tab widget the page is shown in.
    ChartPage(const TrialLogContext& context, QTabWidget* pages);

    void markStale() { m_stale = true; }
    // Queries the log again if the page is stale and shown.
    void refresh();

    void setWotRange(std::optional<double> from, std::optional<double> to);
    void setDecimalSeparator(char separator);

private:
    const TrialLogContext& m_context;
    QTabWidget* m_pages;
    bool m_stale = true;
    RunChart* Chart = nullptr;
    PagedRowsModel* m_points = nullptr;
    QTableView* PointsTable = nullptr;
    QCheckBox* SetAsideBox = nullptr;
};

}  // namespace velkaro::ui
