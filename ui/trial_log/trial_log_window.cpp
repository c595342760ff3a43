/*
 * Runs the window in which test runs are kept: it opens a log, lets the user choose a setup and a
 * unit, and moves data through CSV files, GPS tracks and PDF reports. The pages share one
 * m_context, which carries the log, setup, unit, separator and like-for-like filter. A change runs
 * from refreshAll through refreshSetups to setupChanged, which marks the worked-out pages stale
 * and refreshes what is shown. The widgets exist only after build, so openLog and writeReport call
 * ensureBuilt first, and the setters test for a page before they use it.
 */
#include "trial_log/trial_log_window.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "form.h"
#include "look.h"
#include "platform/message_box.h"
#include "trial_log/chart_page.h"
#include "trial_log/comparison_page.h"
#include "trial_log/cruise_page.h"
#include "trial_log/csv_import_texts.h"
#include "trial_log/hole_shots_page.h"
#include "trial_log/import_progress.h"
#include "trial_log/like_for_like.h"
#include "trial_log/propellers_page.h"
#include "trial_log/shown_rows.h"
#include "trial_log/track_import_dialog.h"
#include "trial_log/track_reading.h"
#include "trial_log/trial_log_controls.h"
#include "trial_log/trial_log_report.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

// The designed size is only a start: fitToScreen may make the window smaller, and the user can
// resize or maximise it.
const SecondaryWindow::Frame kTrialLogFrame = {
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

// The file's name inside the application's data folder; DefaultLogPath joins the two.
constexpr const char* kLogFileName = "test-log.velkarolog";
constexpr const char* kLogFilter = "Velkaro test logs (*.velkarolog);;All files (*)";
constexpr const char* kCsvFilter = "CSV files (*.csv);;All files (*)";
// CSV files are offered here as well as for the import of runs. The command chosen decides how
// such a file is read, not its ending.
constexpr const char* kTrackFilter = "GPS tracks (*.gpx *.nmea *.nma *.txt *.log *.csv);;All files (*)";
// A CSV larger than this is not a log's worth of runs.
constexpr qint64 kLargestCsv = qint64{64} * 1024 * 1024;
// Rejected lines listed in the box itself; all of them are in its details.
constexpr int kRejectedShown = 15;

}  // namespace

TTrialLogForm::TTrialLogForm(QWidget* parent) : SecondaryWindow(kTrialLogFrame, parent) { setSizeGripEnabled(true); }

TTrialLogForm::~TTrialLogForm() = default;

// The one path at which openLog makes a missing log without being asked for a new one. openLog
// compares its argument with this text.
QString TTrialLogForm::DefaultLogPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QString::fromLatin1(kLogFileName));
}

void TTrialLogForm::setDecimalSeparator(char separator)
{
    // The same separator again costs nothing: without this test each change of the system's locale
    // would read the log anew.
    if (separator == m_context.separator())
        return;
    m_context.setSeparator(separator);
    // Before build there are no pages to tell. The context already holds the separator, and the
    // pages are made from that context.
    if (m_chartPage) {
        m_chartPage->setDecimalSeparator(separator);
        m_cruisePage->setDecimalSeparator(separator);
        showLikeForLike();
        // The figures in the setup's summary and on the pages are text with the old separator in
        // it, so they are written again. Handing over the chosen setup keeps it chosen.
        refreshAll(chosenSetup());
    }
}

// Works before and after build: buildPages hands on what is kept here, and a page that already
// exists gets it at once.
void TTrialLogForm::setCalculatorWriter(std::function<void(const RunForCalculator&)> writer)
{
    m_writeCalculator = std::move(writer);
    if (m_runsPage)
        m_runsPage->setCalculatorWriter(closingWriter());
}

// The calculator is under this modal window: it closes first, so what the
// calculator works out and says is seen.
std::function<void(const RunForCalculator&)> TTrialLogForm::closingWriter()
{
    // An empty function tells the page that there is no calculator. A wrapper around nothing would
    // close the window and then throw when it called the empty writer.
    if (!m_writeCalculator)
        return {};
    // Looks m_writeCalculator up when it is called, so it uses the writer set last. The window
    // object has to survive close(), as its member is used right after.
    return [this](const RunForCalculator& run) {
        close();
        m_writeCalculator(run);
    };
}

// Kept for buildPages in the same way as the writer, but handed on unwrapped: reading the
// calculator does not need this window closed.
void TTrialLogForm::setCalculatorReader(std::function<RunForCalculator()> reader)
{
    m_readCalculator = std::move(reader);
    if (m_runsPage)
        m_runsPage->setCalculatorReader(m_readCalculator);
}

// Paths cross to the log as UTF-16: a narrow string means the ANSI code page
// on Windows, where a user folder such as "C:\\Users\\Jörg" would become
// another folder.
QString TTrialLogForm::logPath() const
{
    // Empty when no log is open. Callers use its folder as the starting place of their file
    // dialogs.
    return log() ? QString::fromStdU16String(log()->path().u16string()) : QString();
}

// Makes the widgets once, from top to bottom: file and setup rows, the pages, the bottom row. The
// pages need m_context and the like-for-like label that buildSetupRows makes, so the order of
// these calls matters.
void TTrialLogForm::build()
{
    // Read once and handed to each setup form opened later.
    m_engines = ReadEngineChoices();
    QWidget* client = clientArea();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(client);
    // With both limits lifted, the layout can make the client area follow the window as it is
    // resized.
    client->setMinimumSize(0, 0);
    client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(640, 480);

    auto* column = new QVBoxLayout(client);
    buildSetupRows(client, column);
    buildPages(client, column);
    buildBottomRow(client, column);

    setTabOrder(NewLogButton, OpenLogButton);
    setTabOrder(OpenLogButton, SetupBox);

    // The family's page keys from any control of the window: the tab
    // widget itself takes them only from the controls on its pages.
    const auto turnPages = [this](int step) {
        // Adding the count before taking the remainder keeps the number from going negative. With
        // six pages, a step back from page 0 gives (0 - 1 + 6) % 6 = 5, and a step on from page 5
        // gives 12 % 6 = 0.
        Pages->setCurrentIndex((Pages->currentIndex() + step + Pages->count()) % Pages->count());
        // Turning the page can hide the control that had the focus. The tab widget takes it then,
        // so the keyboard still has a place to go on from.
        if (QWidget* focused = focusWidget(); !focused || !focused->isVisible())
            Pages->setFocus(Qt::TabFocusReason);
    };
    // Shift with Tab may arrive as Backtab or as Tab, so the way back is listed under both.
    const std::pair<QKeyCombination, int> pageKeys[] = {{Qt::CTRL | Qt::Key_Tab, 1},
                                                        {Qt::CTRL | Qt::Key_PageDown, 1},
                                                        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
                                                        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
                                                        {Qt::CTRL | Qt::Key_PageUp, -1}};
    for (const auto& [keys, step] : pageKeys) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        // Both are captured by value, as the table of keys and turnPages itself are gone by the
        // time a shortcut is pressed.
        connect(shortcut, &QShortcut::activated, this, [turnPages, step = step] { turnPages(step); });
    }
}

// The log file; the setup and the unit the comparison and the chart speak
// in; the setup in words.
void TTrialLogForm::buildSetupRows(QWidget* client, QVBoxLayout* column)
{
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(MakeLogLabel(client, "Log file:", nullptr));
    LogPathLabel = new QLabel(client);
    LogPathLabel->setObjectName(QStringLiteral("LogPathLabel"));
    LogPathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label's own width is ignored, so a long path takes the room left in the row and does not
    // push the window wider.
    LogPathLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileRow->addWidget(LogPathLabel, 1);
    NewLogButton = MakeLogButton(client, "NewLogButton", "Ne&w log…");
    OpenLogButton = MakeLogButton(client, "OpenLogButton", "&Open log…");
    fileRow->addWidget(NewLogButton);
    fileRow->addWidget(OpenLogButton);
    column->addLayout(fileRow);

    auto* setupRow = new QHBoxLayout;
    SetupBox = new QComboBox(client);
    SetupBox->setObjectName(QStringLiteral("SetupBox"));
    SetupBox->setAccessibleName(QStringLiteral("Setup"));
    SetupBox->setMinimumContentsLength(18);
    setupRow->addWidget(MakeLogLabel(client, "&Setup", SetupBox));
    setupRow->addWidget(SetupBox, 1);
    AddSetupButton = MakeLogButton(client, "AddSetupButton", "&Add setup…");
    EditSetupButton = MakeLogButton(client, "EditSetupButton", "&Edit setup…");
    DeleteSetupButton = MakeLogButton(client, "DeleteSetupButton", "&Delete setup…");
    setupRow->addWidget(AddSetupButton);
    setupRow->addWidget(EditSetupButton);
    setupRow->addWidget(DeleteSetupButton);
    UnitBox = new QComboBox(client);
    UnitBox->setObjectName(QStringLiteral("UnitBox"));
    UnitBox->setAccessibleName(QStringLiteral("Speeds in"));
    // The entries must come in the order of SpeedUnit, as unitChanged turns the index into the
    // unit.
    UnitBox->addItems(UnitNames());
    setupRow->addSpacing(12);
    setupRow->addWidget(MakeLogLabel(client, "Speeds &in", UnitBox));
    setupRow->addWidget(UnitBox);
    column->addLayout(setupRow);
    SetupSummary = new QLabel(client);
    SetupSummary->setObjectName(QStringLiteral("SetupSummary"));
    SetupSummary->setWordWrap(true);
    // The text contains what the user typed. As plain text, a name with < or & in it is shown as
    // written and not taken for markup.
    SetupSummary->setTextFormat(Qt::PlainText);
    column->addWidget(SetupSummary);

    // Shown with the pages it narrows: the runs and the chart show every run.
    auto* likeRow = new QHBoxLayout;
    LikeForLikeButton = MakeLogButton(client, "LikeForLikeButton", "Like fo&r like…");
    LikeForLikeLabel = new QLabel(LikeForLikeInWords(m_context.filter(), m_context.separator()), client);
    LikeForLikeLabel->setObjectName(QStringLiteral("LikeForLikeLabel"));
    LikeForLikeLabel->setWordWrap(true);
    LikeForLikeLabel->setTextFormat(Qt::PlainText);
    LikeForLikeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    likeRow->addWidget(LikeForLikeButton);
    likeRow->addWidget(LikeForLikeLabel, 1);
    column->addLayout(likeRow);
    // Through ConnectCommand like the other buttons, so an exception in the handler meets the
    // command guard and not Qt's event loop.
    ConnectCommand(LikeForLikeButton, this, &TTrialLogForm::chooseLikeForLike);

    ConnectCommand(NewLogButton, this, &TTrialLogForm::newLog);
    ConnectCommand(OpenLogButton, this, &TTrialLogForm::openLogFile);
    ConnectCommand(AddSetupButton, this, &TTrialLogForm::addSetup);
    ConnectCommand(EditSetupButton, this, &TTrialLogForm::editSetup);
    ConnectCommand(DeleteSetupButton, this, &TTrialLogForm::deleteSetup);
    connect(SetupBox, &QComboBox::currentIndexChanged, this, [this] { setupChanged(); });
    // Connected after the box has been filled: adding the entries changes the index, and
    // unitChanged would then reach for pages that buildPages has not made yet.
    connect(UnitBox, &QComboBox::currentIndexChanged, this, [this] { unitChanged(); });
}

void TTrialLogForm::buildPages(QWidget* client, QVBoxLayout* column)
{
    Pages = new QTabWidget(client);
    Pages->setObjectName(QStringLiteral("Pages"));
    column->addWidget(Pages, 1);
    m_runsPage = new RunsPage(m_context, Pages);
    // The writer and the reader may still be empty at this point; their setters hand later ones to
    // the page.
    m_runsPage->setCalculatorWriter(closingWriter());
    m_runsPage->setCalculatorReader(m_readCalculator);
    Pages->addTab(m_runsPage, QStringLiteral("Ru&ns"));
    m_propellersPage = new PropellersPage(m_context, Pages);
    Pages->addTab(m_propellersPage, QStringLiteral("&Propellers"));
    m_comparisonPage = new ComparisonPage(m_context, Pages);
    Pages->addTab(m_comparisonPage, QStringLiteral("Co&mparison"));
    m_chartPage = new ChartPage(m_context, Pages);
    Pages->addTab(m_chartPage, QStringLiteral("C&hart"));
    m_cruisePage = new CruisePage(m_context, Pages);
    // Every letter of "Cruise" is taken by the window or the Runs page.
    Pages->addTab(m_cruisePage, QStringLiteral("Cruise econom&y"));
    // The hole shots page gets a function that asks for the selected run at the moment it is
    // needed, so it need not know the Runs page.
    m_holeShotsPage = new HoleShotsPage(m_context, Pages, [this] { return m_runsPage->selectedRun(); });
    Pages->addTab(m_holeShotsPage, QStringLiteral("Hole shots, &zero to plane"));

    // A run may have moved to another setup; a propeller's label and runs
    // show on every page.
    connect(m_runsPage, &RunsPage::runsChanged, this, [this](std::int64_t setup) { refreshSetups(setup); });
    connect(m_propellersPage, &PropellersPage::propellersChanged, this, [this] { refreshAll(); });
    // Connected after all pages are added. The first addTab already makes a page current, and the
    // refresh that follows uses pages which did not exist then.
    connect(Pages, &QTabWidget::currentChanged, this, [this] {
        showLikeForLike();
        refreshShownPage();
    });
    // Called by hand for the first page, as its becoming current was not heard.
    showLikeForLike();
}

// The whole log and the report.
void TTrialLogForm::buildBottomRow(QWidget* client, QVBoxLayout* column)
{
    auto* bottomRow = new QHBoxLayout;
    ExportCsvButton = MakeLogButton(client, "ExportCsvButton", "E&xport CSV…");
    ImportCsvButton = MakeLogButton(client, "ImportCsvButton", "Import CS&V…");
    ImportTrackButton = MakeLogButton(client, "ImportTrackButton", "Import GPS trac&k…");
    PdfReportButton = MakeLogButton(client, "PdfReportButton", "PD&F report…");
    for (QPushButton* b : {ExportCsvButton, ImportCsvButton, ImportTrackButton, PdfReportButton})
        bottomRow->addWidget(b);
    bottomRow->addStretch();
    QPushButton* closeButton = addCloseButton({}, "c&lose", MsSansSerif(kLogTextSize));
    bottomRow->addWidget(closeButton);
    column->addLayout(bottomRow);

    ConnectCommand(ExportCsvButton, this, &TTrialLogForm::exportCsv);
    ConnectCommand(ImportCsvButton, this, &TTrialLogForm::importCsv);
    ConnectCommand(ImportTrackButton, this, &TTrialLogForm::importTrack);
    ConnectCommand(PdfReportButton, this, &TTrialLogForm::pdfReport);
}

void TTrialLogForm::showEvent(QShowEvent* event)
{
    // The user's log is made the first time the window opens.
    if (!log())
        openLog(DefaultLogPath(), false);
    // Done at the first showing only, so a size the user has given the window since then is kept.
    if (!m_fitted) {
        m_fitted = true;
        fitToScreen();
    }
    SecondaryWindow::showEvent(event);
    // The setup box takes the focus when no control has it, so the keyboard works from the start.
    // It comes after the base class has handled the event, so a focus set there is respected.
    if (!focusWidget() || focusWidget() == this)
        SetupBox->setFocus(Qt::TabFocusReason);
}

// The designed size is larger than a small screen, or a large one at twice
// the scale (1600 by 1200 is 800 by 600): the window is made no larger than
// the screen's free area, less its title bar and borders, so its buttons
// are on the screen.
void TTrialLogForm::fitToScreen()
{
    // Without a screen there is nothing to measure against, and the designed size stays.
    const QScreen* shownOn = screen();
    if (!shownOn)
        return;
    constexpr QSize kTitleAndBorders(16, 48);
    // A free area of 800 by 600 leaves 784 by 552. A window of 900 by 640 is brought down to that,
    // while the minimum of 640 by 480 already fits and stays.
    const QSize room = shownOn->availableGeometry().size() - kTitleAndBorders;
    // The minimum goes first, because resize does not make a window smaller than its minimum.
    setMinimumSize(minimumSize().boundedTo(room));
    resize(size().boundedTo(room));
}

void TTrialLogForm::keyPressEvent(QKeyEvent* event)
{
    // A dialog of its own, as the planner: Escape closes it. A form open
    // over it takes Escape first and is cancelled by it.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    SecondaryWindow::keyPressEvent(event);
}

void TTrialLogForm::changeEvent(QEvent* event)
{
    // The regional settings can change while the window exists, and the separator follows them.
    if (event->type() == QEvent::LocaleChange)
        setDecimalSeparator(RegionalDecimalSeparator());
    SecondaryWindow::changeEvent(event);
}

// Opens a log in place of the present one and answers whether it did. After a failure the context
// still holds the log it had, so the user can go on with it.
bool TTrialLogForm::openLog(const QString& path, bool createNew)
{
    // A log can be opened before the window is first shown, and refreshAll writes to the widgets.
    ensureBuilt();
    // A new log asked for by the user is opened as CreateNew, even at the default path. Otherwise
    // only the default path may be created when missing; another path has to exist, so a wrong one
    // does not turn into an empty log.
    triallog::OpenOutcome opened = triallog::TrialLog::Open(
        std::filesystem::path(path.toStdU16String()),
        createNew ? triallog::OpenMode::CreateNew
                  : (path == DefaultLogPath() ? triallog::OpenMode::OpenOrCreate : triallog::OpenMode::OpenExisting));
    if (!opened.log) {
        // The refresh is needed only without an earlier log: it then shows "(no log open)" and
        // sets the buttons to match. With one, the window still shows the right thing.
        failed(opened.failure);
        if (!log())
            refreshAll();
        return false;
    }
    m_context.setLog(std::move(opened.log));
    // A notice comes with a log that did open, so it is shown and the opening goes on.
    if (opened.notice)
        ShowInputWarning(LogText(*opened.notice) + QLatin1Char('.'));
    refreshAll();
    return true;
}

// Shows the log from the top: its path, the propellers, then the setups and all that hangs on
// them. An id of 0 means that the setup chosen now stays chosen.
void TTrialLogForm::refreshAll(std::int64_t chooseSetup)
{
    LogPathLabel->setText(log() ? QDir::toNativeSeparators(logPath()) +
                                      (log()->readOnly() ? QStringLiteral(" (read-only)") : QString())
                                : QStringLiteral("(no log open)"));
    // Set again with each new text, as a screen reader says this name and would otherwise read out
    // the former path.
    LogPathLabel->setAccessibleName(QStringLiteral("Log file ") + LogPathLabel->text());
    m_propellersPage->refresh();
    refreshSetups(chooseSetup ? chooseSetup : chosenSetup());
}

// Fills the box from the log and chooses the setup with the given id. If none has it, the first
// one is chosen, so 0 is a way to ask for the first. No log and a failed read both leave the box
// empty.
void TTrialLogForm::refreshSetups(std::int64_t choose)
{
    std::vector<triallog::BoatSetup> setups;
    if (log()) {
        auto listed = log()->setups();
        if (!failed(listed.failure))
            setups = std::move(*listed.value);
    }
    {
        // Clearing and filling change the index and would run setupChanged on a half-filled box.
        // The signals are held back, and setupChanged is called once at the end, which also covers
        // the case where the index comes out the same although the setup behind it is another.
        const QSignalBlocker quiet(SetupBox);
        SetupBox->clear();
        int chosen = 0;
        for (const triallog::BoatSetup& setup : setups) {
            if (setup.id == choose)
                chosen = SetupBox->count();
            SetupBox->addItem(LogText(setup.name), QVariant::fromValue<qlonglong>(setup.id));
        }
        // -1 stands for no entry; setupChanged turns it into the setup id 0.
        SetupBox->setCurrentIndex(setups.empty() ? -1 : chosen);
    }
    setupChanged();
}

void TTrialLogForm::setupChanged()
{
    // 0 is the id for no setup, and the commands and buttons test chosenSetup() against it.
    m_context.setSetup(SetupBox->currentIndex() >= 0 ? SetupBox->currentData().toLongLong() : 0);
    // The marks have to be set before refreshShownPage, or the page shown could keep the figures
    // of the former setup.
    m_comparisonPage->markStale();
    m_chartPage->markStale();
    m_cruisePage->markStale();
    m_holeShotsPage->markStale();
    refreshSetupSummary();
    m_runsPage->refresh();
    refreshShownPage();
    // Last, since which buttons can be pressed depends on the setup put into the context above.
    updateButtons();
}

void TTrialLogForm::unitChanged()
{
    // An empty choice gives -1, which the clamp turns into 0, so the cast gets a number from 0 to
    // 2.
    m_context.setUnit(static_cast<SpeedUnit>(std::clamp(UnitBox->currentIndex(), 0, 2)));
    // The Runs page has no stale mark here and is refreshed at once; the other four are marked
    // first and refreshed together below.
    m_runsPage->refresh();
    m_comparisonPage->markStale();
    m_chartPage->markStale();
    m_cruisePage->markStale();
    m_holeShotsPage->markStale();
    refreshShownPage();
}

// The comparison and the chart are worked out only for the page shown.
void TTrialLogForm::refreshShownPage()
{
    m_comparisonPage->refresh();
    m_chartPage->refresh();
    m_cruisePage->refresh();
    m_holeShotsPage->refresh();
}

// Shows the button and the words on the pages the filter narrows and hides them on the others. The
// words are written anew each time, so a changed filter or separator needs just this call.
void TTrialLogForm::showLikeForLike()
{
    const QWidget* shown = Pages->currentWidget();
    const bool narrows = shown == m_comparisonPage || shown == m_cruisePage || shown == m_holeShotsPage;
    LikeForLikeButton->setVisible(narrows);
    LikeForLikeLabel->setVisible(narrows);
    LikeForLikeLabel->setText(LikeForLikeInWords(m_context.filter(), m_context.separator()));
}

void TTrialLogForm::chooseLikeForLike()
{
    const auto chosen = AskForLikeForLike(this, m_context.filter(), m_context.separator());
    // Cancelled: the filter and the figures worked out with it stay as they are.
    if (!chosen)
        return;
    m_context.setFilter(*chosen);
    showLikeForLike();
    // The chart and the runs are left unmarked, as the filter does not narrow them.
    m_comparisonPage->markStale();
    m_cruisePage->markStale();
    m_holeShotsPage->markStale();
    refreshShownPage();
}

void TTrialLogForm::refreshSetupSummary()
{
    if (!log() || !chosenSetup()) {
        // Takes the former setup's range off the chart, where it would otherwise stay with no
        // setup to belong to.
        m_chartPage->setWotRange(std::nullopt, std::nullopt);
        // The hint to add a setup makes sense only with a log open; without one the line stays
        // empty.
        SetupSummary->setText(log() ? QStringLiteral("No setup yet: add one with \"Add setup…\".") : QString());
        return;
    }
    auto setup = log()->setup(chosenSetup());
    if (!setup.value) {
        SetupSummary->clear();
        return;
    }
    SetupSummary->setText(SetupInWords(*setup.value, m_context.separator()));
    // The range is handed over with the summary because both come from the same reading of the
    // setup.
    m_chartPage->setWotRange(setup.value->wotFrom, setup.value->wotTo);
}

// Adding and importing need a log that can be written. Editing and deleting need a chosen setup as
// well. Export and report only read, so they work on a read-only log too but need a setup. The
// pages see to their own buttons.
void TTrialLogForm::updateButtons()
{
    const bool writable = m_context.writable();
    const bool haveSetup = chosenSetup() != 0;
    AddSetupButton->setEnabled(writable);
    EditSetupButton->setEnabled(writable && haveSetup);
    DeleteSetupButton->setEnabled(writable && haveSetup);
    ImportCsvButton->setEnabled(writable);
    ImportTrackButton->setEnabled(writable);
    ExportCsvButton->setEnabled(haveSetup);
    PdfReportButton->setEnabled(haveSetup);
    m_runsPage->updateButtons();
    m_propellersPage->updateButtons();
    m_holeShotsPage->updateButtons();
}

// Setups.

// The runs keep their readings; what is worked out from them follows the
// setup, so the user says yes to that first. What the log refuses (an empty
// or taken name, a ratio of 0), it says in its own words; the form stays
// open.
std::optional<QString> TTrialLogForm::saveSetup(const triallog::BoatSetup& start, const triallog::BoatSetup& result)
{
    // An id of 0 marks a new setup, which has no runs yet, so there is nothing to ask. For a setup
    // in the log, only a changed gear ratio brings the question.
    if (result.id && result.gearRatio != start.gearRatio)
        if (auto stop = AskBeforeRework(
                log()->runCount(result.id),
                windowTitle(),
                QStringLiteral("The gear ratio changes from %1 to %2. The two-way speed, the theoretical speed and the "
                               "slip of %3 of this setup will be worked out again with the new ratio; their readings "
                               "stay as they are. Change it?")
                    .arg(m_context.number(start.gearRatio), m_context.number(result.gearRatio))))
            return stop;
    // An update gives its status directly, an addition inside its outcome. Either way an empty
    // status means that the setup was saved.
    const triallog::Status status = result.id ? log()->updateSetup(result) : log()->addSetup(result).failure;
    if (status)
        return RefusedBecause(*status);
    return std::nullopt;
}

void TTrialLogForm::addSetup()
{
    if (!log())
        return;
    // An empty setup with id 0: it fills the form and makes saveSetup take the way of an addition.
    const triallog::BoatSetup start;
    if (const auto added = AskForSetup(
            this, QStringLiteral("Add setup"), start, m_engines, m_context.separator(), [&](const auto& result) {
                return saveSetup(start, result);
            })) {
        // The new setup's id: it is the one of that name now.
        std::int64_t id = 0;
        // If the setups cannot be read here, the id stays 0 and refreshSetups chooses the first
        // setup. The new one is saved all the same.
        if (auto setups = log()->setups(); setups.value)
            for (const triallog::BoatSetup& s : *setups.value)
                if (s.name == added->name)
                    id = s.id;
        refreshSetups(id);
    }
}

void TTrialLogForm::editSetup()
{
    if (!log() || !chosenSetup())
        return;
    auto setup = log()->setup(chosenSetup());
    if (failed(setup.failure))
        return;
    // Refers into the outcome read above, which therefore has to live until the form is closed.
    // saveSetup compares the new gear ratio with this one.
    const triallog::BoatSetup& start = *setup.value;
    if (AskForSetup(
            this, QStringLiteral("Edit setup"), start, m_engines, m_context.separator(), [&](const auto& result) {
                return saveSetup(start, result);
            }))
        refreshSetups(start.id);
}

void TTrialLogForm::deleteSetup()
{
    if (!log() || !chosenSetup())
        return;
    // Taken once, so the count, the question and the deletion all concern the same setup.
    const std::int64_t id = chosenSetup();
    // Without the count the question would promise less than is deleted.
    const auto runs = log()->runCount(id);
    if (failed(runs.failure))
        return;
    const std::int64_t count = *runs.value;
    const QString question =
        count > 0 ? QStringLiteral("Delete the setup \"%1\" and its %2 runs?").arg(SetupBox->currentText()).arg(count)
                  : QStringLiteral("Delete the setup \"%1\"?").arg(SetupBox->currentText());
    if (!AskToConfirm(windowTitle(), question))
        return;
    // No setup has the id 0, so the first of those left is chosen.
    if (!failed(log()->deleteSetupWithRuns(id)))
        refreshSetups(0);
}

// Files.

void TTrialLogForm::newLog()
{
    // The dialog asks nothing about a file that already exists. Such a file is left to
    // TrialLog::Open, which is told that a new log is wanted.
    const QString path = QFileDialog::getSaveFileName(this,
                                                      QStringLiteral("New log"),
                                                      QFileInfo(DefaultLogPath()).absolutePath(),
                                                      QString::fromLatin1(kLogFilter),
                                                      nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    // A name without an ending gets the log's own: "lake" becomes "lake.velkarolog", while
    // "lake.db" stays as it is.
    openLog(QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".velkarolog") : path, true);
}

void TTrialLogForm::openLogFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open log"), QFileInfo(logPath()).absolutePath(), QString::fromLatin1(kLogFilter));
    // Not created when missing, unless it is the default log: openLog makes that distinction.
    if (!path.isEmpty())
        openLog(path, false);
}

void TTrialLogForm::exportCsv()
{
    if (!log() || !chosenSetup())
        return;
    const QString path = QFileDialog::getSaveFileName(
        this,
        QStringLiteral("Export CSV"),
        QDir(QFileInfo(logPath()).absolutePath()).filePath(SetupBox->currentText() + QStringLiteral(".csv")),
        QString::fromLatin1(kCsvFilter));
    if (path.isEmpty())
        return;
    // The whole text is made before the file is touched, so a log that cannot be read leaves an
    // existing file alone.
    const auto csv = log()->exportCsv(chosenSetup(), m_context.separator());
    if (failed(csv.failure))
        return;
    // Written beside the file and renamed over it: never half a file.
    QSaveFile file(path);
    // A write that stops short counts as a failure, just as a refused open or commit does. The
    // tests run in order and stop at the first that fails, so the commit is reached only after the
    // full text was taken.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.value->data(), static_cast<qint64>(csv.value->size())) !=
            static_cast<qint64>(csv.value->size()) ||
        !file.commit())
        ShowErrorBox(windowTitle(),
                     QStringLiteral("Cannot write %1: %2.").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void TTrialLogForm::importCsv()
{
    if (!log())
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
    // The limit of 64 MiB, 67108864 bytes, is tested before reading, so a file far too large is
    // refused without being loaded.
    if (file.size() > kLargestCsv) {
        ShowErrorBox(windowTitle(),
                     QStringLiteral("%1 is too large to be a CSV file of runs.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The read has a bound of its own, as a file can grow after its size was asked.
    const QByteArray text = file.read(kLargestCsv + 1);
    const QString shown = QDir::toNativeSeparators(path);
    // Nothing is created unasked: the first pass only reports what the file
    // names and the log lacks, and the second, after "Yes", creates it in
    // the same transaction as the runs.
    const auto runImport = [&](bool createMissing) {
        // Both passes take the same bytes, so what the user agrees to after the first is what the
        // second brings in. The view points into text, which must stay unchanged until both are
        // done.
        return ImportWithProgress(this,
                                  QStringLiteral("Importing %1…").arg(shown),
                                  *log(),
                                  std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                  m_context.separator(),
                                  {.createMissing = createMissing});
    };
    triallog::ImportOutcome outcome = runImport(false);
    // Failure, cancelling and rejected lines have been told to the user by then, so there is
    // nothing left to say.
    if (importStopped(outcome, shown))
        return;
    // With nothing missing, the first pass has already done the import and its outcome is the one
    // shown below. With something missing, "No" leaves the log as it was.
    if (!outcome.missing.empty()) {
        if (!AskToConfirm(windowTitle(), MissingQuestion(outcome.missing)))
            return;
        outcome = runImport(true);
        if (importStopped(outcome, shown))
            return;
    }
    // The chosen setup stays chosen, but the box is filled again, as the import may have created
    // setups.
    refreshSetups(chosenSetup());
    // The runs may belong to another setup than the one shown: say what
    // was done.
    ShowInformationBox(windowTitle(), ImportedText(outcome, shown));
}

// True when the import is over without runs added; the user has then been told why. It is asked
// after each pass, since the second can fail, be cancelled or reject lines as well.
bool TTrialLogForm::importStopped(const triallog::ImportOutcome& outcome, const QString& shownPath)
{
    if (failed(outcome.failure))
        return true;
    if (outcome.cancelled) {
        ShowInformationBox(windowTitle(), QStringLiteral("The import was cancelled. Nothing was added."));
        return true;
    }
    if (outcome.rejected.empty())
        return false;
    QStringList lines;
    for (const triallog::RejectedLine& line : outcome.rejected)
        lines << QStringLiteral("Line %1: %2").arg(line.line).arg(LogText(line.reason));
    QString shown = QStringLiteral("Nothing was imported: %1 line(s) of %2 cannot be taken.\n\n")
                        .arg(outcome.rejected.size())
                        .arg(shownPath);
    // With 20 rejected lines the box lists 15 and ends in "and 5 more", while the details hold all
    // 20. With 15 or fewer the closing line is left out.
    shown += lines.mid(0, kRejectedShown).join(QLatin1Char('\n'));
    if (lines.size() > kRejectedShown)
        shown += QStringLiteral("\n… and %1 more (see the details).").arg(lines.size() - kRejectedShown);
    ShowErrorWithDetails(windowTitle(), shown, lines.join(QLatin1Char('\n')));
    return true;
}

// The track is read and its runs found first; the runs the user keeps are
// added in one piece, or none of them.
void TTrialLogForm::importTrack()
{
    if (!log())
        return;
    const QString path = QFileDialog::getOpenFileName(this,
                                                      QStringLiteral("Import GPS track"),
                                                      QFileInfo(logPath()).absolutePath(),
                                                      QString::fromLatin1(kTrackFilter));
    if (path.isEmpty())
        return;
    // Hole shots are timed to the chosen setup's planing speed and to the
    // speed of "0 to" that goes with the unit shown.
    track::HoleShotOptions holeShot;
    // Starts from the planing speed the options come with. The setup's own replaces it when there
    // is one, so no chosen setup, an unreadable one or one without that speed all keep the start
    // value.
    double planingKmh = holeShot.planingKmh;
    if (const auto setup = log()->setup(chosenSetup()); setup.value && setup.value->planingKmh)
        planingKmh = *setup.value->planingKmh;
    holeShot.planingKmh = planingKmh;
    const double toSpeed = triallog::DefaultHoleShotSpeed(m_context.unit());
    // The track is timed in km/h, while the "0 to" speed belongs to the unit shown. If it cannot
    // be converted, the options keep their own target.
    holeShot.targetKmh = SpeedToKmh(toSpeed, m_context.unit()).value_or(holeShot.targetKmh);
    const TrackReading reading = ReadTrackWithProgress(this, path, holeShot);
    // Tested before the failure and the empty result, as a reading that was broken off says
    // nothing about the whole track.
    if (reading.cancelled) {
        ShowInformationBox(windowTitle(), QStringLiteral("The track was not read to its end. Nothing was added."));
        return;
    }
    if (reading.failure) {
        ShowErrorBox(windowTitle(), *reading.failure + QLatin1Char('.'));
        return;
    }
    // Either kind is enough to go on: a track with hole shots and no steady passes still opens the
    // dialog.
    if (reading.analysis.passes.empty() && reading.analysis.holeShots.empty()) {
        ShowInformationBox(
            windowTitle(),
            QStringLiteral("%1 holds no steady passes; nothing was added.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    TrackImportChoices choices;
    // The dialog gets setups and propellers as ids with names. If either list cannot be read, the
    // import ends here, before the dialog opens.
    if (auto setups = log()->setups(); !failed(setups.failure))
        for (const triallog::BoatSetup& setup : *setups.value)
            choices.setups.push_back({setup.id, LogText(setup.name)});
    else
        return;
    if (auto propellers = log()->propellers(); !failed(propellers.failure))
        for (const triallog::Propeller& propeller : *propellers.value)
            choices.propellers.push_back({propeller.id, LogText(propeller.label)});
    else
        return;
    choices.setup = chosenSetup();
    choices.unit = m_context.unit();
    choices.separator = m_context.separator();
    // The same two speeds the track was timed with above, so the dialog speaks of the figures that
    // were really used.
    choices.planingKmh = planingKmh;
    choices.toSpeed = toSpeed;

    TrackImportDialog dialog(path, reading, choices, this);
    // The setup to show afterwards. The importer below changes it through a reference once the
    // runs are in the log, so this variable has to live as long as the dialog runs.
    std::int64_t importedInto = chosenSetup();
    dialog.setImporter([&](const BuiltRuns& built) -> std::optional<QString> {
        // Runs and hole shots go to the log in a single call, so they are added together or not at
        // all. A text given back is the refusal for the dialog to handle; an empty optional means
        // they are in.
        const auto added = log()->addRuns(built.inputs, built.holeShots);
        if (added.failure)
            return LogText(added.failure->message) + QLatin1Char('.');
        // The first run tells the setup, or the first hole shot when no run was kept. With
        // neither, the setup chosen before stays.
        if (!built.inputs.empty())
            importedInto = built.inputs.front().setupId;
        else if (!built.holeShots.empty())
            importedInto = built.holeShots.front().setupId;
        return std::nullopt;
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Chooses the setup the runs went to, which may differ from the one shown before.
    refreshSetups(importedInto);
    // The words follow the numbers: 1 run alone "was added", 3 runs "were added", and with hole
    // shots it reads "1 run and 2 hole shots were added to the log."
    const QString runs =
        dialog.imported() == 1 ? QStringLiteral("1 run") : QStringLiteral("%1 runs").arg(dialog.imported());
    const int holeShots = dialog.importedHoleShots();
    if (holeShots == 0)
        ShowInformationBox(windowTitle(),
                           runs + (dialog.imported() == 1 ? QStringLiteral(" was added to the log.")
                                                          : QStringLiteral(" were added to the log.")));
    else
        ShowInformationBox(
            windowTitle(),
            QStringLiteral("%1 and %2 were added to the log.")
                .arg(runs,
                     holeShots == 1 ? QStringLiteral("1 hole shot") : QStringLiteral("%1 hole shots").arg(holeShots)));
}

void TTrialLogForm::pdfReport()
{
    if (!log() || !chosenSetup())
        return;
    // Proposes the setup's name as the file name, in the folder of the open log.
    const QString path = QFileDialog::getSaveFileName(
        this,
        QStringLiteral("PDF report"),
        QDir(QFileInfo(logPath()).absolutePath()).filePath(SetupBox->currentText() + QStringLiteral(".pdf")),
        QStringLiteral("PDF files (*.pdf);;All files (*)"));
    if (path.isEmpty())
        return;
    // A text coming back means that the report was not written, and it is shown as it stands.
    if (const auto problem = writeReport(path))
        ShowErrorBox(windowTitle(), *problem);
}

std::optional<QString> TTrialLogForm::writeReport(const QString& path)
{
    // The order of the comparison is asked from its page below, so the pages must exist even if
    // the window was never shown.
    ensureBuilt();
    if (!log() || !chosenSetup())
        return QStringLiteral("There is no setup to report on.");
    // The values go by position into ReportChoices: setup, unit, sort column, direction,
    // separator. A field added there in the middle would shift them. The like-for-like filter is
    // not among them, so it does not narrow the report.
    return WriteTrialLogReport(*log(),
                               {chosenSetup(),
                                m_context.unit(),
                                m_comparisonPage->sortColumn(),
                                m_comparisonPage->descending(),
                                m_context.separator()},
                               path);
}

}  // namespace velkaro::ui
