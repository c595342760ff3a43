/*
 * Shows a read GPS track as a plot, a table of proposed runs and lines of hole shots, then turns
 * what the user leaves ticked into inputs for the log. The constructor keeps its own copies of the
 * runs, hole shots and track name, because the reading is only passed in and importing happens
 * later. Table row r stands for m_runs[r], so the table and that vector must keep the same order.
 * On import the ticked rows go through BuildRunInputs, the hole shots are appended, and the
 * importer set by setImporter gets everything in one call. A problem or refusal at any of these
 * steps leaves the dialog open with the user's entries as they were.
 */
#include "trial_log/track_import_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "form_keys.h"
#include "look.h"
#include "platform/message_box.h"
#include "trial_log/shown_rows.h"
#include "trial_log/track_plot.h"
#include "velkaro/core/number_text.h"

namespace velkaro::ui {

namespace {

constexpr int kImportTextSize = 11;
constexpr int kImportLabelSize = 15;
// The table, the hole shot lines and the dates of the imported records all go through here, so a
// time seen in the dialog is the time handed to the log.
QDateTime TrackLocalTime(std::int64_t utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime); }

// The `&` in the caption makes an Alt shortcut that moves the focus to `buddy`, so the control has
// to exist before its label is made.
QLabel* MakeImportLabel(QWidget* parent, const char* caption, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setFont(MsSansSerif(kImportLabelSize));
    label->setBuddy(buddy);
    return label;
}

// Two decimals from LogFixed: 4.2 with ',' gives "4,20 s".
QString SecondsText(double seconds, char separator) { return LogFixed(seconds, separator) + QStringLiteral(" s"); }

}  // namespace

TrackImportDialog::TrackImportDialog(const QString& trackPath, const TrackReading& reading,
                                     const TrackImportChoices& choices, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_choices(choices)
{
    // Only the file name is kept from the path; it serves the title, the summary and, as
    // m_trackName, the records built on import.
    const QString trackName = QFileInfo(trackPath).fileName();
    setObjectName(QStringLiteral("TrackImportDialog"));
    setWindowTitle(QStringLiteral("Import GPS track %1").arg(trackName));
    setFont(MsSansSerif(kImportTextSize));
    setModal(true);
    setSizeGripEnabled(true);
    UseSystemBackground(this, kButtonFaceRole);
    m_trackName = LogStd(trackName);
    // Must be filled before the plot and fillTable below, which both read m_runs. It is not
    // changed afterwards, since importChosen hands out pointers into it.
    m_runs = ProposeRuns(reading.analysis, m_trackName);
    m_holeShots = reading.analysis.holeShots;

    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    Summary->setAccessibleName(QStringLiteral("What the track holds"));
    Summary->setWordWrap(true);
    Summary->setTextFormat(Qt::PlainText);
    // Picks the singular for exactly 1: "1 pass", but "0 passes" and "2 passes".
    const auto counted = [](std::size_t count, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? one : many));
    };
    // The four texts go into one arg call, which replaces all markers at once. Chained calls would
    // search the inserted file name too, so a track named "run%2.gpx" would swallow the number of
    // passes.
    QString summary = QStringLiteral("%1: %2, %3, %4 found.")
                          .arg(trackName,
                               counted(reading.analysis.passes.size(), "pass", "passes"),
                               counted(reading.analysis.pairs.size(), "two-way run", "two-way runs"),
                               counted(reading.analysis.holeShots.size(), "hole shot", "hole shots"));
    if (!reading.notes.empty())
        summary += QStringLiteral(" The reader left out or noted %1, the first: %2.")
                       .arg(counted(reading.notes.size(), "thing", "things"), LogText(reading.notes.front()));
    Summary->setText(summary);

    Plot = new TrackPlot(this);
    Plot->setObjectName(QStringLiteral("Plot"));
    Plot->setAccessibleName(QStringLiteral("Speed over time"));
    Plot->setAccessibleDescription(
        QStringLiteral("The speed of the track over time with the passes, two-way runs and hole shots marked; "
                       "the table of runs found and the hole shots below it hold the same in words."));
    Plot->setSpeedUnit(choices.unit);
    Plot->setDecimalSeparator(choices.separator);
    TrackPlotData plotted;
    plotted.samples = reading.profile;
    // The plot counts seconds from the track's first point, while the analysis holds UTC
    // milliseconds. With a first point at 1,000,000 ms, a pass starting at 1,012,500 ms is drawn
    // from 12.5 s.
    const auto since = [&](double utcMs) { return (utcMs - static_cast<double>(reading.firstPointMs)) / 1000; };
    for (const track::Pass& pass : reading.analysis.passes)
        plotted.passes.push_back(
            {pass.number, since(static_cast<double>(pass.startMs)), since(static_cast<double>(pass.endMs))});
    // A run of one pass is already marked as that pass, so only runs of two or more get a mark of
    // their own. It reaches from the start of the first pass to the end of the last: passes at 10
    // to 40 s and 70 to 100 s give 10 to 100 s, the turn included.
    for (const ProposedRun& run : m_runs)
        if (run.passes.size() > 1)
            plotted.twoWayRuns.push_back({QString::fromStdString(PassNumbers(run)),
                                          since(static_cast<double>(run.passes.front().startMs)),
                                          since(static_cast<double>(run.passes.back().endMs))});
    // A hole shot stores how long it took, not when it ended, so its end is the start plus the
    // seconds to plane.
    for (const track::HoleShot& shot : reading.analysis.holeShots)
        plotted.holeShots.push_back({since(shot.startMs), since(shot.startMs) + shot.secondsToPlane});
    Plot->setData(std::move(plotted));

    SetupChoice = new QComboBox(this);
    SetupChoice->setObjectName(QStringLiteral("SetupChoice"));
    SetupChoice->setAccessibleName(QStringLiteral("Setup"));
    // Each entry carries its id as item data, which importChosen reads back. If no id equals
    // choices.setup, the combo box stays on its first entry; with no setups at all its index is
    // -1, which importChosen checks for.
    for (const TrackImportChoices::Item& setup : choices.setups) {
        SetupChoice->addItem(setup.name, QVariant::fromValue<qlonglong>(setup.id));
        if (setup.id == choices.setup)
            SetupChoice->setCurrentIndex(SetupChoice->count() - 1);
    }
    PropellerChoice = new QComboBox(this);
    PropellerChoice->setObjectName(QStringLiteral("PropellerChoice"));
    PropellerChoice->setAccessibleName(QStringLiteral("Propeller"));
    for (const TrackImportChoices::Item& propeller : choices.propellers)
        PropellerChoice->addItem(propeller.name, QVariant::fromValue<qlonglong>(propeller.id));
    RpmForAll = new QLineEdit(this);
    RpmForAll->setObjectName(QStringLiteral("RpmForAll"));
    RpmForAll->setAccessibleName(QStringLiteral("RPM for all runs without their own, at full throttle"));
    RpmForAll->setMaximumWidth(QFontMetrics(RpmForAll->font()).horizontalAdvance(QStringLiteral("000000000")));
    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(MakeImportLabel(this, "&Setup", SetupChoice));
    choiceRow->addWidget(SetupChoice, 1);
    choiceRow->addWidget(MakeImportLabel(this, "&Propeller", PropellerChoice));
    choiceRow->addWidget(PropellerChoice, 1);
    choiceRow->addWidget(MakeImportLabel(this, "&RPM for all (full throttle)", RpmForAll));
    choiceRow->addWidget(RpmForAll);

    ProposedRuns = new QTableWidget(this);
    ProposedRuns->setObjectName(QStringLiteral("ProposedRuns"));
    ProposedRuns->setAccessibleName(QStringLiteral("Runs found in the track"));
    ProposedRuns->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProposedRuns->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a selected cell starts editing at once. The triggers apply to the whole table, but
    // fillTable makes only the RPM cells editable.
    ProposedRuns->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed);
    ProposedRuns->verticalHeader()->hide();
    // Tab leaves the table for the next control instead of walking through its cells, as the tab
    // order set below expects.
    ProposedRuns->setTabKeyNavigation(false);
    fillTable();

    HoleShots = new QLabel(this);
    HoleShots->setObjectName(QStringLiteral("HoleShots"));
    HoleShots->setAccessibleName(QStringLiteral("Hole shots"));
    HoleShots->setWordWrap(true);
    HoleShots->setTextFormat(Qt::PlainText);
    HoleShots->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    fillHoleShots(reading);
    ImportHoleShots = new QCheckBox(QStringLiteral("Import the &hole shots with the runs"), this);
    ImportHoleShots->setObjectName(QStringLiteral("ImportHoleShots"));
    ImportHoleShots->setAccessibleName(QStringLiteral("Import the hole shots with the runs"));
    // Ticked at first when there are hole shots; without any the box is both cleared and disabled.
    ImportHoleShots->setChecked(!m_holeShots.empty());
    ImportHoleShots->setEnabled(!m_holeShots.empty());

    ImportButton = new QPushButton(QStringLiteral("&Import"), this);
    ImportButton->setObjectName(QStringLiteral("ImportButton"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Return would then press one
    // of them. Here keyPressEvent decides what Return does.
    ImportButton->setAutoDefault(false);
    // Hole shots alone are enough to import, so a track without runs does not disable the button
    // by itself.
    ImportButton->setEnabled(!m_runs.empty() || !m_holeShots.empty());
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    connect(ImportButton, &QPushButton::clicked, this, &TrackImportDialog::importChosen);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ImportButton);
    buttons->addWidget(CancelButton);

    auto* column = new QVBoxLayout(this);
    column->addWidget(Summary);
    column->addWidget(Plot, 3);
    column->addLayout(choiceRow);
    column->addWidget(
        MakeImportLabel(this, "Runs &found (untick a run to leave it out; type its RPM in its row)", ProposedRuns));
    column->addWidget(ProposedRuns, 2);
    column->addWidget(HoleShots);
    column->addWidget(ImportHoleShots);
    column->addLayout(buttons);
    resize(760, 560);

    // Each call places its second control after its first, so the chain has to be set from front
    // to back.
    setTabOrder(SetupChoice, PropellerChoice);
    setTabOrder(PropellerChoice, RpmForAll);
    setTabOrder(RpmForAll, ProposedRuns);
    setTabOrder(ProposedRuns, ImportHoleShots);
    setTabOrder(ImportHoleShots, ImportButton);
    setTabOrder(ImportButton, CancelButton);
    SetupChoice->setFocus(Qt::TabFocusReason);
}

// Writes one row per proposed run. The headings, the texts of a row and the Column enum share one
// order, so a new column needs its place in all three.
void TrackImportDialog::fillTable()
{
    const QString unit = UnitName(m_choices.unit);
    ProposedRuns->setColumnCount(ColumnCount);
    ProposedRuns->setHorizontalHeaderLabels({QStringLiteral("Passes"),
                                             QStringLiteral("Time"),
                                             QStringLiteral("Direction"),
                                             QStringLiteral("Length (m)"),
                                             QStringLiteral("Speed one way (%1)").arg(unit),
                                             QStringLiteral("Speed other way (%1)").arg(unit),
                                             QStringLiteral("Two-way (%1)").arg(unit),
                                             QStringLiteral("Current (%1)").arg(unit),
                                             QStringLiteral("RPM")});
    ProposedRuns->setRowCount(static_cast<int>(m_runs.size()));
    const char separator = m_choices.separator;
    // Run speeds are held in km/h and converted only for display.
    const auto speed = [&](double kmh) { return LogFixed(SpeedIn(kmh, m_choices.unit), separator); };
    for (int r = 0; r < static_cast<int>(m_runs.size()); ++r) {
        // Every run needs at least one pass, as the time and the first speed are taken from
        // passes.front().
        const ProposedRun& run = m_runs[static_cast<std::size_t>(r)];
        QStringList headings;
        QStringList lengths;
        for (const track::Pass& pass : run.passes) {
            // Rounding comes before the remainder, so 359.6 becomes 360 and then "0°" rather than
            // "360°". A run of two passes reads like "92° / 271°".
            headings << QStringLiteral("%1°").arg(std::lround(pass.headingDegrees) % 360);
            lengths << LogNumber(static_cast<double>(std::lround(pass.lengthMetres)), separator);
        }
        // What a run lacks stays an empty cell: the other way's speed for a single pass, the
        // two-way speed and the current when they have no value. The RPM starts empty for the user
        // to type.
        const QStringList texts = {QString::fromStdString(PassNumbers(run)),
                                   TrackLocalTime(run.passes.front().startMs).toString(QStringLiteral("HH:mm:ss")),
                                   headings.join(QStringLiteral(" / ")),
                                   lengths.join(QStringLiteral(" / ")),
                                   speed(run.passes.front().speedKmh),
                                   run.passes.size() > 1 ? speed(run.passes[1].speedKmh) : QString(),
                                   run.twoWayKmh ? speed(*run.twoWayKmh) : QString(),
                                   run.currentKmh ? speed(*run.currentKmh) : QString(),
                                   QString()};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // These flags replace an item's default ones, which include editing, so a cell is
            // read-only unless Rpm adds it back. The tick box sits in the Passes cell, where
            // importChosen looks for it.
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (c == Passes) {
                flags |= Qt::ItemIsUserCheckable;
                item->setCheckState(Qt::Checked);
            } else if (c == Rpm) {
                flags |= Qt::ItemIsEditable;
            }
            if (c != Passes)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setFlags(flags);
            // The table takes ownership of the item.
            ProposedRuns->setItem(r, c, item);
        }
    }
    ProposedRuns->resizeColumnsToContents();
    // Room for an RPM as typed.
    const int rpmWidth = QFontMetrics(ProposedRuns->font()).horizontalAdvance(QStringLiteral("000000")) + 16;
    // Widens the column only if its heading left it narrower than six digits and a margin.
    ProposedRuns->setColumnWidth(Rpm, std::max(ProposedRuns->columnWidth(Rpm), rpmWidth));
    // Starts on the first run's RPM cell, so once the table has the focus a number can be typed
    // straight away.
    if (!m_runs.empty())
        ProposedRuns->setCurrentCell(0, Rpm);
}

// Writes one line per hole shot, numbered from H1 in the order of the analysis, such as "Hole shot
// H1 at 10:15:30: 4,20 s to plane (30 km/h)."
void TrackImportDialog::fillHoleShots(const TrackReading& reading)
{
    if (reading.analysis.holeShots.empty()) {
        HoleShots->setText(QStringLiteral("No hole shot found."));
        return;
    }
    QStringList lines;
    int number = 0;
    for (const track::HoleShot& shot : reading.analysis.holeShots) {
        QString line = QStringLiteral("Hole shot H%1 at %2: %3 to plane (%4 km/h)")
                           .arg(++number)
                           .arg(TrackLocalTime(std::llround(shot.startMs)).toString(QStringLiteral("HH:mm:ss")))
                           .arg(SecondsText(shot.secondsToPlane, m_choices.separator))
                           .arg(LogNumber(m_choices.planingKmh, m_choices.separator));
        // The time to the target speed is optional; without it the line ends after the planing
        // speed.
        if (shot.secondsToTarget)
            line += QStringLiteral(", 0 to %1 %2 in %3")
                        .arg(LogNumber(m_choices.toSpeed, m_choices.separator), UnitName(m_choices.unit))
                        .arg(SecondsText(*shot.secondsToTarget, m_choices.separator));
        lines << line + QLatin1Char('.');
    }
    HoleShots->setText(lines.join(QLatin1Char('\n')));
}

// Has to be set before the user imports. With no importer, importChosen hands the runs to nobody
// and still accepts.
void TrackImportDialog::setImporter(std::function<std::optional<QString>(const BuiltRuns&)> importer)
{
    m_importer = std::move(importer);
}

// Gathers, checks, builds, hands over and only then closes. The open cell editor is committed
// first because its text is not in the item until then. commitData is a protected slot of the
// table, hence the call by name, and the direct connection makes it finish before the rows are
// read.
void TrackImportDialog::importChosen()
{
    // An RPM still being typed in its cell counts.
    if (QWidget* editor = QApplication::focusWidget();
        qobject_cast<QLineEdit*>(editor) && editor->parentWidget() == ProposedRuns->viewport())
        QMetaObject::invokeMethod(ProposedRuns, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    // The chosen runs point into m_runs, which must stay untouched until BuildRunInputs has used
    // them.
    std::vector<ChosenRun> chosen;
    for (int r = 0; r < ProposedRuns->rowCount(); ++r)
        if (ProposedRuns->item(r, Passes)->checkState() == Qt::Checked)
            chosen.push_back({&m_runs[static_cast<std::size_t>(r)], LogStd(ProposedRuns->item(r, Rpm)->text())});
    // Hole shots can be imported with every run unticked; the message below appears only when
    // neither is chosen.
    const bool withHoleShots = ImportHoleShots->isChecked() && !m_holeShots.empty();
    if (chosen.empty() && !withHoleShots) {
        ShowErrorBox(windowTitle(), QStringLiteral("Tick the runs to import."));
        return;
    }
    // An index of -1 means the list is empty. When both lists are, the setup is asked for first.
    if (SetupChoice->currentIndex() < 0 || PropellerChoice->currentIndex() < 0) {
        ShowErrorBox(windowTitle(),
                     SetupChoice->currentIndex() < 0 ? QStringLiteral("Add a setup to the log first.")
                                                     : QStringLiteral("Add a propeller to the log first."));
        return;
    }
    RunChoices choices;
    choices.setupId = SetupChoice->currentData().toLongLong();
    choices.propellerId = PropellerChoice->currentData().toLongLong();
    choices.unit = m_choices.unit;
    choices.separator = m_choices.separator;
    choices.rpmForAll = LogStd(RpmForAll->text());
    // Local time without an offset, such as "2024-06-01T10:15:30". The hole shots below use the
    // same function, so their dates are written like this too.
    choices.localTime = [](std::int64_t utcMs) {
        return LogStd(TrackLocalTime(utcMs).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    };
    BuiltRuns built = BuildRunInputs(chosen, choices);
    // Appended only if the runs were built without a problem, as a failed build is not handed
    // over. The target speed and its unit are filled in even where secondsToSpeed has no value.
    if (withHoleShots && !built.problem)
        for (const track::HoleShot& shot : m_holeShots)
            built.holeShots.push_back({.dateTime = choices.localTime(std::llround(shot.startMs)),
                                       .setupId = choices.setupId,
                                       .propellerId = choices.propellerId,
                                       .secondsToPlane = shot.secondsToPlane,
                                       .secondsToSpeed = shot.secondsToTarget,
                                       .toSpeed = m_choices.toSpeed,
                                       .unit = m_choices.unit,
                                       .note = "GPS track " + m_trackName,
                                       .trackName = m_trackName,
                                       .startMs = std::llround(shot.startMs)});
    // Reported before the importer is called, so a problem in one row keeps all the runs out of
    // the log.
    if (built.problem) {
        ShowErrorBox(windowTitle(), LogText(*built.problem) + QLatin1Char('.'));
        return;
    }
    // The importer returns a message to refuse and nothing to accept. Its message is shown as it
    // stands, while the build problem above gets a full stop added.
    if (m_importer)
        if (const std::optional<QString> refused = m_importer(built)) {
            ShowErrorBox(windowTitle(), *refused);
            return;
        }
    // Set only after the importer has accepted, so a refused attempt leaves imported() and
    // importedHoleShots() as they were.
    m_imported = static_cast<int>(built.inputs.size());
    m_importedHoleShots = static_cast<int>(built.holeShots.size());
    accept();
}

void TrackImportDialog::keyPressEvent(QKeyEvent* event)
{
    // Return imports from any control but a button, which it presses;
    // Escape cancels. A cell being edited takes its own Return first.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // The keypad's Enter arrives with KeypadModifier set, which is why `plain` ignores that
    // modifier; with Ctrl, Shift or Alt held, neither key imports.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (plain && enter && !qobject_cast<QPushButton*>(focusWidget())) {
        event->accept();
        importChosen();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    // The base class sees only keys that HandleFormKey did not take.
    if (!HandleFormKey(this, event))
        QDialog::keyPressEvent(event);
}

}  // namespace velkaro::ui
