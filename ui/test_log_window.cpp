/*
 * Builds the test log's window and turns its buttons into commands on one open log, m_log, which
 * is null until a log has been opened. A refresh runs downwards: refreshAll() reloads the
 * propellers and then the setups, and refreshSetups() ends in setupChanged(), which reloads the
 * runs and marks the comparison and the chart stale, to be worked out when their page is in front.
 * Adding and editing go through a dialog whose check writes to the log, so a refusal keeps the
 * form open; afterwards the lists are read again from the log.
 */
#include "test_log_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <map>

#include "command_guard.h"
#include "form.h"
#include "import_progress.h"
#include "look.h"
#include "paged_rows_model.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "record_dialog.h"
#include "run_chart.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/planner.h"
#include "velkaro/core/test_run.h"
#include "velkaro/log/test_log.h"

namespace velkaro::ui {

namespace {

using testlog::BoatSetup;
using testlog::LogFailure;
using testlog::Propeller;
using testlog::RunInput;
using testlog::TestRun;

// Resizable and without an inner border: build() puts the client area in a layout, so the size
// given here is just the one the window starts with.
const SecondaryWindow::Frame kTestLogFrame = {
    "TestLogForm",
    "Test log - Velkaro V1.2",
    {900, 640},
    0,
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
        Qt::WindowCloseButtonHint,
    SecondaryWindow::FirstPlacement::CentreOnDesktop,
    {},
    true,
};

constexpr int kLogTextSize = 11;
constexpr int kLogLabelSize = 15;
constexpr const char* kLogFileName = "test-log.velkarolog";
constexpr const char* kLogFilter = "Velkaro test logs (*.velkarolog);;All files (*)";
constexpr const char* kCsvFilter = "CSV files (*.csv);;All files (*)";
// A CSV larger than this is not a log's worth of runs.
constexpr qint64 kLargestCsv = qint64{64} * 1024 * 1024;
// Rejected lines listed in the box itself; all of them are in its details.
constexpr int kRejectedShown = 15;

// Indexed with a SpeedUnit cast to int, and the unit boxes turn a position back into a SpeedUnit.
// The order here must therefore stay that of the enum, and the clamps to 0 and 2 must follow the
// number of names.
const char* const kLogUnitNames[] = {"km/h", "mph", "knots"};
// In the order of the cases in the chart's MarkerPath(), with its default case, the star, last. A
// shape added or moved there needs the same change here, or the tables name the wrong marker.
const char* const kShapeNames[] = {
    "circle", "square", "triangle", "diamond", "down triangle", "plus", "hexagon", "star"};
// In the order of the chart's kSeriesColours, for the same reason.
const char* const kColourNames[] = {
    "blue", "red", "green", "orange", "purple", "brown", "pink", "cyan", "grey", "olive"};

QString LogText(const std::string& text) { return QString::fromStdString(text); }
// Trims what the user typed into a one-line field. The notes do not pass through here, so their
// spaces and line breaks reach the log as typed.
std::string LogStd(const QString& text) { return text.trimmed().toStdString(); }

// How a propeller's marker looks, in words, for the tables.
QString MarkerInWords(int index)
{
    // Takes the remainders as the chart does: index 12 gives colour 12 % 10 = 2, green, and the
    // shape wraps separately. Two propellers can therefore share a colour and still differ in
    // shape.
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(kColourNames[index % std::size(kColourNames)]),
                                       QString::fromLatin1(kShapeNames[index % RunChart::kMarkerShapes]));
}

QPushButton* MakeLogButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // These buttons are not made by the base class's addButton(), so they switch auto-default off
    // themselves; Qt turns it on for a push button in a dialog, and Return would then press one
    // from another control.
    button->setAutoDefault(false);
    return button;
}

QTableView* MakeLogTable(QWidget* parent, const char* name, const char* spoken, QAbstractItemModel* model)
{
    auto* table = new QTableView(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setAccessibleName(QString::fromUtf8(spoken));
    // Setting the model also gives the view its selection model, which build() connects to later.
    // A different model set afterwards would bring a new selection model and lose that connection.
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking through its cells, so the
    // buttons below can be reached by keyboard.
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(table->font()).height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    return table;
}

// Where the record with `id` is in `records`; the first when none is.
template <class Record>
int IndexOfId(const std::vector<Record>& records, std::int64_t id)
{
    const auto at = std::find_if(records.begin(), records.end(), [id](const Record& r) { return r.id == id; });
    // An empty vector gives 0 as well, so a caller must rule that out before using the result as
    // an index. editRunDialog() does so for both of its lists.
    return at == records.end() ? 0 : static_cast<int>(at - records.begin());
}

// Columns as wide as their first page of texts, none wider than a third of
// the window: the rows are fetched now rather than at the next layout, so
// the widths are measured on them.
void FitColumns(QTableView* table)
{
    QAbstractItemModel* model = table->model();
    if (model->rowCount() == 0 && model->canFetchMore({}))
        model->fetchMore({});
    table->resizeColumnsToContents();
    // In the designed width of 900 no column passes 300, so one long note cannot push the others
    // out of view. The last column still stretches into whatever space is left.
    const int widest = std::max(120, table->window()->width() / 3);
    for (int c = 0; c < model->columnCount(); ++c)
        table->setColumnWidth(c, std::min(table->columnWidth(c), widest));
}

QLabel* MakeLogLabel(QWidget* parent, const char* caption, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setFont(MsSansSerif(kLogLabelSize));
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// The engine list as choices ("Mariner 2-stroke 20, 1999") and each
// engine's gear ratio as written there.
void ReadEngineList(QStringList& choices, std::vector<std::string>& gearRatios)
{
    const QString text = QString::fromUtf8(ReadResource(QStringLiteral(":/text/engines.txt")));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.trimmed().split(QLatin1Char('\t'));
        // A line needs five parts separated by tabs, the gear ratio being the fifth. A shorter one
        // is skipped before either list is touched, which keeps the two lists parallel: the setup
        // dialog finds a ratio by the position of the engine chosen.
        if (parts.size() < 5)
            continue;
        choices << QStringLiteral("%1 %2 %3, %4").arg(parts[0], parts[1], parts[2], parts[3]);
        gearRatios.push_back(parts[4].trimmed().toStdString());
    }
}

// "the run", "the 12 runs"
QString TheRuns(std::int64_t runs)
{
    return runs == 1 ? QStringLiteral("the run") : QStringLiteral("the %1 runs").arg(runs);
}

// Before the derived values of earlier runs change: nullopt to go on, an
// empty text when the user said no, or the log's message when the runs
// could not be counted. `question` has a last %-argument for the runs.
std::optional<QString> AskBeforeRework(const testlog::Outcome<std::int64_t>& counted, const QString& title,
                                       const QString& question)
{
    // With no runs counted there is nothing to work out again, so the question is skipped. arg()
    // fills the lowest-numbered marker still open, so the caller must have put in its own values
    // first: saveSetup() fills %1 and %2 and leaves %3 for the runs.
    if (!counted.value)
        return LogText(counted.failure->message) + QLatin1Char('.');
    if (*counted.value == 0 || AskToConfirm(title, question.arg(TheRuns(*counted.value))))
        return std::nullopt;
    return QString();
}

// The runs made with a propeller, in every setup: a log has a few setups.
testlog::Outcome<std::int64_t> RunsWithPropeller(const testlog::TestLog& log, std::int64_t propellerId)
{
    // Adds up the comparison rows of this propeller over the setups. The first table that cannot
    // be read ends the count with its failure, since a partial sum would understate what the user
    // is asked to agree to.
    std::int64_t runs = 0;
    const auto setups = log.setups();
    if (!setups.value)
        return {std::nullopt, setups.failure};
    for (const BoatSetup& setup : *setups.value) {
        // The unit has no influence here, as only the number of runs is taken from the rows.
        const auto table = log.compare(setup.id, SpeedUnit::Kmh);
        if (!table.value)
            return {std::nullopt, table.failure};
        for (const testlog::PropellerComparison& row : *table.value)
            if (row.propellerId == propellerId)
                runs += row.runs;
    }
    return {runs, std::nullopt};
}

}  // namespace

TTestLogForm::TTestLogForm(QWidget* parent) : SecondaryWindow(kTestLogFrame, parent) { setSizeGripEnabled(true); }

TTestLogForm::~TTestLogForm() = default;

QString TTestLogForm::DefaultLogPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QString::fromLatin1(kLogFileName));
}

void TTestLogForm::setDecimalSeparator(char separator)
{
    // An unchanged separator costs nothing. Otherwise the new one is stored first, because the
    // refresh below writes every number with it.
    if (separator == m_separator)
        return;
    m_separator = separator;
    // Chart is made in build(), so it also tells whether the controls exist. Before that, storing
    // the separator is enough, as build() hands it to the chart. Afterwards the tables must be
    // filled again: their cells hold finished text, not numbers.
    if (Chart) {
        Chart->setDecimalSeparator(separator);
        refreshAll(chosenSetup());
    }
}

void TTestLogForm::setCalculatorWriter(std::function<void(const RunForCalculator&)> writer)
{
    // The writer receives the calculator's fields as text in the current decimal separator. While
    // it is not set, useInCalculator() does nothing; likewise runFromCalculator() without a
    // reader.
    m_writeCalculator = std::move(writer);
}

void TTestLogForm::setCalculatorReader(std::function<RunForCalculator()> reader)
{
    m_readCalculator = std::move(reader);
}

// Paths cross to the log as UTF-16: a narrow string means the ANSI code page
// on Windows, where a user folder such as "C:\\Users\\Jörg" would become
// another folder.
QString TTestLogForm::logPath() const
{
    return m_log ? QString::fromStdU16String(m_log->path().u16string()) : QString();
}

QString TTestLogForm::number(double value) const { return LogText(WriteNumber(value, m_separator)); }

QString TTestLogForm::fixed(double value) const { return LogText(WriteTwoDecimals(value, m_separator)); }

std::optional<double> TTestLogForm::readNumber(const QString& text) const
{
    return ReadNumber(text.toStdString(), m_separator);
}

// Reports a failure and returns true, so a command can write `if (failed(...)) return;`. An
// outcome's value is taken only once this has returned false, as the value and the failure are
// treated as alternatives.
bool TTestLogForm::failed(const std::optional<LogFailure>& failure) const
{
    if (!failure)
        return false;
    ReportError(failure->message);
    return true;
}

void TTestLogForm::build()
{
    // Read once for the life of the window; each setup dialog takes its choices from these lists.
    ReadEngineList(m_engineChoices, m_engineGearRatios);
    QWidget* client = clientArea();
    // The base class gives the client area a geometry of its own. Taken into a layout on the
    // window, it follows when the user resizes it; without this the controls would stay at the
    // size first designed.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(client);
    client->setMinimumSize(0, 0);
    client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(640, 480);

    auto* column = new QVBoxLayout(client);

    // The log file.
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(MakeLogLabel(client, "Log file:", nullptr));
    LogPathLabel = new QLabel(client);
    LogPathLabel->setObjectName(QStringLiteral("LogPathLabel"));
    LogPathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignoring the label's own width keeps a long path from forcing the window wider; it gets the
    // space the two buttons leave.
    LogPathLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileRow->addWidget(LogPathLabel, 1);
    QPushButton* newLogButton = MakeLogButton(client, "NewLogButton", "&New log…");
    QPushButton* openLogButton = MakeLogButton(client, "OpenLogButton", "&Open log…");
    fileRow->addWidget(newLogButton);
    fileRow->addWidget(openLogButton);
    column->addLayout(fileRow);

    // The setup, and the unit the comparison and the chart speak in.
    auto* setupRow = new QHBoxLayout;
    SetupBox = new QComboBox(client);
    SetupBox->setObjectName(QStringLiteral("SetupBox"));
    SetupBox->setAccessibleName(QStringLiteral("Setup"));
    SetupBox->setMinimumContentsLength(18);
    setupRow->addWidget(MakeLogLabel(client, "&Setup", SetupBox));
    setupRow->addWidget(SetupBox, 1);
    QPushButton* addSetupButton = MakeLogButton(client, "AddSetupButton", "&Add setup…");
    QPushButton* editSetupButton = MakeLogButton(client, "EditSetupButton", "&Edit setup…");
    QPushButton* deleteSetupButton = MakeLogButton(client, "DeleteSetupButton", "Delete setup…");
    setupRow->addWidget(addSetupButton);
    setupRow->addWidget(editSetupButton);
    setupRow->addWidget(deleteSetupButton);
    UnitBox = new QComboBox(client);
    UnitBox->setObjectName(QStringLiteral("UnitBox"));
    UnitBox->setAccessibleName(QStringLiteral("Speeds in"));
    for (const char* unit : kLogUnitNames)
        UnitBox->addItem(QString::fromLatin1(unit));
    setupRow->addSpacing(12);
    setupRow->addWidget(MakeLogLabel(client, "Speeds &in", UnitBox));
    setupRow->addWidget(UnitBox);
    column->addLayout(setupRow);
    SetupSummary = new QLabel(client);
    SetupSummary->setObjectName(QStringLiteral("SetupSummary"));
    SetupSummary->setWordWrap(true);
    // The text contains names and notes typed by the user. Left to guess, the label could take
    // some of them for markup and change how they look.
    SetupSummary->setTextFormat(Qt::PlainText);
    column->addWidget(SetupSummary);

    Pages = new QTabWidget(client);
    Pages->setObjectName(QStringLiteral("Pages"));
    column->addWidget(Pages, 1);

    // Runs.
    auto* runsPage = new QWidget(Pages);
    // The position of a column is used in several places: the figure columns below, the order of
    // the cells in refreshRuns(), and deleteRun(), which takes the date and the propeller from
    // cells 0 and 1. A column put in between has to be followed in each of them.
    m_runs = new PagedRowsModel({QStringLiteral("Date and time"),
                                 QStringLiteral("Propeller"),
                                 QStringLiteral("RPM"),
                                 QStringLiteral("One way"),
                                 QStringLiteral("Other way"),
                                 QStringLiteral("Unit"),
                                 QStringLiteral("Two-way speed"),
                                 QStringLiteral("Theoretical km/h"),
                                 QStringLiteral("Slip %"),
                                 QStringLiteral("Warnings"),
                                 QStringLiteral("Note")},
                                this);
    // RPM, the two readings, the two-way speed, the theoretical speed and the slip. Column 5, the
    // unit, is a word and stays out.
    m_runs->setFigureColumns({2, 3, 4, 6, 7, 8});
    RunsTable = MakeLogTable(runsPage, "RunsTable", "Runs of the setup", m_runs);
    auto* runsColumn = new QVBoxLayout(runsPage);
    runsColumn->addWidget(RunsTable, 1);
    auto* runButtons = new QHBoxLayout;
    QPushButton* addRunButton = MakeLogButton(runsPage, "AddRunButton", "Add &run…");
    QPushButton* editRunButton = MakeLogButton(runsPage, "EditRunButton", "Edi&t run…");
    QPushButton* deleteRunButton = MakeLogButton(runsPage, "DeleteRunButton", "Delete run…");
    QPushButton* useButton = MakeLogButton(runsPage, "UseInCalculatorButton", "&Use in calculator");
    QPushButton* fromCalculatorButton = MakeLogButton(runsPage, "RunFromCalculatorButton", "New run from &calculator…");
    for (QPushButton* b : {addRunButton, editRunButton, deleteRunButton, useButton, fromCalculatorButton})
        runButtons->addWidget(b);
    runButtons->addStretch();
    runsColumn->addLayout(runButtons);
    Pages->addTab(runsPage, QStringLiteral("Runs"));

    // Propellers.
    auto* propellersPage = new QWidget(Pages);
    m_propellers = new PagedRowsModel({QStringLiteral("Label"),
                                       QStringLiteral("Maker"),
                                       QStringLiteral("Model"),
                                       QStringLiteral("Diameter in"),
                                       QStringLiteral("Pitch in"),
                                       QStringLiteral("Blades"),
                                       QStringLiteral("Cupped"),
                                       QStringLiteral("Notes")},
                                      this);
    m_propellers->setFigureColumns({3, 4, 5});
    PropellersTable = MakeLogTable(propellersPage, "PropellersTable", "Propellers", m_propellers);
    auto* propellersColumn = new QVBoxLayout(propellersPage);
    propellersColumn->addWidget(PropellersTable, 1);
    auto* propellerButtons = new QHBoxLayout;
    QPushButton* addPropellerButton = MakeLogButton(propellersPage, "AddPropellerButton", "Add &propeller…");
    QPushButton* editPropellerButton = MakeLogButton(propellersPage, "EditPropellerButton", "Edi&t propeller…");
    QPushButton* deletePropellerButton = MakeLogButton(propellersPage, "DeletePropellerButton", "Delete propeller…");
    for (QPushButton* b : {addPropellerButton, editPropellerButton, deletePropellerButton})
        propellerButtons->addWidget(b);
    propellerButtons->addStretch();
    propellersColumn->addLayout(propellerButtons);
    Pages->addTab(propellersPage, QStringLiteral("Propellers"));

    // The comparison, sortable by keyboard as well as by its headings.
    auto* comparisonPage = new QWidget(Pages);
    // The first seven columns are also the sort choices, in this order, and the columns the PDF
    // report prints. The eighth, the marker, is neither sorted by nor printed.
    m_comparison = new PagedRowsModel({QStringLiteral("Propeller"),
                                       QStringLiteral("Runs"),
                                       QStringLiteral("Best speed"),
                                       QStringLiteral("Average speed"),
                                       QStringLiteral("Average RPM"),
                                       QStringLiteral("Average slip %"),
                                       QStringLiteral("RPM in WOT range"),
                                       QStringLiteral("Chart marker")},
                                      this);
    m_comparison->setFigureColumns({1, 2, 3, 4, 5});
    ComparisonTable = MakeLogTable(comparisonPage, "ComparisonTable", "Comparison of the propellers", m_comparison);
    ComparisonTable->horizontalHeader()->setSectionsClickable(true);
    ComparisonTable->horizontalHeader()->setSortIndicatorShown(true);
    auto* comparisonColumn = new QVBoxLayout(comparisonPage);
    auto* sortRow = new QHBoxLayout;
    SortBox = new QComboBox(comparisonPage);
    SortBox->setObjectName(QStringLiteral("SortBox"));
    SortBox->setAccessibleName(QStringLiteral("Sort by"));
    // Takes the names from the headings, so the box and the table cannot disagree. The position in
    // the box is later cast to a ComparisonColumn, which ties the column order to that enum.
    for (int c = 0; c < 7; ++c)
        SortBox->addItem(m_comparison->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    DescendingBox = new QCheckBox(QStringLiteral("&Highest first"), comparisonPage);
    DescendingBox->setObjectName(QStringLiteral("DescendingBox"));
    sortRow->addWidget(MakeLogLabel(comparisonPage, "Sort &by", SortBox));
    sortRow->addWidget(SortBox);
    sortRow->addWidget(DescendingBox);
    sortRow->addStretch();
    comparisonColumn->addLayout(sortRow);
    comparisonColumn->addWidget(ComparisonTable, 1);
    Pages->addTab(comparisonPage, QStringLiteral("Comparison"));

    // The chart, and beside it its points in words.
    auto* chartPage = new QSplitter(Qt::Horizontal, Pages);
    chartPage->setObjectName(QStringLiteral("ChartPage"));
    Chart = new RunChart(chartPage);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setAccessibleName(QStringLiteral("Chart of two-way speed and slip against RPM"));
    Chart->setAccessibleDescription(
        QStringLiteral("Each point is a run. The table of points beside the chart lists every point's propeller, "
                       "marker, RPM, two-way speed and slip."));
    Chart->setDecimalSeparator(m_separator);
    m_points = new PagedRowsModel({QStringLiteral("Propeller"),
                                   QStringLiteral("Marker"),
                                   QStringLiteral("RPM"),
                                   QStringLiteral("Two-way speed"),
                                   QStringLiteral("Slip %")},
                                  this);
    m_points->setFigureColumns({2, 3, 4});
    PointsTable = MakeLogTable(chartPage, "PointsTable", "Points of the chart", m_points);
    chartPage->addWidget(Chart);
    chartPage->addWidget(PointsTable);
    chartPage->setStretchFactor(0, 1);
    chartPage->setStretchFactor(1, 1);
    // Starting widths for the chart and its table; the equal stretch factors then share out any
    // further width.
    chartPage->setSizes({520, 360});
    Pages->addTab(chartPage, QStringLiteral("Chart"));

    // The whole log and the report.
    auto* bottomRow = new QHBoxLayout;
    QPushButton* exportButton = MakeLogButton(client, "ExportCsvButton", "E&xport CSV…");
    QPushButton* importButton = MakeLogButton(client, "ImportCsvButton", "Im&port CSV…");
    QPushButton* reportButton = MakeLogButton(client, "PdfReportButton", "PDF rep&ort…");
    reportButton->setText(QStringLiteral("P&DF report…"));
    for (QPushButton* b : {exportButton, importButton, reportButton})
        bottomRow->addWidget(b);
    bottomRow->addStretch();
    QPushButton* closeButton = addCloseButton({}, "c&lose", MsSansSerif(kLogTextSize));
    bottomRow->addWidget(closeButton);
    column->addLayout(bottomRow);
    // Access keys within one page only: the Propellers page's "Add
    // propeller" takes Alt+P there, so the import has its own.
    importButton->setText(QStringLiteral("I&mport CSV…"));

    // Connects a button to a member function, run through GuardCommand. The handler is captured by
    // value because the connection outlives this call. The close button is missing from the list
    // below, as addCloseButton() has connected it already.
    const auto command = [this](QPushButton* button, void (TTestLogForm::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] {
            GuardCommand([this, handler] { (this->*handler)(); });
        });
    };
    command(newLogButton, &TTestLogForm::newLog);
    command(openLogButton, &TTestLogForm::openLogFile);
    command(addSetupButton, &TTestLogForm::addSetup);
    command(editSetupButton, &TTestLogForm::editSetup);
    command(deleteSetupButton, &TTestLogForm::deleteSetup);
    command(addRunButton, &TTestLogForm::addRun);
    command(editRunButton, &TTestLogForm::editRun);
    command(deleteRunButton, &TTestLogForm::deleteRun);
    command(useButton, &TTestLogForm::useInCalculator);
    command(fromCalculatorButton, &TTestLogForm::runFromCalculator);
    command(addPropellerButton, &TTestLogForm::addPropeller);
    command(editPropellerButton, &TTestLogForm::editPropeller);
    command(deletePropellerButton, &TTestLogForm::deletePropeller);
    command(exportButton, &TTestLogForm::exportCsv);
    command(importButton, &TTestLogForm::importCsv);
    command(reportButton, &TTestLogForm::pdfReport);

    // The four lists drive updateButtons(). A button can be in two of them: "Add run" needs a
    // setup and changes the log. Export and report need a setup but change nothing, so they remain
    // available in a read-only log. "New log" and "Open log" are in none and stay enabled.
    m_needSetup = {editSetupButton, deleteSetupButton, addRunButton, fromCalculatorButton, exportButton, reportButton};
    // The Delete key in a table does what its Delete button does, when the
    // button could be pressed: the buttons have no access key left.
    for (const auto& [view, button] :
         {std::pair{RunsTable, deleteRunButton}, std::pair{PropellersTable, deletePropellerButton}}) {
        // WidgetShortcut limits the key to the moment the table itself has the focus, so Delete
        // keeps its usual meaning in other controls. click() goes through the button's own
        // connection and so through GuardCommand.
        auto* deleteKey = new QShortcut(QKeySequence::Delete, view, nullptr, nullptr, Qt::WidgetShortcut);
        connect(deleteKey, &QShortcut::activated, button, [target = button] {
            if (target->isEnabled())
                target->click();
        });
    }
    m_needRun = {editRunButton, deleteRunButton, useButton};
    m_needPropeller = {editPropellerButton, deletePropellerButton};
    m_changes = {addSetupButton,
                 editSetupButton,
                 deleteSetupButton,
                 addRunButton,
                 editRunButton,
                 deleteRunButton,
                 fromCalculatorButton,
                 addPropellerButton,
                 editPropellerButton,
                 deletePropellerButton,
                 importButton};

    // The boxes are connected after they have been filled. The first item added to an empty combo
    // box becomes current and sends this signal, and a handler run at that point would reach for
    // pages and tables that were not made yet.
    connect(SetupBox, &QComboBox::currentIndexChanged, this, [this] { setupChanged(); });
    connect(UnitBox, &QComboBox::currentIndexChanged, this, [this] {
        // The runs table needs no refresh here, as it shows each run in the unit it was entered
        // in. Of the two calls below, the one whose page is not in front returns at once and
        // leaves its mark for later.
        m_comparisonStale = m_chartStale = true;
        refreshComparison();
        refreshChart();
    });
    // Brings a stale page up to date when the user turns to it. Both functions can be called for
    // any page, since each checks whether its own is in front.
    connect(Pages, &QTabWidget::currentChanged, this, [this] {
        refreshComparison();
        refreshChart();
    });
    connect(SortBox, &QComboBox::currentIndexChanged, this, [this] {
        m_comparisonStale = true;
        refreshComparison();
    });
    connect(DescendingBox, &QCheckBox::toggled, this, [this] {
        m_comparisonStale = true;
        refreshComparison();
    });
    connect(ComparisonTable->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The box has seven entries, 0 to 6, so a click on heading 7, the chart marker, is
        // ignored.
        if (section >= SortBox->count())
            return;
        // A second click on the same heading turns the order round; a click on another one picks
        // that column and keeps the direction. Either way the boxes send their own signal, and the
        // sorting happens there.
        if (SortBox->currentIndex() == section)
            DescendingBox->toggle();
        else
            SortBox->setCurrentIndex(section);
    });
    for (QTableView* table : {RunsTable, PropellersTable})
        connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
    // A double click or Return on a row goes straight to the editing function, past the button and
    // its disabled state. That is why editRun() and editPropeller() test for a read-only log
    // themselves.
    connect(RunsTable, &QTableView::activated, this, [this] { GuardCommand([this] { editRun(); }); });
    connect(PropellersTable, &QTableView::activated, this, [this] { GuardCommand([this] { editPropeller(); }); });

    setTabOrder(newLogButton, openLogButton);
    setTabOrder(openLogButton, SetupBox);
}

void TTestLogForm::showEvent(QShowEvent* event)
{
    // The user's log is made the first time the window opens.
    if (!m_log)
        openLog(DefaultLogPath(), false);
    // By now setVisible() has made the controls, which openLog() fills. If opening failed, m_log
    // is still null and the next showing tries again.
    SecondaryWindow::showEvent(event);
    // The base class has just given the focus back to the control that had it last. Only when
    // there is none, as on the first showing, does the setup box take it, so this check must come
    // after the call above.
    if (!focusWidget() || focusWidget() == this)
        SetupBox->setFocus(Qt::TabFocusReason);
}

void TTestLogForm::changeEvent(QEvent* event)
{
    // Can arrive before the window has been built; setDecimalSeparator() then stores the value and
    // leaves it at that.
    if (event->type() == QEvent::LocaleChange)
        setDecimalSeparator(RegionalDecimalSeparator());
    SecondaryWindow::changeEvent(event);
}

bool TTestLogForm::openLog(const QString& path, bool createNew)
{
    // A log can be opened before the window was ever shown, and the refresh at the end writes into
    // its controls.
    ensureBuilt();
    // Three cases: a new log is to be created, the default log is opened or made if it is not
    // there, and another path is opened as an existing log. A mistyped path therefore does not
    // leave an empty log behind.
    testlog::OpenOutcome opened = testlog::TestLog::Open(
        std::filesystem::path(path.toStdU16String()),
        createNew ? testlog::OpenMode::CreateNew
                  : (path == DefaultLogPath() ? testlog::OpenMode::OpenOrCreate : testlog::OpenMode::OpenExisting));
    if (!opened.log) {
        // The log that was open stays open and on display, as m_log is replaced only after
        // success. With none open, the refresh makes the window show "(no log open)" and empty
        // tables.
        failed(opened.failure);
        if (!m_log)
            refreshAll();
        return false;
    }
    // Taken over before anything is shown, so that the refresh below reads the new log. A notice
    // does not stop the opening; it is shown as a warning and the log is used.
    m_log = std::move(opened.log);
    if (opened.notice)
        ShowInputWarning(LogText(*opened.notice) + QLatin1Char('.'));
    refreshAll();
    return true;
}

std::int64_t TTestLogForm::chosenSetup() const
{
    // Returns the id kept with the box's current entry. 0 stands for "no setup" throughout this
    // class, also before the box has been made.
    return SetupBox && SetupBox->currentIndex() >= 0 ? SetupBox->currentData().toLongLong() : 0;
}

SpeedUnit TTestLogForm::shownUnit() const
{
    // The clamp turns -1, a box with nothing chosen, into the first unit.
    return UnitBox ? static_cast<SpeedUnit>(std::clamp(UnitBox->currentIndex(), 0, 2)) : SpeedUnit::Kmh;
}

void TTestLogForm::refreshAll(std::int64_t chooseSetup)
{
    LogPathLabel->setText(m_log ? QDir::toNativeSeparators(logPath()) +
                                      (m_log->readOnly() ? QStringLiteral(" (read-only)") : QString())
                                : QStringLiteral("(no log open)"));
    LogPathLabel->setAccessibleName(QStringLiteral("Log file ") + LogPathLabel->text());
    refreshPropellers();
    // With no setup asked for, the present one is kept. chosenSetup() is read here, as an
    // argument, before refreshSetups() empties the box it comes from.
    refreshSetups(chooseSetup ? chooseSetup : chosenSetup());
}

void TTestLogForm::refreshSetups(std::int64_t choose)
{
    std::vector<BoatSetup> setups;
    if (m_log) {
        auto listed = m_log->setups();
        if (!failed(listed.failure))
            setups = std::move(*listed.value);
    }
    {
        // Clearing and filling would send the box's signal with the list half done, each time
        // reloading the runs. With the signals held back, setupChanged() is called once at the
        // end, and also when the position is the same as before but the setup behind it has
        // changed.
        const QSignalBlocker quiet(SetupBox);
        SetupBox->clear();
        // An id that is not in the list leaves this at 0, so the first setup is shown.
        // deleteSetup() relies on that by passing 0. An empty list is given -1 below instead.
        int chosen = 0;
        for (const BoatSetup& setup : setups) {
            if (setup.id == choose)
                chosen = SetupBox->count();
            SetupBox->addItem(LogText(setup.name), QVariant::fromValue<qlonglong>(setup.id));
        }
        SetupBox->setCurrentIndex(setups.empty() ? -1 : chosen);
    }
    setupChanged();
}

void TTestLogForm::setupChanged()
{
    // Both marks are set before the refreshes, which otherwise would return without reading. The
    // page not in front keeps its mark until it is opened.
    m_comparisonStale = m_chartStale = true;
    refreshSetupSummary();
    refreshRuns();
    refreshComparison();
    refreshChart();
    // Last, because it looks at the current rows of the tables, which the refreshes above have
    // just replaced.
    updateButtons();
}

void TTestLogForm::refreshSetupSummary()
{
    if (!m_log || !chosenSetup()) {
        // Without a setup the chart must lose the WOT band of the one shown before.
        Chart->setWotRange(std::nullopt, std::nullopt);
        SetupSummary->setText(m_log ? QStringLiteral("No setup yet: add one with \"Add setup…\".") : QString());
        return;
    }
    auto setup = m_log->setup(chosenSetup());
    if (!setup.value) {
        SetupSummary->clear();
        return;
    }
    const BoatSetup& s = *setup.value;
    QString text = QStringLiteral("Engine: %1. Gear ratio: %2.")
                       .arg(s.engine.empty() ? QStringLiteral("not given") : LogText(s.engine), number(s.gearRatio));
    // Either end can be missing: a setup with only a start of 5000 reads "5000 to … RPM", and the
    // chart shades from there to the end of its axis. This text is also printed at the head of the
    // PDF report.
    if (s.wotFrom || s.wotTo)
        text += QStringLiteral(" WOT range: %1 to %2 RPM.")
                    .arg(s.wotFrom ? number(*s.wotFrom) : QStringLiteral("…"),
                         s.wotTo ? number(*s.wotTo) : QStringLiteral("…"));
    if (!s.notes.empty())
        text += QStringLiteral(" Notes: ") + LogText(s.notes);
    SetupSummary->setText(text);
    Chart->setWotRange(s.wotFrom, s.wotTo);
}

void TTestLogForm::refreshPropellers()
{
    std::vector<Propeller> propellers;
    if (m_log) {
        auto listed = m_log->propellers();
        if (!failed(listed.failure))
            propellers = std::move(*listed.value);
    }
    std::vector<ShownRow> rows;
    for (const Propeller& p : propellers) {
        ShownRow row;
        row.id = p.id;
        // A diameter or number of blades of 0 means it was not given and is shown as an empty
        // cell. The cells follow the headings in build(); deletePropeller() takes the label from
        // cell 0.
        row.cells = {LogText(p.label),
                     LogText(p.maker),
                     LogText(p.model),
                     p.diameter > 0 ? number(p.diameter) : QString(),
                     number(p.pitch),
                     p.blades > 0 ? QString::number(p.blades) : QString(),
                     p.cupped ? QStringLiteral("cupped") : QStringLiteral("not cupped"),
                     LogText(p.notes)};
        row.spoken = QStringLiteral("Propeller %1: pitch %2 inches, %3").arg(row.cells[0], row.cells[4], row.cells[6]);
        rows.push_back(std::move(row));
    }
    const auto total = static_cast<std::int64_t>(rows.size());
    // The model asks for rows page by page, here from a copy held by the function, since `rows`
    // ends with this call. Both ends are limited: with 5 rows, offset 4 and limit 100 give one
    // row, and an offset past the end gives none.
    m_propellers->reset(total, [rows](std::int64_t offset, int limit) {
        const auto first = rows.begin() + std::min<std::int64_t>(offset, static_cast<std::int64_t>(rows.size()));
        return std::vector<ShownRow>(first, first + std::min<std::int64_t>(limit, rows.end() - first));
    });
    FitColumns(PropellersTable);
}

void TTestLogForm::refreshRuns()
{
    const std::int64_t setup = chosenSetup();
    if (!m_log || !setup) {
        // No setup means no rows; the model is told the total is 0 and gets no function to fetch
        // with.
        m_runs->reset(0, {});
        return;
    }
    // Labels of the propellers, looked up once per refresh.
    std::map<std::int64_t, QString> labels;
    // A failure is not reported here; the propeller column then stays empty, and the runs are
    // shown all the same.
    if (auto listed = m_log->propellers(); listed.value)
        for (const Propeller& p : *listed.value)
            labels[p.id] = LogText(p.label);
    // The total is passed as unknown, and runs are read from the log as the table asks for them,
    // so a long log does not have to be loaded at once. The setup id and the labels are captured
    // by value: a page fetched later still belongs to the setup this refresh was made for. The log
    // is looked up at each call, as m_log can change or be null.
    m_runs->reset(PagedRowsModel::kUnknown, [this, setup, labels](std::int64_t offset, int limit) {
        std::vector<ShownRow> rows;
        auto page = m_log ? m_log->runs(setup, offset, limit) : testlog::Outcome<std::vector<TestRun>>{};
        // With no log the outcome is an empty one that carries no failure, so failed() reports
        // nothing and the page is just empty.
        if (!page.value) {
            failed(page.failure);
            return rows;
        }
        for (const TestRun& run : *page.value) {
            const RunInput& in = run.input;
            const QString unit = QString::fromLatin1(kLogUnitNames[static_cast<int>(in.unit)]);
            const auto label = labels.find(in.propellerId);
            QStringList warnings;
            for (const std::string& w : run.warnings)
                warnings << LogText(w);
            ShownRow row;
            row.id = run.id;
            row.warning = !warnings.isEmpty();
            // The log keeps the date and time joined by a "T"; the table shows a space instead.
            // The optional second reading gives an empty cell when the run was made one way only.
            row.cells = {LogText(in.dateTime).replace(QLatin1Char('T'), QLatin1Char(' ')),
                         label != labels.end() ? label->second : QString(),
                         number(in.engineRpm),
                         fixed(in.speedOneWay),
                         in.speedOtherWay ? fixed(*in.speedOtherWay) : QString(),
                         unit,
                         fixed(run.derived.twoWaySpeed),
                         fixed(run.derived.theoreticalKmh),
                         fixed(run.derived.slipPercent),
                         warnings.join(QStringLiteral(". ")),
                         LogText(in.note)};
            row.spoken = QStringLiteral("%1, propeller %2, %3 RPM, two-way speed %4 %5, slip %6 %")
                             .arg(row.cells[0], row.cells[1], row.cells[2], row.cells[6], unit, row.cells[8]);
            if (row.warning)
                row.spoken += QStringLiteral(". Warning: ") + row.cells[9];
            rows.push_back(std::move(row));
        }
        return rows;
    });
    FitColumns(RunsTable);
}

void TTestLogForm::refreshComparison()
{
    // 2 is the comparison's position among the tabs, 3 the chart's, both from the order of the
    // addTab() calls in build(). If a page is added before them, these numbers and those in
    // writeReport() must change too.
    if (!m_comparisonStale || Pages->currentIndex() != 2)
        return;
    m_comparisonStale = false;
    const std::int64_t setup = chosenSetup();
    std::vector<ShownRow> rows;
    if (m_log && setup) {
        // The markers follow the propellers' order by label, as in the chart.
        auto byLabel = m_log->compare(setup, shownUnit());
        // Read twice: byLabel gives each propeller its place in the chart, sorted the order the
        // user asked for. Sorting the table thus leaves a propeller's marker as it was.
        auto sorted = m_log->compare(setup,
                                     shownUnit(),
                                     static_cast<testlog::ComparisonColumn>(std::clamp(SortBox->currentIndex(), 0, 6)),
                                     DescendingBox->isChecked());
        if (!failed(sorted.failure) && byLabel.value) {
            const QString unit = UnitBox->currentText();
            for (const testlog::PropellerComparison& c : *sorted.value) {
                const auto at = std::find_if(byLabel.value->begin(), byLabel.value->end(), [&](const auto& other) {
                    return other.propellerId == c.propellerId;
                });
                // The place in the list by label, which is also the series number in
                // refreshChart(). The third propeller there has index 2 and is called green
                // wherever the sorting puts it.
                const int index = static_cast<int>(at - byLabel.value->begin());
                // Three answers: the setup has no range, or the propeller is inside or outside it.
                // Single runs can still differ from the verdict, as in "inside (2 of 9 runs
                // outside)", which the next lines add.
                QString inRange = !c.inWotRange   ? QStringLiteral("no range")
                                  : *c.inWotRange ? QStringLiteral("inside")
                                                  : QStringLiteral("outside");
                if (c.inWotRange && c.runsOutsideWot > 0)
                    inRange += QStringLiteral(" (%1 of %2 runs outside)").arg(c.runsOutsideWot).arg(c.runs);
                ShownRow row;
                row.id = c.propellerId;
                row.cells = {LogText(c.label),
                             QString::number(c.runs),
                             fixed(c.bestSpeed),
                             fixed(c.averageSpeed),
                             number(c.averageRpm),
                             fixed(c.averageSlip),
                             inRange,
                             MarkerInWords(index)};
                row.spoken = QStringLiteral("Propeller %1: %2 runs, best %3 %4, average %5 %4 at %6 RPM, slip %7 %, "
                                            "RPM in WOT range: %8")
                                 .arg(row.cells[0],
                                      row.cells[1],
                                      row.cells[2],
                                      unit,
                                      row.cells[3],
                                      row.cells[4],
                                      row.cells[5],
                                      inRange);
                rows.push_back(std::move(row));
            }
        }
    }
    const auto total = static_cast<std::int64_t>(rows.size());
    m_comparison->reset(total, [rows](std::int64_t offset, int limit) {
        const auto first = rows.begin() + std::min<std::int64_t>(offset, static_cast<std::int64_t>(rows.size()));
        return std::vector<ShownRow>(first, first + std::min<std::int64_t>(limit, rows.end() - first));
    });
    // The log has done the sorting, not the view, so the arrow in the heading has to be set by
    // hand to match the two boxes.
    ComparisonTable->horizontalHeader()->setSortIndicator(
        SortBox->currentIndex(), DescendingBox->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
    FitColumns(ComparisonTable);
}

void TTestLogForm::refreshChart()
{
    if (!m_chartStale || Pages->currentIndex() != 3)
        return;
    m_chartStale = false;
    const std::int64_t setup = chosenSetup();
    std::vector<ChartSeries> series;
    // Leads from a propeller's id to its place in `series`, which is filled in the order of the
    // labels. The points arrive with ids only and are sorted into their series through it; a point
    // whose propeller has no series is left out.
    std::map<std::int64_t, std::size_t> seriesOf;
    QString note;
    const SpeedUnit unit = shownUnit();
    Chart->setSpeedUnit(UnitBox->currentText());
    if (m_log && setup) {
        // One series per propeller with runs, in the order of their labels.
        auto propellers = m_log->compare(setup, unit);
        if (!failed(propellers.failure))
            for (const testlog::PropellerComparison& c : *propellers.value) {
                seriesOf[c.propellerId] = series.size();
                series.push_back({LogText(c.label), {}});
            }
        auto points = m_log->chartPoints(setup, unit);
        if (!failed(points.failure)) {
            for (const testlog::ChartPoint& p : *points.value)
                if (auto at = seriesOf.find(p.propellerId); at != seriesOf.end())
                    series[at->second].points.push_back({p.engineRpm, p.speed, p.slipPercent});
            // The points come in pages; a setup with more runs than one page
            // must not lose the rest without a word.
            const auto drawn = static_cast<std::int64_t>(points.value->size());
            // Compares the points received with the number of runs in the setup: 2000 points for
            // 2500 runs produce a note that the first 2000 of the 2500 are shown. Otherwise the
            // note stays empty, which also clears an earlier one.
            auto count = m_log->runCount(setup);
            if (!failed(count.failure) && *count.value > drawn)
                note = QStringLiteral("The chart and its points show the first %1 of the setup's %2 runs, "
                                      "in the order of the propellers.")
                           .arg(drawn)
                           .arg(*count.value);
        }
    }
    Chart->setNote(note);
    PointsTable->setAccessibleDescription(note);
    // The points in words, in the chart's order.
    std::vector<ShownRow> rows;
    const QString unitName = UnitBox->currentText();
    // Goes through the series in the order the chart draws them, so that `i` names the same marker
    // here as there. These rows are given no id, as no command works on a point.
    for (std::size_t i = 0; i < series.size(); ++i)
        for (const ChartPoint& p : series[i].points) {
            ShownRow row;
            row.cells = {series[i].label,
                         MarkerInWords(static_cast<int>(i)),
                         number(p.rpm),
                         fixed(p.speed),
                         p.slip ? fixed(*p.slip) : QString()};
            row.spoken = QStringLiteral("Propeller %1, %2 marker: %3 RPM, %4 %5, slip %6 %")
                             .arg(row.cells[0], row.cells[1], row.cells[2], row.cells[3], unitName, row.cells[4]);
            rows.push_back(std::move(row));
        }
    // The series are moved into the chart, so the rows above had to be made from them first.
    Chart->setSeries(std::move(series));
    // Taken before the rows are moved into the function below; afterwards the vector can no longer
    // be asked for its size.
    const auto total = static_cast<std::int64_t>(rows.size());
    m_points->reset(total, [rows = std::move(rows)](std::int64_t offset, int limit) {
        const auto first = rows.begin() + std::min<std::int64_t>(offset, static_cast<std::int64_t>(rows.size()));
        return std::vector<ShownRow>(first, first + std::min<std::int64_t>(limit, rows.end() - first));
    });
    FitColumns(PointsTable);
}

void TTestLogForm::updateButtons()
{
    const bool writable = m_log && !m_log->readOnly();
    const bool haveSetup = chosenSetup() != 0;
    // Comes first: it settles for each changing button whether the log can be written, and the
    // loops below only narrow that down.
    for (QPushButton* b : m_changes)
        b->setEnabled(writable);
    // A button that changes the log keeps the state set above and also needs a setup. One that
    // does not, such as the export, depends on the setup alone; asked for its old state, it would
    // stay disabled for good after being disabled once. In a read-only log with a setup, "Export
    // CSV" is on and "Edit setup" off.
    for (QPushButton* b : m_needSetup)
        b->setEnabled(haveSetup && (b->isEnabled() || !m_changes.contains(b)));
    const bool haveRun = selectedId(RunsTable, m_runs) != 0;
    for (QPushButton* b : m_needRun)
        b->setEnabled(haveRun && (b->isEnabled() || !m_changes.contains(b)));
    // Both propeller buttons change the log, so they need a chosen row and a writable log without
    // further cases.
    const bool havePropeller = selectedId(PropellersTable, m_propellers) != 0;
    for (QPushButton* b : m_needPropeller)
        b->setEnabled(havePropeller && writable);
}

std::int64_t TTestLogForm::selectedId(QTableView* view, PagedRowsModel* model) const
{
    // The row with the keyboard's focus is the one chosen: a table that
    // takes the focus makes its first row current without selecting it.
    const QModelIndex current = view->selectionModel()->currentIndex();
    if (!current.isValid())
        return 0;
    // A row the model does not have at hand gives null and counts as no choice. A result other
    // than 0 therefore also means that row() found this row, which the delete commands rely on.
    const ShownRow* row = model->row(current.row());
    return row ? row->id : 0;
}

// Setups.

std::optional<BoatSetup> TTestLogForm::editSetupDialog(const QString& title, const BoatSetup& start)
{
    // The order of the fields is the order of the values handed to the check: v[0] is the name,
    // v[2] the gear ratio, v[5] the notes. The ratio's place is also used when an engine is
    // chosen, so a field put in between moves all of these.
    RecordDialog dialog(
        title,
        {{"SetupName", "&Name", RecordDialog::Kind::Text, {}, LogText(start.name)},
         {"Engine", "&Engine", RecordDialog::Kind::Editable, m_engineChoices, LogText(start.engine)},
         {"GearRatio",
          "&Gear ratio",
          RecordDialog::Kind::Text,
          {},
          start.gearRatio > 0 ? number(start.gearRatio) : QString()},
         {"WotFrom",
          "&WOT from (RPM)",
          RecordDialog::Kind::Text,
          {},
          start.wotFrom ? number(*start.wotFrom) : QString()},
         {"WotTo", "W&OT to (RPM)", RecordDialog::Kind::Text, {}, start.wotTo ? number(*start.wotTo) : QString()},
         {"SetupNotes", "No&tes", RecordDialog::Kind::Notes, {}, LogText(start.notes)}},
        this);
    // An engine taken from the list brings its gear ratio.
    dialog.onSuggestionTaken(1, [this](RecordDialog& form, int suggestion) {
        // The engine list writes its ratios with a comma whatever the user's own separator is, so
        // they are read with ',' and put into the field with the user's. The check on the position
        // covers an entry that is not from the list.
        if (suggestion >= 0 && static_cast<std::size_t>(suggestion) < m_engineGearRatios.size())
            if (const auto ratio = ReadNumber(m_engineGearRatios[static_cast<std::size_t>(suggestion)], ','))
                form.setValue(2, number(*ratio));
    });
    // Starts as a copy so that the id, which is not in the form, is kept; saveSetup() tells a new
    // setup by its id of 0. The check fills in the rest.
    BoatSetup result = start;
    dialog.setCheck([this, &start, &result](const QStringList& v) -> std::optional<QString> {
        // The check does the saving too. Returned text is a refusal and nullopt means the setup is
        // in the log, so once the dialog has been accepted, callers have nothing left to save.
        const std::optional<double> ratio = readNumber(v[2]);
        if (!ratio)
            return QStringLiteral("The gear ratio \"%1\" is not a number.").arg(v[2]);
        std::optional<double> from;
        std::optional<double> to;
        // An empty field means that end is not given and leaves `from` without a value. A field
        // with something in it is read into `from`, and refused when it is not a number; the end
        // of the range works alike.
        if (!v[3].trimmed().isEmpty() && !(from = readNumber(v[3])))
            return QStringLiteral("The WOT range's start \"%1\" is not a number.").arg(v[3]);
        if (!v[4].trimmed().isEmpty() && !(to = readNumber(v[4])))
            return QStringLiteral("The WOT range's end \"%1\" is not a number.").arg(v[4]);
        result.name = LogStd(v[0]);
        result.engine = LogStd(v[1]);
        result.gearRatio = *ratio;
        result.wotFrom = from;
        result.wotTo = to;
        result.notes = v[5].toStdString();
        return saveSetup(start, result);
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return result;
}

// The runs keep their readings; what is worked out from them follows the
// setup, so the user says yes to that first. What the log refuses (an empty
// or taken name, a ratio of 0), it says in its own words; the form stays
// open.
std::optional<QString> TTestLogForm::saveSetup(const BoatSetup& start, const BoatSetup& result)
{
    // Asked only for an existing setup whose ratio differs; a new name, engine or note changes
    // nothing that is worked out from the runs. An empty text from the question means the user
    // said no, and nothing is saved.
    if (result.id && result.gearRatio != start.gearRatio)
        if (auto stop = AskBeforeRework(
                m_log->runCount(result.id),
                windowTitle(),
                QStringLiteral("The gear ratio changes from %1 to %2. The two-way speed, the theoretical speed and the "
                               "slip of %3 of this setup will be worked out again with the new ratio; their readings "
                               "stay as they are. Change it?")
                    .arg(number(start.gearRatio), number(result.gearRatio))))
            return stop;
    // Updating returns a status, adding an outcome with the new id or a failure. Only the failure
    // is kept, so both end in the same check.
    const testlog::Status status = result.id ? m_log->updateSetup(result) : m_log->addSetup(result).failure;
    if (status)
        return LogText(status->message) + QLatin1Char('.');
    return std::nullopt;
}

void TTestLogForm::addSetup()
{
    if (!m_log)
        return;
    // The empty record passed in has no id, which makes saveSetup() add it. The name in `added` is
    // already trimmed, as it was when saved, so it can be compared directly below. If it is not
    // found, the id stays 0 and the first setup is shown.
    if (const auto added = editSetupDialog(QStringLiteral("Add setup"), {})) {
        // The new setup's id: it is the one of that name now.
        std::int64_t id = 0;
        if (auto setups = m_log->setups(); setups.value)
            for (const BoatSetup& s : *setups.value)
                if (s.name == added->name)
                    id = s.id;
        refreshSetups(id);
    }
}

void TTestLogForm::editSetup()
{
    if (!m_log || !chosenSetup())
        return;
    // Read afresh from the log, so the form starts from what is stored and not from the text on
    // display.
    auto setup = m_log->setup(chosenSetup());
    if (failed(setup.failure))
        return;
    if (editSetupDialog(QStringLiteral("Edit setup"), *setup.value))
        refreshSetups(setup.value->id);
}

void TTestLogForm::deleteSetup()
{
    if (!m_log || !chosenSetup())
        return;
    // Kept before the questions, so the setup deleted is the one the user was asked about. The
    // count goes into the question because the runs are deleted with the setup.
    const std::int64_t id = chosenSetup();
    // Without the count the question would promise less than is deleted.
    const auto runs = m_log->runCount(id);
    if (failed(runs.failure))
        return;
    const std::int64_t count = *runs.value;
    const QString question =
        count > 0 ? QStringLiteral("Delete the setup \"%1\" and its %2 runs?").arg(SetupBox->currentText()).arg(count)
                  : QStringLiteral("Delete the setup \"%1\"?").arg(SetupBox->currentText());
    if (!AskToConfirm(windowTitle(), question))
        return;
    // The setup is gone, so no id is asked for and the first of the remaining ones is shown. After
    // a failure the lists stay as they are.
    if (!failed(m_log->deleteSetupWithRuns(id)))
        refreshSetups(0);
}

// Propellers.

std::optional<Propeller> TTestLogForm::editPropellerDialog(const QString& title, const Propeller& start)
{
    // The values come back in this order: v[3] is the diameter, v[4] the pitch, v[5] the blades,
    // v[6] the tick for cupped. A new propeller shows empty fields instead of zeros.
    RecordDialog dialog(
        title,
        {{"PropellerLabel", "&Label", RecordDialog::Kind::Text, {}, LogText(start.label)},
         {"Maker", "&Maker", RecordDialog::Kind::Text, {}, LogText(start.maker)},
         {"Model", "M&odel", RecordDialog::Kind::Text, {}, LogText(start.model)},
         {"Diameter",
          "&Diameter (inches)",
          RecordDialog::Kind::Text,
          {},
          start.diameter > 0 ? number(start.diameter) : QString()},
         {"Pitch", "&Pitch (inches)", RecordDialog::Kind::Text, {}, start.pitch > 0 ? number(start.pitch) : QString()},
         {"Blades",
          "&Blades",
          RecordDialog::Kind::Text,
          {},
          start.blades > 0 ? QString::number(start.blades) : QString()},
         {"Cupped", "&Cupped", RecordDialog::Kind::Check, {}, start.cupped ? QStringLiteral("1") : QString()},
         {"PropellerNotes", "No&tes", RecordDialog::Kind::Notes, {}, LogText(start.notes)}},
        this);
    Propeller result = start;
    dialog.setCheck([this, &start, &result](const QStringList& v) -> std::optional<QString> {
        // An empty diameter is allowed and stored as 0, the mark for "not given" that the table
        // shows as blank. The pitch below has no such way out, as an empty text is not a number.
        std::optional<double> diameter = 0.0;
        if (!v[3].trimmed().isEmpty() && !(diameter = readNumber(v[3])))
            return QStringLiteral("The diameter \"%1\" is not a number.").arg(v[3]);
        const std::optional<double> pitch = readNumber(v[4]);
        if (!pitch)
            return QStringLiteral("The pitch \"%1\" is not a number.").arg(v[4]);
        bool whole = true;
        // Empty again means 0. Otherwise toInt() clears `whole` for text such as "3.5" or "three",
        // and the form refuses it.
        const int blades = v[5].trimmed().isEmpty() ? 0 : v[5].trimmed().toInt(&whole);
        if (!whole)
            return QStringLiteral("The number of blades \"%1\" is not a whole number.").arg(v[5]);
        result.label = LogStd(v[0]);
        result.maker = LogStd(v[1]);
        result.model = LogStd(v[2]);
        result.diameter = *diameter;
        result.pitch = *pitch;
        result.blades = blades;
        // The tick box gives its value as text, where anything but an empty text means ticked; the
        // starting value above follows the same rule.
        result.cupped = !v[6].isEmpty();
        result.notes = v[7].toStdString();
        return savePropeller(start, result);
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return result;
}

std::optional<QString> TTestLogForm::savePropeller(const Propeller& start, const Propeller& result)
{
    // Only the pitch and the cup enter into the derived speeds and slip; a new label, maker or
    // note is saved without a question. The runs are counted over all setups, as a propeller does
    // not belong to one.
    if (result.id && (result.pitch != start.pitch || result.cupped != start.cupped))
        if (auto stop = AskBeforeRework(
                RunsWithPropeller(*m_log, result.id),
                windowTitle(),
                QStringLiteral("The theoretical speed and the slip of %1 made with this propeller will be worked out "
                               "again with the new pitch and cup; their readings stay as they are. Change it?")))
            return stop;
    const testlog::Status status = result.id ? m_log->updatePropeller(result) : m_log->addPropeller(result).failure;
    if (status)
        return LogText(status->message) + QLatin1Char('.');
    return std::nullopt;
}

void TTestLogForm::addPropeller()
{
    // Everything is refreshed, not just the propellers: their labels also appear among the runs,
    // in the comparison and in the chart.
    if (m_log && editPropellerDialog(QStringLiteral("Add propeller"), {}))
        refreshAll();
}

void TTestLogForm::editPropeller()
{
    const std::int64_t id = selectedId(PropellersTable, m_propellers);
    // Return or a double click in the table arrives here without asking the button, so a read-only
    // log is turned away at this point.
    if (!m_log || !id || m_log->readOnly())
        return;
    auto propeller = m_log->propeller(id);
    if (failed(propeller.failure))
        return;
    if (editPropellerDialog(QStringLiteral("Edit propeller"), *propeller.value))
        refreshAll();
}

void TTestLogForm::deletePropeller()
{
    const std::int64_t id = selectedId(PropellersTable, m_propellers);
    if (!m_log || !id)
        return;
    // The row is there, since selectedId() has just read its id. The label is taken before the
    // deletion, after which the table is filled anew.
    const QString label = m_propellers->row(PropellersTable->currentIndex().row())->cells[0];
    if (!AskToConfirm(windowTitle(),
                      QStringLiteral("Delete the propeller \"%1\" and every run made with it?").arg(label)))
        return;
    if (!failed(m_log->deletePropellerWithRuns(id)))
        refreshAll();
}

// Runs.

std::optional<RunInput> TTestLogForm::editRunDialog(const QString& title, const RunInput& start,
                                                    const std::function<testlog::Status(const RunInput&)>& commit)
{
    std::vector<BoatSetup> setups;
    std::vector<Propeller> propellers;
    if (auto listed = m_log->setups(); !failed(listed.failure))
        setups = std::move(*listed.value);
    if (auto listed = m_log->propellers(); !failed(listed.failure))
        propellers = std::move(*listed.value);
    // Without a propeller the form would have an empty choice, and the check below could not pick
    // one by position. An empty list of setups is let through; the run then gets setup id 0.
    if (propellers.empty()) {
        ShowErrorBox(windowTitle(), QStringLiteral("Add a propeller first: every run is made with one."));
        return std::nullopt;
    }
    QStringList setupNames;
    for (const BoatSetup& setup : setups)
        setupNames << LogText(setup.name);
    // The two choices work with positions in these lists, not with ids. The lists therefore must
    // not change until the check has turned the positions back into ids.
    const int setupIndex = IndexOfId(setups, start.setupId);
    QStringList propellerLabels;
    for (const Propeller& p : propellers)
        propellerLabels << QStringLiteral("%1 (%2 in pitch%3)")
                               .arg(LogText(p.label),
                                    number(p.pitch),
                                    p.cupped ? QStringLiteral(", cupped") : QString());
    const int propellerIndex = IndexOfId(propellers, start.propellerId);
    QStringList units;
    for (const char* unit : kLogUnitNames)
        units << QString::fromLatin1(unit);
    RecordDialog dialog(
        title,
        {{"RunDateTime",
          "&Date and time",
          RecordDialog::Kind::Text,
          {},
          LogText(start.dateTime).replace(QLatin1Char('T'), QLatin1Char(' '))},
         {"RunSetup", "S&etup", RecordDialog::Kind::Choice, setupNames, QString::number(setupIndex)},
         {"RunPropeller", "&Propeller", RecordDialog::Kind::Choice, propellerLabels, QString::number(propellerIndex)},
         {"Rpm", "&RPM", RecordDialog::Kind::Text, {}, start.engineRpm > 0 ? number(start.engineRpm) : QString()},
         {"SpeedOneWay",
          "GPS speed &one way",
          RecordDialog::Kind::Text,
          {},
          start.speedOneWay > 0 ? number(start.speedOneWay) : QString()},
         {"SpeedOtherWay",
          "GPS speed other &way (optional)",
          RecordDialog::Kind::Text,
          {},
          start.speedOtherWay ? number(*start.speedOtherWay) : QString()},
         {"RunUnit", "&Unit", RecordDialog::Kind::Choice, units, QString::number(static_cast<int>(start.unit))},
         {"RunNote", "&Note (load, trim, conditions)", RecordDialog::Kind::Notes, {}, LogText(start.note)}},
        this);
    RunInput result = start;
    // Captures the local lists and `result` by reference, which works because the dialog runs and
    // ends within this function.
    dialog.setCheck([&](const QStringList& v) -> std::optional<QString> {
        const std::optional<double> rpm = readNumber(v[3]);
        if (!rpm)
            return QStringLiteral("The RPM \"%1\" is not a number.").arg(v[3]);
        const std::optional<double> oneWay = readNumber(v[4]);
        if (!oneWay)
            return QStringLiteral("The speed one way \"%1\" is not a number.").arg(v[4]);
        std::optional<double> otherWay;
        if (!v[5].trimmed().isEmpty() && !(otherWay = readNumber(v[5])))
            return QStringLiteral("The speed the other way \"%1\" is not a number.").arg(v[5]);
        // The text goes on as typed, with the space shown in place of the "T"; whether it is a
        // valid date and time is for `commit` to say.
        result.dateTime = LogStd(v[0]);
        // The choice comes back as its position in text form. max() turns -1, nothing chosen, into
        // the first entry, so the index is never negative.
        result.setupId = setups.empty() ? 0 : setups[static_cast<std::size_t>(std::max(0, v[1].toInt()))].id;
        result.propellerId = propellers[static_cast<std::size_t>(std::max(0, v[2].toInt()))].id;
        result.engineRpm = *rpm;
        result.speedOneWay = *oneWay;
        result.speedOtherWay = otherWay;
        result.unit = static_cast<SpeedUnit>(std::clamp(v[6].toInt(), 0, 2));
        result.note = v[7].toStdString();
        // `commit` adds a new run or updates an existing one, whichever the caller passed in. Its
        // refusal is shown in the form, which stays open with what the user has typed.
        if (const testlog::Status status = commit(result))
            return LogText(status->message) + QLatin1Char('.');
        return std::nullopt;
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return result;
}

void TTestLogForm::addRun()
{
    if (!m_log || !chosenSetup())
        return;
    RunInput start;
    start.setupId = chosenSetup();
    // The time is cut to the minute and written with the "T" the log uses; the form shows it with
    // a space.
    start.dateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm")).toStdString();
    // The propeller of the run chosen, as the next run is mostly with it.
    if (const std::int64_t id = selectedId(RunsTable, m_runs))
        if (auto run = m_log->run(id); run.value)
            start.propellerId = run.value->input.propellerId;
    // The form has its own setup field, so the run may have gone to another setup than the one
    // shown. The window moves to that setup, where the user can see the new run.
    if (const auto run = editRunDialog(
            QStringLiteral("Add run"), start, [this](const RunInput& r) { return m_log->addRun(r).failure; }))
        refreshSetups(run->setupId);
}

void TTestLogForm::editRun()
{
    const std::int64_t id = selectedId(RunsTable, m_runs);
    if (!m_log || !id || m_log->readOnly())
        return;
    auto run = m_log->run(id);
    if (failed(run.failure))
        return;
    // The id travels in the function, as a RunInput holds just the readings and the choices.
    if (const auto changed = editRunDialog(QStringLiteral("Edit run"), run.value->input, [this, id](const RunInput& r) {
            return m_log->updateRun(id, r);
        }))
        refreshSetups(changed->setupId);
}

void TTestLogForm::deleteRun()
{
    const std::int64_t id = selectedId(RunsTable, m_runs);
    if (!m_log || !id)
        return;
    // Not null, as selectedId() returned the id of this very row. The question names the run by
    // its first two cells, the date and the propeller.
    const ShownRow* row = m_runs->row(RunsTable->currentIndex().row());
    if (!AskToConfirm(windowTitle(),
                      QStringLiteral("Delete the run of %1 with propeller %2?").arg(row->cells[0], row->cells[1])))
        return;
    if (!failed(m_log->deleteRun(id)))
        refreshSetups(chosenSetup());
}

void TTestLogForm::useInCalculator()
{
    const std::int64_t id = selectedId(RunsTable, m_runs);
    // Changes nothing in the log, so it works in a read-only one as well.
    if (!m_log || !id || !m_writeCalculator)
        return;
    auto run = m_log->run(id);
    if (failed(run.failure))
        return;
    // The run's own setup and propeller are looked up in the log, because the calculator needs the
    // full values of ratio, pitch and cup, which the runs table does not show. If either cannot be
    // read, nothing is written, so the calculator is not left with a mixture.
    auto setup = m_log->setup(run.value->input.setupId);
    auto propeller = m_log->propeller(run.value->input.propellerId);
    if (failed(setup.failure) || failed(propeller.failure))
        return;
    // The calculator's GPS field is in km/h.
    m_writeCalculator({WriteNumber(propeller.value->pitch, m_separator),
                       WriteNumber(setup.value->gearRatio, m_separator),
                       WriteNumber(run.value->input.engineRpm, m_separator),
                       WriteNumber(run.value->derived.twoWayKmh, m_separator),
                       propeller.value->cupped});
}

void TTestLogForm::runFromCalculator()
{
    if (!m_log || !chosenSetup() || !m_readCalculator)
        return;
    const RunForCalculator fields = m_readCalculator();
    RunInput start;
    start.setupId = chosenSetup();
    start.dateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm")).toStdString();
    // A field that is empty or not a number becomes 0, and the form shows a speed or RPM of 0 as
    // an empty field for the user to fill in.
    start.engineRpm = ReadNumber(fields.engineRpm, m_separator).value_or(0);
    start.speedOneWay = ReadNumber(fields.gpsSpeedKmh, m_separator).value_or(0);
    start.unit = SpeedUnit::Kmh;
    // The propeller of the calculator's pitch and cup, if the log has one.
    if (const auto pitch = ReadNumber(fields.pitch, m_separator))
        if (auto propellers = m_log->propellers(); propellers.value)
            for (const Propeller& p : *propellers.value)
                if (p.pitch == *pitch && p.cupped == fields.cupped) {
                    // The first propeller with the same pitch and the same cup wins; others like
                    // it are not looked at. With no match, or an unreadable pitch, the form opens
                    // on the first propeller in the list.
                    start.propellerId = p.id;
                    break;
                }
    // The calculator's values only fill in the form. The run is added when the user accepts it,
    // after the same checks as any other run.
    if (const auto run = editRunDialog(
            QStringLiteral("Add run"), start, [this](const RunInput& r) { return m_log->addRun(r).failure; }))
        refreshSetups(run->setupId);
}

// Files.

void TTestLogForm::newLog()
{
    // The file dialog is told not to ask about overwriting, since what happens to a file that is
    // already there is up to the CreateNew mode in openLog().
    const QString path = QFileDialog::getSaveFileName(this,
                                                      QStringLiteral("New log"),
                                                      QFileInfo(DefaultLogPath()).absolutePath(),
                                                      QString::fromLatin1(kLogFilter),
                                                      nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    // The ending is added only where there is none: "lake" becomes "lake.velkarolog", while
    // "lake.db" is left as typed.
    openLog(QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".velkarolog") : path, true);
}

void TTestLogForm::openLogFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open log"), QFileInfo(logPath()).absolutePath(), QString::fromLatin1(kLogFilter));
    if (!path.isEmpty())
        openLog(path, false);
}

void TTestLogForm::exportCsv()
{
    if (!m_log || !chosenSetup())
        return;
    const QString path = QFileDialog::getSaveFileName(
        this,
        QStringLiteral("Export CSV"),
        QDir(QFileInfo(logPath()).absolutePath()).filePath(SetupBox->currentText() + QStringLiteral(".csv")),
        QString::fromLatin1(kCsvFilter));
    if (path.isEmpty())
        return;
    // The whole text is made before the file is opened, so a log that cannot be read leaves the
    // chosen file untouched.
    const auto csv = m_log->exportCsv(chosenSetup(), m_separator);
    if (failed(csv.failure))
        return;
    // Written beside the file and renamed over it: never half a file.
    QSaveFile file(path);
    // The steps run in this order and stop at the first that fails. Writing fewer bytes than given
    // counts as a failure too, and without commit() the QSaveFile drops what it has written and
    // the old file stays.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.value->data(), static_cast<qint64>(csv.value->size())) !=
            static_cast<qint64>(csv.value->size()) ||
        !file.commit())
        ShowErrorBox(windowTitle(),
                     QStringLiteral("Cannot write %1: %2.").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void TTestLogForm::importCsv()
{
    if (!m_log)
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Import CSV"), QFileInfo(logPath()).absolutePath(), QString::fromLatin1(kCsvFilter));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowErrorBox(windowTitle(),
                     QStringLiteral("Cannot read %1: %2.").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    // Turned away before reading, so a huge file picked by mistake does not fill the memory. The
    // read below has its own limit, which holds even if the file has grown since.
    if (file.size() > kLargestCsv) {
        ShowErrorBox(windowTitle(),
                     QStringLiteral("%1 is too large to be a CSV file of runs.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    const QByteArray text = file.read(kLargestCsv + 1);
    // The import works on a view into `text`, not a copy, so `text` must live until
    // ImportWithProgress() has returned.
    const testlog::ImportOutcome outcome =
        ImportWithProgress(this,
                           QStringLiteral("Importing %1…").arg(QDir::toNativeSeparators(path)),
                           *m_log,
                           std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                           m_separator);
    // The outcomes are taken in this order: the log failed, the user cancelled, lines were
    // rejected, runs were added. Each of the first three returns early, and only the last one
    // refreshes the window.
    if (failed(outcome.failure))
        return;
    if (outcome.cancelled) {
        ShowInformationBox(windowTitle(), QStringLiteral("The import was cancelled. Nothing was added."));
        return;
    }
    // One rejected line means that nothing was imported, as the message says, so the tables are
    // still right and need no refresh.
    if (!outcome.rejected.empty()) {
        QStringList lines;
        for (const testlog::RejectedLine& line : outcome.rejected)
            lines << QStringLiteral("Line %1: %2").arg(line.line).arg(LogText(line.reason));
        QString shown = QStringLiteral("Nothing was imported: %1 line(s) of %2 cannot be taken.\n\n")
                            .arg(outcome.rejected.size())
                            .arg(QDir::toNativeSeparators(path));
        // With 40 rejected lines the box lists the first 15 and adds "… and 25 more"; the details
        // hold all 40.
        shown += lines.mid(0, kRejectedShown).join(QLatin1Char('\n'));
        if (lines.size() > kRejectedShown)
            shown += QStringLiteral("\n… and %1 more (see the details).").arg(lines.size() - kRejectedShown);
        ShowErrorWithDetails(windowTitle(), shown, lines.join(QLatin1Char('\n')));
        return;
    }
    refreshSetups(chosenSetup());
    // The runs may belong to another setup than the one shown: say what
    // was done.
    ShowInformationBox(windowTitle(),
                       outcome.added == 0
                           ? QStringLiteral("%1 holds no runs; nothing was added.").arg(QDir::toNativeSeparators(path))
                       : outcome.added == 1 ? QStringLiteral("1 run was added to the log.")
                                            : QStringLiteral("%1 runs were added to the log.").arg(outcome.added));
}

void TTestLogForm::pdfReport()
{
    if (!m_log || !chosenSetup())
        return;
    const QString path = QFileDialog::getSaveFileName(
        this,
        QStringLiteral("PDF report"),
        QDir(QFileInfo(logPath()).absolutePath()).filePath(SetupBox->currentText() + QStringLiteral(".pdf")),
        QStringLiteral("PDF files (*.pdf);;All files (*)"));
    if (path.isEmpty())
        return;
    // writeReport() returns the message instead of showing it, so it can also be used without a
    // box appearing.
    if (const auto problem = writeReport(path))
        ShowErrorBox(windowTitle(), *problem);
}

std::optional<QString> TTestLogForm::writeReport(const QString& path)
{
    // Allows a report before the window has ever been shown; the tables and the chart it prints
    // from are controls of this window.
    ensureBuilt();
    if (!m_log || !chosenSetup())
        return QStringLiteral("There is no setup to report on.");
    // The report is always drawn as on paper: dark on white.
    const int page = Pages->currentIndex();
    {
        const QSignalBlocker quiet(Pages);
        // refreshComparison() and refreshChart() do nothing unless their page is in front, so each
        // page is brought forward in turn and marked stale to make sure the report has the current
        // figures. Signals are held back because the handler for a page change would refresh as
        // well. Afterwards the user's page is restored.
        Pages->setCurrentIndex(2);
        m_comparisonStale = true;
        refreshComparison();
        Pages->setCurrentIndex(3);
        m_chartStale = true;
        refreshChart();
        Pages->setCurrentIndex(page);
    }

    // Written beside the target until commit(). If a step before that fails, the earlier report at
    // this path remains.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write %1: %2.").arg(QDir::toNativeSeparators(path), file.errorString());
    {
        // The inner block ends the writer's life before the file is committed, so nothing is still
        // to be written by then.
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(150);
        pdf.setTitle(QStringLiteral("Propeller test report: ") + SetupBox->currentText());
        pdf.setCreator(QStringLiteral("Velkaro"));
        QPainter painter(&pdf);
        const QRect pageRect(QPoint(0, 0), QSize(pdf.width(), pdf.height()));
        // At 150 dots per inch, 90 units are 0.6 inch.
        const int margin = 90;
        QRect area = pageRect.adjusted(margin, margin, -margin, -margin);
        QPalette paper;
        paper.setColor(QPalette::Base, Qt::white);
        paper.setColor(QPalette::Text, Qt::black);
        paper.setColor(QPalette::Mid, QColor(0x90, 0x90, 0x90));
        paper.setColor(QPalette::Highlight, QColor(0x30, 0x70, 0xC0));

        QFont title = MsSansSerif(36, true);
        QFont body = MsSansSerif(22);
        QFont bold = MsSansSerif(22, true);
        painter.setPen(Qt::black);
        painter.setFont(title);
        int y = area.top();
        // Measured for the PDF and not for the screen, whose resolution differs; otherwise the
        // lines would overlap or drift apart. The body text below is measured the same way.
        const int titleHeight = QFontMetrics(title, &pdf).height();
        painter.drawText(QRect(area.left(), y, area.width(), titleHeight),
                         Qt::AlignLeft,
                         QStringLiteral("Propeller test report: ") + SetupBox->currentText());
        y += titleHeight + 10;
        painter.setFont(body);
        const QFontMetrics bodyMetrics(body, &pdf);
        // Works out how tall the wrapped summary becomes, since notes can take several lines, and
        // continues below its last line.
        const QRect summaryRect = bodyMetrics.boundingRect(
            QRect(area.left(), y, area.width(), area.height()), Qt::TextWordWrap, SetupSummary->text());
        painter.drawText(summaryRect, Qt::TextWordWrap, SetupSummary->text());
        y = summaryRect.bottom() + 10;
        painter.drawText(QRect(area.left(), y, area.width(), bodyMetrics.height()),
                         Qt::AlignLeft,
                         QStringLiteral("Speeds in %1. Printed %2.")
                             .arg(UnitBox->currentText(),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        y += bodyMetrics.height() + 20;

        // The comparison table.
        const int columns = 7;
        // Shares of the page width, which add up to 1. The last and widest is for the words on the
        // WOT range. The marker column is left out, as the chart below has a legend.
        const double widths[columns] = {0.12, 0.07, 0.11, 0.12, 0.11, 0.11, 0.36};
        const int rowHeight = bodyMetrics.height() + 8;
        // The words after the last column of figures keep clear of it.
        const int wordsGap = 2 * bodyMetrics.averageCharWidth();
        // At most 20 propellers are printed, which leaves room for the chart; a line below the
        // table says how many are missing.
        const int maxRows = std::min(m_comparison->rowCount(), 20);
        // Row -1 is the heading: bold, twice as high, wrapped and set at the bottom of its space.
        // The other rows are one line each and shortened with an ellipsis where a text is too
        // wide.
        for (int r = -1; r < maxRows; ++r) {
            int x = area.left();
            painter.setFont(r < 0 ? bold : body);
            // The headings in two lines where they need them.
            const int height = r < 0 ? 2 * rowHeight : rowHeight;
            for (int c = 0; c < columns; ++c) {
                const int w = static_cast<int>(widths[c] * area.width());
                // Words to the left in the first and last column, figures to the right in between,
                // so their digits line up.
                const Qt::Alignment side = c == 0 || c == 6 ? Qt::AlignLeft : Qt::AlignRight;
                const int gap = c == 6 ? wordsGap : 0;
                const QRect cellRect(x + 4 + gap, y, w - 8 - gap, height);
                if (r < 0)
                    painter.drawText(cellRect,
                                     static_cast<int>((Qt::AlignBottom | side).toInt()) | Qt::TextWordWrap,
                                     m_comparison->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
                else
                    painter.drawText(cellRect,
                                     static_cast<int>((Qt::AlignVCenter | side).toInt()),
                                     painter.fontMetrics().elidedText(
                                         m_comparison->row(r)->cells[c], Qt::ElideRight, cellRect.width()));
                x += w;
            }
            y += height - rowHeight;
            y += rowHeight;
            painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
            painter.drawLine(area.left(), y, area.right(), y);
            painter.setPen(Qt::black);
        }
        // For 27 propellers this reads "… and 7 more propellers."
        if (m_comparison->rowCount() > maxRows)
            painter.drawText(QRect(area.left(), y, area.width(), rowHeight),
                             Qt::AlignLeft,
                             QStringLiteral("… and %1 more propellers.").arg(m_comparison->rowCount() - maxRows));
        y += rowHeight;

        // The chart, in the rest of the page, drawn at screen size and
        // scaled up so its texts are readable on paper.
        const QRect chartArea(area.left(), y, area.width(), area.bottom() - y);
        // With 100 units or less left on the page, the chart is omitted rather than squeezed in.
        if (chartArea.height() > 100) {
            const double scale = 2.0;
            painter.save();
            painter.translate(chartArea.topLeft());
            painter.scale(scale, scale);
            // The painter is scaled by 2 and the chart is given half the size, so an area of 1000
            // by 800 is drawn as 500 by 400 and fills it exactly. The palette passed in replaces
            // the window's, so a dark theme does not reach the paper. As the target is not a
            // raster, the markers are drawn as paths and stay sharp.
            Chart->render(
                painter,
                QRect(0, 0, static_cast<int>(chartArea.width() / scale), static_cast<int>(chartArea.height() / scale)),
                paper);
            painter.restore();
        }
        // Ends the drawing while the writer still exists; the PDF is completed here.
        painter.end();
    }
    // Only now does the report take its final name. A disk that filled up during the drawing also
    // shows itself here.
    if (!file.commit())
        return QStringLiteral("Cannot write %1: %2.").arg(QDir::toNativeSeparators(path), file.errorString());
    return std::nullopt;
}

}  // namespace velkaro::ui
