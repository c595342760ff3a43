#pragma once

// The test log, opened from the calculator's Action menu ("Test log"). It
// keeps boat setups, propellers and the runs made with them in a log file
// (velkaro::triallog), shows the runs of the chosen setup with what the core
// works out for each and its warnings in words, compares the propellers
// and draws them. The log is one file per user by default, in the
// application data folder, made the first time the window opens; "New log…"
// and "Open log…" switch to another one.
//
// This is the frame: it owns the log, the chosen setup and the unit
// (TrialLogContext), the rows above and below the pages, and the commands
// on the whole log (files, setups, CSV, the PDF report). Each page is a
// class of its own: RunsPage, PropellersPage, ComparisonPage, ChartPage.
// A page that changes the log says so by a signal; the frame then shows
// the setup again, and every page follows from the log.
//
// Every table is fetched a page at a time as it is scrolled, so a log of a
// whole season opens as fast as a new one. Every number is read and written
// by the calculator's rules with the regional decimal separator.

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "secondary_window.h"
#include "trial_log/record_forms.h"
#include "trial_log/runs_page.h"  // RunForCalculator
#include "trial_log/trial_log_context.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace velkaro::triallog {
struct BoatSetup;
struct ImportOutcome;
}  // namespace velkaro::triallog

namespace velkaro::ui {

class ChartPage;
class ComparisonPage;
class CruisePage;
class HoleShotsPage;
class PropellersPage;

class TTrialLogForm : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TTrialLogForm(QWidget* parent = nullptr);
    ~TTrialLogForm() override;

    // Where the log lives unless the user opened another one.
    static QString DefaultLogPath();

    void setDecimalSeparator(char separator);
    void setCalculatorWriter(std::function<void(const RunForCalculator&)> writer);
    void setCalculatorReader(std::function<RunForCalculator()> reader);

    // Opens (or creates) the log at `path`; false, after saying why, when it
    // cannot be opened. The log open so far stays open then.
    bool openLog(const QString& path, bool createNew);
    QString logPath() const;

    // The commands on the whole log, named for their buttons.
    void newLog();
    void openLogFile();
    void addSetup();
    void editSetup();
    void deleteSetup();
    void exportCsv();
    void importCsv();
    void importTrack();
    void pdfReport();
    // Narrows the comparison, the cruise curves and "Which propeller" to
    // the runs made alike.
    void chooseLikeForLike();

    // Writes the one-page report of the chosen setup to `path`; the
    // failure's text when it could not be written.
    std::optional<QString> writeReport(const QString& path);

protected:
    void build() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    triallog::TrialLog* log() const { return m_context.log(); }
    std::int64_t chosenSetup() const { return m_context.setup(); }
    // Reports a failed, cancelled or refused import; false when it went
    // through.
    bool importStopped(const triallog::ImportOutcome& outcome, const QString& shownPath);
    bool failed(const std::optional<triallog::LogFailure>& failure) const { return m_context.failed(failure); }

    std::function<void(const RunForCalculator&)> closingWriter();
    void fitToScreen();
    void buildSetupRows(QWidget* client, QVBoxLayout* column);
    void buildPages(QWidget* client, QVBoxLayout* column);
    void buildBottomRow(QWidget* client, QVBoxLayout* column);

    void refreshSetups(std::int64_t choose);
    void refreshShownPage();
    void refreshSetupSummary();
    void refreshAll(std::int64_t chooseSetup = 0);
    void setupChanged();
    void unitChanged();
    void updateButtons();
    void showLikeForLike();

    // Writes a setup from its form, asking first when earlier runs would be
    // worked out again; a text keeps the form open (empty: the user said no).
    std::optional<QString> saveSetup(const triallog::BoatSetup& start, const triallog::BoatSetup& result);

    TrialLogContext m_context;
    bool m_fitted = false;
    std::function<void(const RunForCalculator&)> m_writeCalculator;
    std::function<RunForCalculator()> m_readCalculator;
    EngineChoices m_engines;

    QLabel* LogPathLabel = nullptr;
    QPushButton* NewLogButton = nullptr;
    QPushButton* OpenLogButton = nullptr;
    QComboBox* SetupBox = nullptr;
    QPushButton* AddSetupButton = nullptr;
    QPushButton* EditSetupButton = nullptr;
    QPushButton* DeleteSetupButton = nullptr;
    QComboBox* UnitBox = nullptr;
    QLabel* SetupSummary = nullptr;
    QPushButton* LikeForLikeButton = nullptr;
    QLabel* LikeForLikeLabel = nullptr;
    QTabWidget* Pages = nullptr;
    RunsPage* m_runsPage = nullptr;
    PropellersPage* m_propellersPage = nullptr;
    ComparisonPage* m_comparisonPage = nullptr;
    ChartPage* m_chartPage = nullptr;
    CruisePage* m_cruisePage = nullptr;
    HoleShotsPage* m_holeShotsPage = nullptr;
    QPushButton* ExportCsvButton = nullptr;
    QPushButton* ImportCsvButton = nullptr;
    QPushButton* ImportTrackButton = nullptr;
    QPushButton* PdfReportButton = nullptr;
};

}  // namespace velkaro::ui
