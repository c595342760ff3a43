#pragma once

// The test log, opened from the calculator's Action menu ("Test log"). It
// keeps boat setups, propellers and the runs made with them in a log file
// (velkaro::testlog), shows the runs of the chosen setup with what the core
// works out for each and its warnings in words, compares the propellers
// and draws them. The log is one file per user by default, in the
// application data folder, made the first time the window opens; "New log…"
// and "Open log…" switch to another one.
//
// Every table is fetched a page at a time as it is scrolled, so a log of a
// whole season opens as fast as a new one. Every number is read and written
// by the calculator's rules with the regional decimal separator.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "secondary_window.h"
#include "velkaro/core/planner.h"  // SpeedUnit

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class QTableView;
class QStandardItemModel;

namespace velkaro::testlog {
class TestLog;
struct BoatSetup;
struct Propeller;
struct RunInput;
struct LogFailure;
}  // namespace velkaro::testlog

namespace velkaro::ui {

class PagedRowsModel;
class RecordDialog;
class RunChart;

// What travels between a run and the calculator's fields, as field texts:
// pitch (Edit4), gear ratio (Edit3), RPM (Edit1), GPS speed in km/h (Edit5)
// and the cup state (CheckBox1).
struct RunForCalculator {
    std::string pitch;
    std::string gearRatio;
    std::string engineRpm;
    std::string gpsSpeedKmh;
    bool cupped = false;
};

class TTestLogForm : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TTestLogForm(QWidget* parent = nullptr);
    ~TTestLogForm() override;

    // Where the log lives unless the user opened another one.
    static QString DefaultLogPath();

    void setDecimalSeparator(char separator);
    void setCalculatorWriter(std::function<void(const RunForCalculator&)> writer);
    void setCalculatorReader(std::function<RunForCalculator()> reader);

    // Opens (or creates) the log at `path`; false, after saying why, when it
    // cannot be opened. The log open so far stays open then.
    bool openLog(const QString& path, bool createNew);
    QString logPath() const;

    // The commands, named for their buttons.
    void newLog();
    void openLogFile();
    void addSetup();
    void editSetup();
    void deleteSetup();
    void addPropeller();
    void editPropeller();
    void deletePropeller();
    void addRun();
    void editRun();
    void deleteRun();
    void useInCalculator();
    void runFromCalculator();
    void exportCsv();
    void importCsv();
    void pdfReport();

    // Writes the one-page report of the chosen setup to `path`; the
    // failure's text when it could not be written.
    std::optional<QString> writeReport(const QString& path);

protected:
    void build() override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    testlog::TestLog* log() const { return m_log.get(); }
    std::int64_t chosenSetup() const;
    SpeedUnit shownUnit() const;
    QString number(double value) const;
    // A speed or a slip: always 2 decimals, as the planner's speed column.
    QString fixed(double value) const;
    std::optional<double> readNumber(const QString& text) const;

    // Reports a failure of the log; true when there was one.
    bool failed(const std::optional<testlog::LogFailure>& failure) const;

    void refreshSetups(std::int64_t choose);
    void refreshPropellers();
    void refreshRuns();
    void refreshComparison();
    void refreshChart();
    void refreshSetupSummary();
    void refreshAll(std::int64_t chooseSetup = 0);
    void setupChanged();
    void updateButtons();

    std::optional<testlog::BoatSetup> editSetupDialog(const QString& title, const testlog::BoatSetup& start);
    std::optional<testlog::Propeller> editPropellerDialog(const QString& title, const testlog::Propeller& start);
    // Writes a setup or propeller from its form, asking first when earlier
    // runs would be worked out again; a text keeps the form open (empty: the
    // user said no).
    std::optional<QString> saveSetup(const testlog::BoatSetup& start, const testlog::BoatSetup& result);
    std::optional<QString> savePropeller(const testlog::Propeller& start, const testlog::Propeller& result);
    // Asks for a run; `commit` stores it, and what it refuses is shown with
    // the form still open.
    std::optional<testlog::RunInput>
    editRunDialog(const QString& title, const testlog::RunInput& start,
                  const std::function<std::optional<testlog::LogFailure>(const testlog::RunInput&)>& commit);
    std::int64_t selectedId(QTableView* view, PagedRowsModel* model) const;

    char m_separator = '.';
    std::unique_ptr<testlog::TestLog> m_log;
    std::function<void(const RunForCalculator&)> m_writeCalculator;
    std::function<RunForCalculator()> m_readCalculator;
    bool m_comparisonStale = true;
    bool m_chartStale = true;
    QStringList m_engineChoices;
    std::vector<std::string> m_engineGearRatios;

    QLabel* LogPathLabel = nullptr;
    QComboBox* SetupBox = nullptr;
    QLabel* SetupSummary = nullptr;
    QComboBox* UnitBox = nullptr;
    QTabWidget* Pages = nullptr;
    QTableView* RunsTable = nullptr;
    QTableView* PropellersTable = nullptr;
    QTableView* ComparisonTable = nullptr;
    QComboBox* SortBox = nullptr;
    QCheckBox* DescendingBox = nullptr;
    RunChart* Chart = nullptr;
    QTableView* PointsTable = nullptr;
    PagedRowsModel* m_runs = nullptr;
    PagedRowsModel* m_propellers = nullptr;
    PagedRowsModel* m_comparison = nullptr;
    PagedRowsModel* m_points = nullptr;
    QList<QPushButton*> m_needSetup;
    QList<QPushButton*> m_needRun;
    QList<QPushButton*> m_needPropeller;
    QList<QPushButton*> m_changes;
};

}  // namespace velkaro::ui
