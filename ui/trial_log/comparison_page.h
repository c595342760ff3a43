#pragma once

// The test log's "Comparison" page: one row per propeller with runs in the
// chosen setup (worked out by the log's SQL), sortable by keyboard as well
// as by its headings. It is queried only while it is the page shown.

#include <QWidget>

#include "velkaro/core/planner.h"  // SpeedUnit

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;

namespace velkaro {
struct RankingAnswer;
}  // namespace velkaro

namespace velkaro::triallog {
enum class ComparisonColumn;
}  // namespace velkaro::triallog

namespace velkaro::ui {

class PagedRowsModel;
class TrialLogContext;

class ComparisonPage : public QWidget {
    Q_OBJECT
public:
    // `pages` is the tab widget the page is shown in.
    ComparisonPage(const TrialLogContext& context, QTabWidget* pages);

    // The setup, the unit or the log changed: queried again when shown.
    void markStale() { m_stale = true; }
    // Queries the log again if the page is stale and shown.
    void refresh();

    // The cruise RPM "Which propeller" ranks the economy at, as typed.
    QString cruiseRpm() const;

    // The order the user chose, which the report keeps.
    triallog::ComparisonColumn sortColumn() const;
    bool descending() const;

private:
    void showWhichPropeller();

    const TrialLogContext& m_context;
    QTabWidget* m_pages;
    bool m_stale = true;
    PagedRowsModel* m_comparison = nullptr;
    QTableView* ComparisonTable = nullptr;
    QComboBox* SortBox = nullptr;
    QCheckBox* DescendingBox = nullptr;
    QLabel* CountsLabel = nullptr;
    QLabel* VerdictLabel = nullptr;
    QLabel* CupNoteLabel = nullptr;
    QLabel* MixedLoadsLabel = nullptr;
    QLineEdit* CruiseRpmEdit = nullptr;
    QPlainTextEdit* WhichPropellerText = nullptr;
};

// The answer of "Which propeller" as the page shows it: a paragraph per
// purpose with what is missing, then the pitch advice.
QString RankingInWords(const RankingAnswer& answer);

}  // namespace velkaro::ui
