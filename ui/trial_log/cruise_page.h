#pragma once

// The test log's "Cruise" page: each propeller's cruise steps as its curve
// (RPM, speed, fuel flow and economy, in the unit that goes with the
// speeds), its best-economy point and the range a full tank gives there,
// and the two plots of speed and economy against RPM (RunChart). The table
// and the sentences beneath it are the plots' text alternative. It is
// queried only while it is the page shown.

#include <QSplitter>

#include <vector>

#include "trial_log/paged_rows_model.h"  // ShownRow
#include "trial_log/run_chart.h"         // ChartSeries
#include "velkaro/core/planner.h"        // SpeedUnit

class QLabel;
class QTabWidget;
class QTableView;

namespace velkaro::triallog {
struct PropellerCruise;
}  // namespace velkaro::triallog

namespace velkaro::ui {

class TrialLogContext;

// The page's table, plots and sentences for the cruise curves of a setup.
struct CruiseShown {
    std::vector<ShownRow> rows;
    std::vector<ChartSeries> series;
    QString summary;  // a line per propeller
};
// `tankGiven`: the setup has a tank size, so each range can be shown.
CruiseShown ShowCruise(const std::vector<triallog::PropellerCruise>& cruise, SpeedUnit unit, bool tankGiven,
                       char separator);
QStringList CruiseHeadings(SpeedUnit unit);

class CruisePage : public QSplitter {
    Q_OBJECT
public:
    CruisePage(const TrialLogContext& context, QTabWidget* pages);

    void markStale() { m_stale = true; }
    // Queries the log again if the page is stale and shown.
    void refresh();
    void setDecimalSeparator(char separator);

private:
    const TrialLogContext& m_context;
    QTabWidget* m_pages;
    bool m_stale = true;
    RunChart* CruiseChart = nullptr;
    PagedRowsModel* m_points = nullptr;
    QTableView* CruiseTable = nullptr;
    QLabel* CruiseSummary = nullptr;
};

}  // namespace velkaro::ui
