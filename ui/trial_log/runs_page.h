#pragma once

// The test log's "Runs" page: the runs of the chosen setup with what the
// core works out for each and its warnings in words, fetched a page at a
// time as they are scrolled to; the run forms, and the way a run goes to
// the calculator's fields and back.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QTableView;

namespace velkaro::triallog {
struct LogFailure;
struct RunInput;
}  // namespace velkaro::triallog

namespace velkaro::ui {

class PagedRowsModel;
class TrialLogContext;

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

class RunsPage : public QWidget {
    Q_OBJECT
public:
    RunsPage(const TrialLogContext& context, QWidget* parent);

    void setCalculatorWriter(std::function<void(const RunForCalculator&)> writer);
    void setCalculatorReader(std::function<RunForCalculator()> reader);

    // Starts the table over on the chosen setup.
    void refresh();
    void updateButtons();

    // The commands, named for their buttons.
    void addRun();
    void editRun();
    void deleteRun();
    void useInCalculator();
    void runFromCalculator();
    void toggleSetAside();

    // The run with the keyboard's focus; 0 when there is none.
    std::int64_t selectedRun() const;

signals:
    // A run was added, changed or deleted; `setup` is the setup to show
    // (a run may have been moved to another one).
    void runsChanged(std::int64_t setup);

private:
    // Asks for a run; `commit` stores it, and what the log refuses is shown
    // with the form still open.
    std::optional<triallog::RunInput>
    askForRun(const QString& title, const triallog::RunInput& start,
              const std::function<std::optional<triallog::LogFailure>(const triallog::RunInput&)>& commit);
    void showWarnings();

    static constexpr int kWarningsColumn = 9;
    static constexpr const char* kSetAside = "Set aside from fi&gures";
    static constexpr const char* kBringBack = "Bring back into fi&gures";

    const TrialLogContext& m_context;
    std::function<void(const RunForCalculator&)> m_writeCalculator;
    std::function<RunForCalculator()> m_readCalculator;

    PagedRowsModel* m_runs = nullptr;
    QTableView* RunsTable = nullptr;
    QLabel* RunWarnings = nullptr;
    QPushButton* AddRunButton = nullptr;
    QPushButton* EditRunButton = nullptr;
    QPushButton* DeleteRunButton = nullptr;
    QPushButton* UseInCalculatorButton = nullptr;
    QPushButton* RunFromCalculatorButton = nullptr;
    QPushButton* SetAsideButton = nullptr;
};

}  // namespace velkaro::ui
