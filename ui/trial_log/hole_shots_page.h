#pragma once

// The test log's "Hole shots" page: the hole shots of the chosen setup
// (the time from standstill to planing and to a chosen speed, on their own
// or with a run), the form they are added with, and per propeller the best
// and the average of those times. It is queried only while it is the page
// shown.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "trial_log/paged_rows_model.h"  // ShownRow
#include "velkaro/core/planner.h"        // SpeedUnit

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace velkaro::triallog {
struct PropellerHoleShots;
}  // namespace velkaro::triallog

namespace velkaro::ui {

class TrialLogContext;

QStringList HoleShotFigureHeadings(const QString& toSpeed);
std::vector<ShownRow> HoleShotFigureRows(const std::vector<triallog::PropellerHoleShots>& figures, char separator);

class HoleShotsPage : public QWidget {
    Q_OBJECT
public:
    // `selectedRun` tells the run chosen on the Runs page (0: none), which
    // a new hole shot goes with unless the user says otherwise.
    HoleShotsPage(const TrialLogContext& context, QTabWidget* pages, std::function<std::int64_t()> selectedRun);

    void markStale() { m_stale = true; }
    void refresh();
    void updateButtons();

    void addHoleShot();
    void deleteHoleShot();

signals:
    void holeShotsChanged();

private:
    const TrialLogContext& m_context;
    QTabWidget* m_pages;
    std::function<std::int64_t()> m_selectedRun;
    bool m_stale = true;
    SpeedUnit m_speedUnit = SpeedUnit::Kmh;  // the unit ToSpeedEdit was filled in
    PagedRowsModel* m_holeShots = nullptr;
    PagedRowsModel* m_figures = nullptr;
    QTableView* HoleShotsTable = nullptr;
    QTableView* HoleShotFiguresTable = nullptr;
    QPushButton* AddHoleShotButton = nullptr;
    QPushButton* DeleteHoleShotButton = nullptr;
    QLineEdit* ToSpeedEdit = nullptr;
};

}  // namespace velkaro::ui
