/*
 * Shows the runs of the setup chosen in the context and carries out the commands on them.
 * refresh() gives the table model a fetcher, which reads runs from whichever log is open and turns
 * them into rows with RunRow(). A change of current row then renews the buttons and the warnings
 * label. Adding and editing go through askForRun(), which hands the form a callback that stores
 * the run. A command that changed the log emits runsChanged with the setup to show; nothing here
 * redraws the table after a change. The calculator is reached only through the two functions set
 * from outside.
 */
#include "trial_log/runs_page.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <map>

#include "platform/message_box.h"
#include "trial_log/paged_rows_model.h"
#include "trial_log/record_forms.h"
#include "trial_log/shown_rows.h"
#include "trial_log/trial_log_context.h"
#include "trial_log/trial_log_controls.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/trial_run.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

// The order matters: the model has to exist before the table that is made with it, and the buttons
// before the connections that use them.
RunsPage::RunsPage(const TrialLogContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    m_runs = new PagedRowsModel(RunHeadings(m_context.unit()), this);
    // These are positions in RunHeadings() and in the cells of RunRow(): RPM, the two typed
    // speeds, two-way, theoretical and slip. Column 5 is left out as it holds the name of a unit.
    // A column added or moved there has to be followed here and in kWarningsColumn.
    m_runs->setFigureColumns({2, 3, 4, 6, 7, 8});
    RunsTable = MakeLogTable(this, "RunsTable", "Runs of the setup", m_runs);
    auto* column = new QVBoxLayout(this);
    column->addWidget(RunsTable, 1);
    // A run's warnings are sentences longer than their cell: the chosen
    // run's are written out in full below the table.
    RunWarnings = new QLabel(this);
    RunWarnings->setObjectName(QStringLiteral("RunWarnings"));
    RunWarnings->setWordWrap(true);
    // Plain text, so that a character such as < in a warning is shown as it stands and not read as
    // markup.
    RunWarnings->setTextFormat(Qt::PlainText);
    RunWarnings->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(RunWarnings);
    auto* buttons = new QHBoxLayout;
    AddRunButton = MakeLogButton(this, "AddRunButton", "Add &run…");
    EditRunButton = MakeLogButton(this, "EditRunButton", "Edi&t run…");
    DeleteRunButton = MakeLogButton(this, "DeleteRunButton", "Delete run…");
    UseInCalculatorButton = MakeLogButton(this, "UseInCalculatorButton", "&Use in calculator");
    RunFromCalculatorButton = MakeLogButton(this, "RunFromCalculatorButton", "New run from &calculator…");
    SetAsideButton = MakeLogButton(this, "SetAsideButton", kSetAside);
    for (QPushButton* b :
         {AddRunButton, EditRunButton, DeleteRunButton, SetAsideButton, UseInCalculatorButton, RunFromCalculatorButton})
        buttons->addWidget(b);
    buttons->addStretch();
    column->addLayout(buttons);

    ConnectCommand(AddRunButton, this, &RunsPage::addRun);
    ConnectCommand(EditRunButton, this, &RunsPage::editRun);
    ConnectCommand(DeleteRunButton, this, &RunsPage::deleteRun);
    ConnectCommand(UseInCalculatorButton, this, &RunsPage::useInCalculator);
    ConnectCommand(RunFromCalculatorButton, this, &RunsPage::runFromCalculator);
    ConnectCommand(SetAsideButton, this, &RunsPage::toggleSetAside);
    DeleteKeyPresses(RunsTable, DeleteRunButton);
    // This is tied to the selection model the table has now. Setting another model on the table
    // would give it a new selection model, and the buttons and warnings would no longer follow the
    // current row.
    connect(RunsTable->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        updateButtons();
        showWarnings();
    });
    connect(RunsTable, &QTableView::activated, this, [this] { GuardCommand([this] { editRun(); }); });
}

// Until a writer is set, useInCalculator() returns without doing anything; runFromCalculator()
// does the same without a reader.
void RunsPage::setCalculatorWriter(std::function<void(const RunForCalculator&)> writer)
{
    m_writeCalculator = std::move(writer);
}

void RunsPage::setCalculatorReader(std::function<RunForCalculator()> reader) { m_readCalculator = std::move(reader); }

// Without a log or a chosen setup (id 0) the table is emptied. Otherwise no run is read here
// directly: the model gets a fetcher and a row count of kUnknown.
void RunsPage::refresh()
{
    const std::int64_t setup = m_context.setup();
    triallog::TrialLog* log = m_context.log();
    if (!log || !setup) {
        m_runs->reset(0, {});
        return;
    }
    // Labels of the propellers, looked up once per refresh.
    std::map<std::int64_t, QString> labels;
    // A failure to list the propellers is not reported here: the runs still appear, with an empty
    // propeller cell.
    if (auto listed = log->propellers(); listed.value)
        for (const triallog::Propeller& p : *listed.value)
            labels[p.id] = LogText(p.label);
    m_runs->setHeadings(RunHeadings(m_context.unit()));
    // The fetcher is kept by the model and runs after refresh() has returned, so the setup and the
    // labels are captured by value. The unit and the separator are read from the context at each
    // fetch instead, while the headings keep the unit they were given at the refresh.
    m_runs->reset(PagedRowsModel::kUnknown, [this, setup, labels](std::int64_t offset, int limit) {
        std::vector<ShownRow> rows;
        // The log open when the rows are fetched, which may be another one.
        const triallog::TrialLog* open = m_context.log();
        auto page = open ? open->runs(setup, offset, limit) : triallog::Outcome<std::vector<triallog::TrialRun>>{};
        // A failed fetch is passed to the context and gives no rows.
        if (!page.value) {
            m_context.failed(page.failure);
            return rows;
        }
        for (const triallog::TrialRun& run : *page.value) {
            const auto label = labels.find(run.input.propellerId);
            rows.push_back(RunRow(
                run, label != labels.end() ? label->second : QString(), m_context.unit(), m_context.separator()));
        }
        return rows;
    });
    FitColumns(RunsTable);
    showWarnings();
}

// Without a current row the index is -1, and the model may have no row to give; both cases clear
// the label and hide it. Cell 0 is the run's date and cell 9 its warnings, so a set-aside run
// without other warnings ends in "Set aside: left out of the figures." Both go in through one
// arg() call, so a percent sign followed by a digit in a warning is not taken for a placeholder.
void RunsPage::showWarnings()
{
    const int at = RunsTable->selectionModel()->currentIndex().row();
    const ShownRow* row = at >= 0 ? m_runs->row(at) : nullptr;
    RunWarnings->setText(row && row->warning
                             ? QStringLiteral("Run of %1: %2.").arg(row->cells[0], row->cells[kWarningsColumn])
                             : QString());
    RunWarnings->setVisible(!RunWarnings->text().isEmpty());
}

// Commands that change the log need it writable, and also a setup for adding or a run for the
// rest. Use in calculator only reads the log, so a chosen run is enough.
void RunsPage::updateButtons()
{
    const bool writable = m_context.writable();
    const bool haveSetup = m_context.setup() != 0;
    const bool haveRun = selectedRun() != 0;
    AddRunButton->setEnabled(writable && haveSetup);
    RunFromCalculatorButton->setEnabled(writable && haveSetup);
    EditRunButton->setEnabled(writable && haveRun);
    DeleteRunButton->setEnabled(writable && haveRun);
    SetAsideButton->setEnabled(writable && haveRun);
    const int at = RunsTable->selectionModel()->currentIndex().row();
    const ShownRow* row = haveRun && at >= 0 ? m_runs->row(at) : nullptr;
    // The button's words follow the row as last fetched: a dimmed row is one set aside, so the
    // button offers to bring it back.
    SetAsideButton->setText(QString::fromUtf8(row && row->dimmed ? kBringBack : kSetAside));
    UseInCalculatorButton->setEnabled(haveRun);
}

std::int64_t RunsPage::selectedRun() const { return SelectedId(RunsTable, m_runs); }

// Needs an open log, which it dereferences at once, so callers check for one first. The result is
// empty when there is no propeller to choose; otherwise it is what the form returns.
std::optional<triallog::RunInput>
RunsPage::askForRun(const QString& title, const triallog::RunInput& start,
                    const std::function<triallog::Status(const triallog::RunInput&)>& commit)
{
    triallog::TrialLog& log = *m_context.log();
    std::vector<triallog::BoatSetup> setups;
    std::vector<triallog::Propeller> propellers;
    // If the setups cannot be listed, the failure is reported and the form still opens, with an
    // empty list of setups.
    if (auto listed = log.setups(); !m_context.failed(listed.failure))
        setups = std::move(*listed.value);
    if (auto listed = log.propellers(); !m_context.failed(listed.failure))
        propellers = std::move(*listed.value);
    if (propellers.empty()) {
        ShowErrorBox(window()->windowTitle(), QStringLiteral("Add a propeller first: every run is made with one."));
        return std::nullopt;
    }
    // The forms belong to the window, not to one of its pages.
    return AskForRun(window(),
                     title,
                     start,
                     setups,
                     propellers,
                     m_context.separator(),
                     [&commit](const triallog::RunInput& run) -> std::optional<QString> {
                         // The sense turns round here: a Status that holds something is a refusal
                         // and becomes the text for the form, while an empty one means the run was
                         // stored.
                         if (const triallog::Status status = commit(run))
                             return RefusedBecause(*status);
                         return std::nullopt;
                     });
}

void RunsPage::addRun()
{
    triallog::TrialLog* log = m_context.log();
    if (!log || !m_context.setup())
        return;
    triallog::RunInput start;
    start.setupId = m_context.setup();
    // Local time to the minute. The T between date and time is the stored form; RunRow() replaces
    // it with a blank for display.
    start.dateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm")).toStdString();
    // The propeller of the run chosen, as the next run is mostly with it.
    if (const std::int64_t id = selectedRun())
        if (auto run = log->run(id); run.value)
            start.propellerId = run.value->input.propellerId;
    // addRun() returns an outcome, of which askForRun() needs only the failure. The signal carries
    // the setup from the form, not the one shown before.
    if (const auto run = askForRun(
            QStringLiteral("Add run"), start, [log](const triallog::RunInput& r) { return log->addRun(r).failure; }))
        emit runsChanged(run->setupId);
}

void RunsPage::editRun()
{
    const std::int64_t id = selectedRun();
    triallog::TrialLog* log = m_context.log();
    // Activating a table row calls this directly, past the button that updateButtons() disables,
    // so a read-only log has to be turned away here too.
    if (!log || !id || log->readOnly())
        return;
    auto run = log->run(id);
    if (m_context.failed(run.failure))
        return;
    if (const auto changed = askForRun(QStringLiteral("Edit run"),
                                       run.value->input,
                                       [log, id](const triallog::RunInput& r) { return log->updateRun(id, r); }))
        emit runsChanged(changed->setupId);
}

void RunsPage::deleteRun()
{
    const std::int64_t id = selectedRun();
    triallog::TrialLog* log = m_context.log();
    if (!log || !id)
        return;
    const ShownRow* row = m_runs->row(RunsTable->currentIndex().row());
    // The question names the run by cells 0 and 1 of its row, the date and the propeller's label.
    if (!AskToConfirm(window()->windowTitle(),
                      QStringLiteral("Delete the run of %1 with propeller %2?").arg(row->cells[0], row->cells[1])))
        return;
    if (!m_context.failed(log->deleteRun(id)))
        emit runsChanged(m_context.setup());
}

// Kept, shown set back, and left out of every figure until brought back.
void RunsPage::toggleSetAside()
{
    const std::int64_t id = selectedRun();
    triallog::TrialLog* log = m_context.log();
    if (!log || !id)
        return;
    // The status is read from the log again rather than taken from the row, so the switch starts
    // from what is stored. A run with the status SetAside is brought back; one with any other
    // status, such as Flagged, is set aside.
    auto run = log->run(id);
    if (m_context.failed(run.failure))
        return;
    if (!m_context.failed(log->setRunSetAside(id, run.value->status != triallog::RunStatus::SetAside)))
        emit runsChanged(m_context.setup());
}

void RunsPage::useInCalculator()
{
    const std::int64_t id = selectedRun();
    triallog::TrialLog* log = m_context.log();
    if (!log || !id || !m_writeCalculator)
        return;
    auto run = log->run(id);
    if (m_context.failed(run.failure))
        return;
    // A run stores only the ids of its setup and propeller, while the gear ratio comes from the
    // first and the pitch and cup from the second. All three records must be read before anything
    // is written to the calculator.
    auto setup = log->setup(run.value->input.setupId);
    auto propeller = log->propeller(run.value->input.propellerId);
    if (m_context.failed(setup.failure) || m_context.failed(propeller.failure))
        return;
    // The calculator's GPS field is in km/h; the texts are those the run's
    // slip was worked out for.
    const RunCalculatorTexts texts = CalculatorTextsOfRun(propeller.value->pitch,
                                                          setup.value->gearRatio,
                                                          run.value->input.engineRpm,
                                                          run.value->derived.twoWayKmh,
                                                          m_context.separator());
    // The values follow the order of the fields in RunForCalculator. Four of them are strings, so
    // two exchanged by mistake would still compile.
    m_writeCalculator({texts.pitch, texts.gearRatio, texts.engineRpm, texts.gpsSpeedKmh, propeller.value->cupped});
}

void RunsPage::runFromCalculator()
{
    triallog::TrialLog* log = m_context.log();
    if (!log || !m_context.setup() || !m_readCalculator)
        return;
    const RunForCalculator fields = m_readCalculator();
    const char separator = m_context.separator();
    triallog::RunInput start;
    start.setupId = m_context.setup();
    start.dateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm")).toStdString();
    // A field that cannot be read as a number starts the form at 0 and does not stop the command.
    // The calculator's gear ratio is not used, as that belongs to the setup.
    start.engineRpm = ReadNumber(fields.engineRpm, separator).value_or(0);
    start.speedOneWay = ReadNumber(fields.gpsSpeedKmh, separator).value_or(0);
    start.unit = SpeedUnit::Kmh;
    // The propeller of the calculator's pitch and cup, if the log has one.
    if (const auto pitch = ReadNumber(fields.pitch, separator))
        if (auto propellers = log->propellers(); propellers.value)
            for (const triallog::Propeller& p : *propellers.value)
                if (p.pitch == *pitch && p.cupped == fields.cupped) {
                    // The first match in the log's order is taken. Pitches are compared exactly:
                    // 19.5 in the calculator does not find a propeller stored with 19.25, and the
                    // id then keeps its initial value.
                    start.propellerId = p.id;
                    break;
                }
    if (const auto run = askForRun(
            QStringLiteral("Add run"), start, [log](const triallog::RunInput& r) { return log->addRun(r).failure; }))
        emit runsChanged(run->setupId);
}

}  // namespace velkaro::ui
