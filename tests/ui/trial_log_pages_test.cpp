// The test log's pages for part throttle, launches and like-for-like
// figures, driven as a user drives them: cruise steps and their conditions
// typed into the run form, the Cruise page's curves, "Which propeller" on
// the comparison page, the like-for-like choice and the hole shots. Each
// test starts the program afresh with the application data folder in a
// temporary folder of its own; the runs a page is about are put in the
// user's log file first, through the log itself, and the window opens it.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "main_window.h"
#include "modal_answerer.h"
#include "trial_log/record_dialog.h"
#include "trial_log/run_chart.h"
#include "trial_log/trial_log_window.h"
#include "trial_log_driving.h"
#include "velkaro/log/trial_log.h"
#include "window_set.h"
#include "window_test.h"

using velkaro::testing_support::ModalAnswerer;
using namespace velkaro::testing_support::trial_log;
using velkaro::testing_support::RunWhileModal;
using velkaro::ui::RecordDialog;
using velkaro::ui::TTrialLogForm;
namespace tl = velkaro::triallog;

namespace {

// One field of a record form to fill: the object name of its control and what to enter there. For
// a line edit the value is the whole text, and an empty value clears the field; for a list it is
// the beginning of the wanted item.
struct Typed {
    const char* field;
    QString value;
};

// The pages in the order of their tabs.
enum Page { kRuns, kPropellers, kComparison, kChart, kCruise, kHoleShots };

// Worked out afresh at each call, since init() moves the data folder between tests. The path goes
// through UTF-16 so that a folder name outside ASCII survives on every platform.
std::filesystem::path UsersLog() { return std::filesystem::path(TTrialLogForm::DefaultLogPath().toStdU16String()); }

// The user's log, as the window makes it, for a test to fill or read with
// the window closed.
std::unique_ptr<tl::TrialLog> OpenUsersLog() { return tl::TrialLog::Open(UsersLog(), tl::OpenMode::OpenOrCreate).log; }

// Cruise steps and full-throttle runs of two propellers, A (21 in) and
// B (23 in), on "Ski boat" (gear ratio 2, WOT 5000 to 5800, a 200 l tank).
// A: 3000 RPM at 42 km/h on 14 l/h (3 km/l), 4000 RPM at 56 km/h on
// 20 l/h (2.8 km/l). B: 3000 RPM at 36 km/h on 12 l/h (3 km/l), 4000 RPM
// at 50 km/h on 25 l/h (2 km/l). Two aboard on A's runs, four on B's.
struct SeededBoat {
    // The ids stay 0 until SeedTheBoat has added the records. The tests use them to add further
    // records to the same boat and propeller.
    tl::RowId setup = 0;
    tl::RowId a = 0;
    tl::RowId b = 0;
};

// Fills an open log and returns the new ids. The tests lean on the order of the runs: the first,
// at 10:00, is the one edited from row 0 of the runs table, and the last, at 10:05, is the one a
// hole shot is attached to. No hole shots are added, which the "Which propeller" test expects to
// be told.
SeededBoat SeedTheBoat(tl::TrialLog& trial)
{
    SeededBoat boat;
    boat.setup = *trial
                      .addSetup({.name = "Ski boat",
                                 .engine = "Mercury 150",
                                 .gearRatio = 2,
                                 .wotFrom = 5000,
                                 .wotTo = 5800,
                                 .tankLitres = 200})
                      .value;
    boat.a = *trial.addPropeller({.label = "A", .diameter = 14, .pitch = 21, .blades = 3}).value;
    boat.b = *trial.addPropeller({.label = "B", .diameter = 14, .pitch = 23, .blades = 3}).value;
    int minute = 0;
    // Adds one run and moves the clock on by a minute, padded to two digits, so the sixth run is
    // at 10:05 and no two share a time. The check sits in this lambda because QVERIFY needs a
    // function returning void; a failure marks the test as failed but leaves the lambda alone, not
    // SeedTheBoat.
    const auto add = [&](tl::RowId prop,
                         double rpm,
                         double one,
                         double other,
                         std::optional<double>
                             flow,
                         tl::RunKind kind,
                         int people) {
        tl::RunInput run{.dateTime =
                             QStringLiteral("2026-06-14T10:%1").arg(minute++, 2, 10, QLatin1Char('0')).toStdString(),
                         .setupId = boat.setup,
                         .propellerId = prop,
                         .engineRpm = rpm,
                         .speedOneWay = one,
                         .speedOtherWay = other};
        run.kind = kind;
        run.fuelFlow = flow;
        run.conditions.people = people;
        QVERIFY(trial.addRun(run).value);
    };
    // The speed of a run is the mean of its two directions: 40 and 44 km/h give the 42 km/h that
    // the expected figures are built on. A round mean with unequal directions also shows that both
    // were used.
    add(boat.a, 3000, 40, 44, 14, tl::RunKind::Cruise, 2);
    add(boat.a, 4000, 54, 58, 20, tl::RunKind::Cruise, 2);
    add(boat.b, 3000, 35, 37, 12, tl::RunKind::Cruise, 4);
    add(boat.b, 4000, 49, 51, 25, tl::RunKind::Cruise, 4);
    // One full-throttle run for each propeller, without a fuel flow. The Chart page test counts on
    // exactly one point per propeller, so another run here changes its expected figures.
    add(boat.a, 5500, 78, 82, std::nullopt, tl::RunKind::FullThrottle, 2);
    add(boat.b, 5400, 80, 82, std::nullopt, tl::RunKind::FullThrottle, 4);
    return boat;
}

}  // namespace

class TrialLogPagesTest : public QObject {
    Q_OBJECT

private:
    // The application data folder of the running test. It has to outlive the program's windows,
    // whose log file lies in it, so cleanup() destroys the windows first.
    std::unique_ptr<QTemporaryDir> m_dataHome;

    // Types into the form's fields from the keyboard: a text over what is
    // there, an item of a list by its first letters.
    static void type(RecordDialog* form, const QList<Typed>& fields)
    {
        for (const Typed& typed : fields) {
            // Looked up as a plain QWidget because the field may be a line edit or a list; the
            // casts below decide how it is filled. Fields are filled in the order given, which
            // matters where one field switches another on or off.
            QWidget* control = in<QWidget>(form, typed.field);
            QVERIFY2(control, typed.field);
            control->setFocus(Qt::TabFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                // The old text is deleted as a step of its own, since typing an empty value sends
                // no keys and would otherwise leave what was there.
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, typed.value);
            } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
                // Starts from the first item and steps down until the current one begins with the
                // value, so "Full" stops at the first item starting that way. The count bounds the
                // loop: when nothing matches, the list is left on its last item and the test's
                // later comparisons have to show it.
                QTest::keyClick(combo, Qt::Key_Home);
                for (int i = 0; i < combo->count() && !combo->currentText().startsWith(typed.value); ++i)
                    QTest::keyClick(combo, Qt::Key_Down);
            }
        }
    }

    // Presses Save by its access key and waits up to a second for the form to close. The result of
    // the wait is dropped on purpose: a form that refuses its input stays open, and driveForm then
    // cancels it.
    static void save(RecordDialog* form)
    {
        QTest::keyClick(form, Qt::Key_S, Qt::AltModifier);
        (void)QTest::qWaitFor([form] { return !form->isVisible(); }, 1000);
    }

    // Keeps the answerer away from the log window and the record forms, which are modal too but
    // are driven by the tests themselves. Call it before openLog, while neither is up yet.
    static void answerBoxes(ModalAnswerer& answerer)
    {
        answerer.leaveAlone(
            [](QWidget* w) { return qobject_cast<TTrialLogForm*>(w) || qobject_cast<RecordDialog*>(w); });
    }

private slots:
    // Runs once, before the first init(), and prepares the application that all the tests share.
    void initTestCase() { velkaro::testing_support::StartWindowTest(*qApp); }

    // QtTest calls this before each test function and again before each of its data rows, so no
    // row sees the records of the one before.
    void init()
    {
        m_dataHome = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dataHome->isValid());
        // Must come before the program starts: the default path of the log follows this variable
        // on platforms that use it, and the window would otherwise open the log of the previous
        // folder or of the real user.
        qputenv("XDG_DATA_HOME", m_dataHome->path().toLocal8Bit());
#ifdef Q_OS_WIN
        // Windows keeps the user's log under the profile, not XDG_DATA_HOME:
        // each test starts without one all the same.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(TTrialLogForm::DefaultLogPath() + QLatin1String(suffix));
#endif
        QVERIFY(velkaro::testing_support::StartTheProgram());
    }

    // The order matters. Windows left open are counted while they still exist, then the window set
    // goes, and the folder is removed last, once the windows no longer need the log inside it.
    void cleanup()
    {
        QCOMPARE(velkaro::testing_support::WindowsLeftOpen(), QString());
        velkaro::ui::DestroyWindowSet();
        m_dataHome.reset();
    }

    // A run's kind, its fuel flow and the load and conditions it was made
    // in, typed into the run form, are what the log keeps; the runs table
    // tells a cruise step from a full-throttle run. A full-throttle run
    // takes no fuel flow, and what is not a number is named.
    void runFormTakesTheKindTheFlowAndTheConditions_data()
    {
        // The kind, like the flow unit, is the beginning of a list item, as type() looks it up;
        // the flow and the number of people are texts typed into line edits.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("flowUnit");
        QTest::addColumn<QString>("people");
        QTest::addColumn<QString>("shownKind");  // empty: refused
        // The expected text of the message boxes, joined by "|"; empty when the form must be saved
        // without a word.
        QTest::addColumn<QString>("box");
        QTest::newRow("cruise step in litres") << "Cruise"
                                               << "16"
                                               << "l/h"
                                               << "2"
                                               << "cruise step, 16 l/h"
                                               << "";
        // The flow is shown and stored in the unit it was typed in: 4.5 US gallons an hour stays
        // 4.5 with its unit and is not turned into litres.
        QTest::newRow("cruise step in US gallons") << "Cruise"
                                                   << "4.5"
                                                   << "US"
                                                   << "2"
                                                   << "cruise step, 4.5 US gal/h"
                                                   << "";
        QTest::newRow("cruise step without a flow") << "Cruise"
                                                    << ""
                                                    << "l/h"
                                                    << "2"
                                                    << "cruise step"
                                                    << "";
        // The flow of 16 is put into the field although it is switched off, so this row shows that
        // the kind of the run, not the field's content, decides what is stored.
        QTest::newRow("full throttle takes no flow") << "Full"
                                                     << "16"
                                                     << "l/h"
                                                     << "2"
                                                     << "full throttle"
                                                     << "";
        // A refused row: the box quotes the text as typed, the runs table stays empty and no run
        // reaches the log.
        QTest::newRow("people not a whole number") << "Cruise"
                                                   << "16"
                                                   << "l/h"
                                                   << "two"
                                                   << ""
                                                   << "The number of people \"two\" is not a whole number.";
        QTest::newRow("flow not a number") << "Cruise"
                                           << "16 l"
                                           << "l/h"
                                           << "2"
                                           << ""
                                           << "The fuel flow \"16 l\" is not a number.";
    }

    // Enters one run through the form, then checks it three times over: the boxes shown, the text
    // in the runs table and the record read back from the file. Values seen inside the window are
    // copied out and compared after openLog has returned, because a failed check within a lambda
    // leaves only that lambda.
    void runFormTakesTheKindTheFlowAndTheConditions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, flow);
        QFETCH(QString, flowUnit);
        QFETCH(QString, people);
        QFETCH(QString, shownKind);
        QFETCH(QString, box);
        {
            // The block closes this handle on the log before the window opens the same file. The
            // run form needs a setup and a propeller to belong to, so both are added here.
            auto trial = OpenUsersLog();
            QVERIFY(trial);
            QVERIFY(trial->addSetup({.name = "Ski boat", .gearRatio = 2}).value);
            QVERIFY(trial->addPropeller({.label = "A", .pitch = 21}).value);
        }
        ModalAnswerer answerer;
        answerBoxes(answerer);
        bool flowEnabled = true;
        QString tableKind;
        QVERIFY(openLog([&] {
            showPage(kRuns);
            QVERIFY(driveForm([] { QTest::keyClick(testLog(), Qt::Key_R, Qt::AltModifier); },
                              [&](RecordDialog* form) {
                                  // The kind comes last in this list, and the state of the flow
                                  // field is read straight after it, because choosing the kind is
                                  // what switches that field on or off.
                                  type(form,
                                       {{"RunDateTime", QStringLiteral("2026-06-14 10:32")},
                                        {"Rpm", QStringLiteral("3000")},
                                        {"SpeedOneWay", QStringLiteral("40")},
                                        {"SpeedOtherWay", QStringLiteral("44")},
                                        {"RunKind", kind}});
                                  flowEnabled = in<QLineEdit>(form, "FuelFlow")->isEnabled();
                                  // Typed even where the field is off: a
                                  // full-throttle run keeps no flow.
                                  in<QLineEdit>(form, "FuelFlow")->setText(flow);
                                  // Gives each condition a different number, so that two fields
                                  // swapped on their way to the log would show up in the
                                  // comparison of the whole record below.
                                  type(form,
                                       {{"FuelFlowUnit", flowUnit},
                                        {"People", people},
                                        {"LoadKg", QStringLiteral("300")},
                                        {"FuelAboard", QStringLiteral("50")},
                                        {"FuelAboardUnit", QStringLiteral("%")},
                                        {"Trim", QStringLiteral("2.5")},
                                        {"MountingHole", QStringLiteral("3")},
                                        {"WaterC", QStringLiteral("18")},
                                        {"AirC", QStringLiteral("22")},
                                        {"WindKmh", QStringLiteral("10")},
                                        {"WindDirection", QStringLiteral("head")},
                                        {"SeaState", QStringLiteral("light chop")}});
                                  save(form);
                              }));
            // A refused run leaves the table empty, and tableKind then stays empty, just as the
            // refused rows expect. The kind and the flow stand in the table's last column.
            if (rows("RunsTable") > 0)
                tableKind = row("RunsTable", 0).last();
        }));
        QCOMPARE(flowEnabled, kind == QLatin1String("Cruise"));
        // All the boxes are joined into one string, so an unexpected second box fails the
        // comparison as surely as a wrong text does.
        QStringList boxes;
        for (const auto& shown : answerer.boxes())
            boxes << shown.text;
        QCOMPARE(boxes.join(QLatin1Char('|')), box);
        QCOMPARE(tableKind, shownKind);
        // The windows are taken down before the log is opened again, so what is read next comes
        // from the file and not from anything the window still holds.
        velkaro::ui::DestroyWindowSet();
        auto trial = OpenUsersLog();
        QVERIFY(trial);
        // The log was new when the test began, so its first setup, "Ski boat", is the one asked
        // for by id 1.
        const auto stored = trial->runs(1, 0, 10);
        QVERIFY(stored.value);
        // For a refused row the check is that nothing was stored at all, not even a run without
        // the faulty field.
        if (shownKind.isEmpty()) {
            QCOMPARE(stored.value->size(), std::size_t{0});
            return;
        }
        QCOMPARE(stored.value->size(), std::size_t{1});
        const tl::RunInput& run = stored.value->front().input;
        const bool cruise = kind == QLatin1String("Cruise");
        QCOMPARE(run.kind, cruise ? tl::RunKind::Cruise : tl::RunKind::FullThrottle);
        // A flow is expected for a cruise step with a typed flow alone: "4.5" gives 4.5, while an
        // empty text or a full-throttle run gives no value, which is not the same as 0.
        const std::optional<double> expectedFlow =
            cruise && !flow.isEmpty() ? std::optional<double>(flow.toDouble()) : std::nullopt;
        QCOMPARE(run.fuelFlow, expectedFlow);
        // The unit is compared when there is a flow to go with it; for a run without one the test
        // makes no demand on the unit.
        if (expectedFlow)
            QCOMPARE(run.fuelFlowUnit,
                     flowUnit == QLatin1String("US") ? velkaro::FuelFlowUnit::UsGallonsPerHour
                                                     : velkaro::FuelFlowUnit::LitresPerHour);
        // The record the typed texts must become: "%" turns into Percent, "head" into Head, and
        // "light chop" is kept as text. The whole record is compared, so a condition lost or
        // altered fails the test.
        const tl::Conditions expected{.people = 2,
                                      .loadKg = 300,
                                      .fuelAboard = 50,
                                      .fuelAboardUnit = tl::FuelAboardUnit::Percent,
                                      .trim = 2.5,
                                      .mountingHole = 3,
                                      .waterC = 18,
                                      .airC = 22,
                                      .windKmh = 10,
                                      .windDirection = tl::WindDirection::Head,
                                      .seaState = "light chop"};
        QVERIFY(run.conditions == expected);
    }

    // The conditions are a framed group of their own beside the run's
    // fields, so the form stays on the screen at twice the scale; their
    // fields keep what was stored when a run is edited.
    void runFormKeepsItsConditionsInAGroupOnTheScreen()
    {
        {
            auto trial = OpenUsersLog();
            QVERIFY(trial);
            const SeededBoat boat = SeedTheBoat(*trial);
            Q_UNUSED(boat);
        }
        QString groupTitle;
        bool peopleInGroup = false;
        bool onScreen = false;
        QString people;
        QString flow;
        QVERIFY(openLog([&] {
            showPage(kRuns);
            QTableView* runs = in<QTableView>(testLog(), "RunsTable");
            // The edit button works on the current row, so row 0 is made current first. That is
            // A's step at 3000 RPM, seeded with 2 people and 14 l/h, the two values expected
            // below.
            runs->setFocus(Qt::TabFocusReason);
            runs->setCurrentIndex(runs->model()->index(0, 0));
            QVERIFY(driveForm([] { press("EditRunButton"); },
                              [&](RecordDialog* form) {
                                  // Everything is read while the form is up, since it is gone once
                                  // driveForm returns. Nothing is saved here: driveForm finds the
                                  // form still open and cancels it.
                                  auto* group = in<QGroupBox>(form, "Conditions");
                                  QVERIFY(group);
                                  groupTitle = group->title();
                                  peopleInGroup = group->isAncestorOf(in<QLineEdit>(form, "People"));
                                  // The frame geometry takes in the title bar and borders, and the
                                  // available geometry leaves out what the desktop reserves, so
                                  // this holds only if the whole window can be seen.
                                  onScreen = form->screen()->availableGeometry().contains(form->frameGeometry());
                                  people = in<QLineEdit>(form, "People")->text();
                                  flow = in<QLineEdit>(form, "FuelFlow")->text();
                              }));
        }));
        QCOMPARE(groupTitle, QStringLiteral("Load and conditions"));
        QVERIFY(peopleInGroup);
        QVERIFY(onScreen);
        QCOMPARE(people, QStringLiteral("2"));
        QCOMPARE(flow, QStringLiteral("14"));
    }

    // The setup's tank and planing speed are typed into its form and kept.
    void setupFormTakesTheTankAndThePlaningSpeed_data()
    {
        // Both figures are typed as text, so that a row can also hold something that is not a
        // number; box is the message expected, or empty when the setup is to be saved.
        QTest::addColumn<QString>("tank");
        QTest::addColumn<QString>("planing");
        QTest::addColumn<QString>("box");
        QTest::newRow("both given") << "200.5"
                                    << "28"
                                    << "";
        // Both fields are optional: left empty they are stored as no value, and the form raises no
        // objection.
        QTest::newRow("neither given") << ""
                                       << ""
                                       << "";
        QTest::newRow("tank not a number") << "200 l"
                                           << "28"
                                           << "The tank \"200 l\" is not a number.";
    }

    // Adds a setup to an empty log through its form and reads it back after the windows are gone.
    // The log file need not be prepared, since OpenUsersLog opens or creates it.
    void setupFormTakesTheTankAndThePlaningSpeed()
    {
        QFETCH(QString, tank);
        QFETCH(QString, planing);
        QFETCH(QString, box);
        ModalAnswerer answerer;
        answerBoxes(answerer);
        QVERIFY(openLog([&] {
            // Alt+A goes to the log window here, where it opens the setup form; sent to the main
            // window, the same keys open the menu that openLog uses.
            QVERIFY(driveForm([] { QTest::keyClick(testLog(), Qt::Key_A, Qt::AltModifier); },
                              [&](RecordDialog* form) {
                                  type(form,
                                       {{"SetupName", QStringLiteral("Ski boat")},
                                        {"GearRatio", QStringLiteral("2")},
                                        {"TankLitres", tank},
                                        {"PlaningKmh", planing}});
                                  save(form);
                              }));
        }));
        QStringList boxes;
        for (const auto& shown : answerer.boxes())
            boxes << shown.text;
        QCOMPARE(boxes.join(QLatin1Char('|')), box);
        velkaro::ui::DestroyWindowSet();
        {
            auto trial = OpenUsersLog();
            QVERIFY(trial);
            const auto setups = trial->setups();
            QVERIFY(setups.value);
            // An expected box means the form refused the setup, so the log must hold none; the
            // valid planing speed of 28 is not kept on its own.
            if (!box.isEmpty()) {
                QCOMPARE(setups.value->size(), std::size_t{0});
            } else {
                QCOMPARE(setups.value->size(), std::size_t{1});
                // Turns a typed text into the value the log should hold: "200.5" becomes 200.5 and
                // an empty text becomes no value, so a stored 0 would fail the comparison.
                const auto given = [](const QString& text) {
                    return text.isEmpty() ? std::nullopt : std::optional<double>(text.toDouble());
                };
                QCOMPARE(setups.value->front().tankLitres, given(tank));
                QCOMPARE(setups.value->front().planingKmh, given(planing));
            }
        }
    }

    // The Cruise page: each propeller's steps with speed, flow and economy
    // in the unit that goes with the speeds, its best economy and its range
    // on the setup's 200 l tank, and the two plots.
    void cruisePageShowsEachPropellersCurve_data()
    {
        // The unit is an index into the UnitBox list: 0 for km/h and 1 for mph. It changes speed,
        // economy and range, while the flow column keeps its 14.00 l/h in both.
        QTest::addColumn<int>("unit");
        QTest::addColumn<QStringList>("firstRow");
        QTest::addColumn<QStringList>("lastRow");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("lowerTitle");
        // 42 km/h on 14 l/h: 3 km/l, 600 km on 200 l.
        QTest::newRow("km/h") << 0 << QStringList{"A", "blue circle", "3000", "42.00", "14.00", "3.00", "1"}
                              << QStringList{"B", "red square", "4000", "50.00", "25.00", "2.00", "1"}
                              << "A: best economy 3.00 km/l at 3000 RPM and 42.00 km/h; 600 km on a full tank.\n"
                                 "B: best economy 3.00 km/l at 3000 RPM and 36.00 km/h; 600 km on a full tank."
                              << "Economy (km/l)";
        // 42 km/h is 26.10 mph; 14 l/h is 3.6984 US gal/h: 7.06 mpg, and
        // 200 l (52.834 US gal) go 372.90 miles.
        QTest::newRow("mph") << 1 << QStringList{"A", "blue circle", "3000", "26.10", "14.00", "7.06", "1"}
                             << QStringList{"B", "red square", "4000", "31.08", "25.00", "4.71", "1"}
                             << "A: best economy 7.06 mpg (US) at 3000 RPM and 26.10 mph; 373 miles on a full tank.\n"
                                "B: best economy 7.06 mpg (US) at 3000 RPM and 22.37 mph; 373 miles on a full tank."
                             << "Economy (mpg (US))";
    }

    // Reads the Cruise page's table, summary and chart from one seeded log in the chosen unit. A's
    // best economy, for instance, is the 3.00 km/l at 3000 RPM and not the 2.80 at 4000, and 3
    // km/l times the 200 l tank is the 600 km in the summary.
    void cruisePageShowsEachPropellersCurve()
    {
        QFETCH(int, unit);
        QFETCH(QStringList, firstRow);
        QFETCH(QStringList, lastRow);
        QFETCH(QString, summary);
        QFETCH(QString, lowerTitle);
        {
            auto trial = OpenUsersLog();
            QVERIFY(trial);
            SeedTheBoat(*trial);
        }
        QList<QStringList> shown;
        QString summaryShown;
        int series = 0;
        QString title;
        QVERIFY(openLog([&] {
            // The unit is chosen before the page is read, so the table, the summary and the chart
            // title all have to follow it.
            in<QComboBox>(testLog(), "UnitBox")->setCurrentIndex(unit);
            showPage(kCruise);
            for (int r = 0; r < rows("CruiseTable"); ++r)
                shown << row("CruiseTable", r);
            summaryShown = in<QLabel>(testLog(), "CruiseSummary")->text();
            auto* chart = in<velkaro::ui::RunChart>(testLog(), "CruiseChart");
            series = static_cast<int>(chart->series().size());
            title = chart->lowerTitle();
        }));
        // Four of the six seeded runs are cruise steps; the two at full throttle must not appear.
        // The size is checked first because first() and last() need a list that is not empty. The
        // rows go by propeller and then by RPM, from A at 3000 to B at 4000.
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.first(), firstRow);
        QCOMPARE(shown.last(), lastRow);
        QCOMPARE(summaryShown, summary);
        QCOMPARE(series, 2);
        QCOMPARE(title, lowerTitle);
    }

    // The Chart page draws the full-throttle runs alone and says where the
    // cruise steps are.
    void chartLeavesCruiseStepsToTheirPage()
    {
        {
            auto trial = OpenUsersLog();
            QVERIFY(trial);
            SeedTheBoat(*trial);
        }
        // Holds the number of points of each series, so the comparison below checks both how many
        // propellers are drawn and how many runs each has.
        QList<int> points;
        QString note;
        int rowsShown = 0;
        QVERIFY(openLog([&] {
            showPage(kChart);
            auto* chart = in<velkaro::ui::RunChart>(testLog(), "Chart");
            for (const velkaro::ui::ChartSeries& s : chart->series())
                points << static_cast<int>(s.points.size());
            note = chart->note();
            rowsShown = rows("PointsTable");
        }));
        // Six runs were seeded, but just the one full-throttle run of each propeller is drawn and
        // listed; a cruise step let in would raise these counts.
        QCOMPARE(points, QList<int>({1, 1}));
        QCOMPARE(rowsShown, 2);
        QVERIFY2(note.endsWith(QStringLiteral(" cruise steps are not drawn: they are in the cruise figures.")),
                 qPrintable(note));
    }

    // "Which propeller" answers on the comparison page for the cruise RPM
    // typed (4000 until another is), says what is missing, and names a
    // cruise RPM it cannot read.
    void whichPropellerAnswersForTheCruiseRpm_data()
    {
        // An empty RPM means the field is left untouched, which tests the value the page opens
        // with.
        QTest::addColumn<QString>("rpm");
        // Pieces of text the answer must contain. A row with more than one piece expects an
        // answer; the row with a single piece expects the complaint about the RPM.
        QTest::addColumn<QStringList>("said");
        // Between the steps at 3000 and 4000 RPM: A 2.90 km/l, B 2.50.
        QTest::newRow("as it opens") << "" << QStringList{"Cruise at 4000 RPM", "A (2.80 km/l)", "B (2.00 km/l)"};
        // The economy itself is taken halfway between the steps: A has (3.0 + 2.8) / 2 = 2.90 and
        // B (3.0 + 2.0) / 2 = 2.50. Averaging speed and flow first would give A 49 km/h on 17 l/h,
        // which is 2.88, and fail here.
        QTest::newRow("between the steps")
            << "3500" << QStringList{"Cruise at 3500 RPM", "A (2.90 km/l)", "B (2.50 km/l)"};
        QTest::newRow("not a number") << "fast" << QStringList{"The cruise RPM \"fast\" is not a number above 0."};
    }

    // Reads the field before touching it, types the RPM if the row has one, and then looks for the
    // expected pieces in the answer. The pieces are searched for instead of comparing the whole
    // text, so other wording in the answer may change freely.
    void whichPropellerAnswersForTheCruiseRpm()
    {
        QFETCH(QString, rpm);
        QFETCH(QStringList, said);
        {
            auto trial = OpenUsersLog();
            QVERIFY(trial);
            SeedTheBoat(*trial);
        }
        QString answer;
        QString field;
        QString spoken;
        QVERIFY(openLog([&] {
            showPage(kComparison);
            auto* edit = in<QLineEdit>(testLog(), "CruiseRpmEdit");
            field = edit->text();
            if (!rpm.isEmpty()) {
                // Reaches the field by its access key and checks that the focus arrived, so a lost
                // or doubled access key is noticed before anything is typed.
                QTest::keyClick(testLog(), Qt::Key_C, Qt::AltModifier);
                QCOMPARE(QApplication::focusWidget(), edit);
                edit->selectAll();
                QTest::keyClicks(edit, rpm);
                // Return ends the entry; the answer is read straight afterwards, so it has to be
                // updated by then.
                QTest::keyClick(edit, Qt::Key_Return);
            }
            auto* text = in<QPlainTextEdit>(testLog(), "WhichPropellerText");
            answer = text->toPlainText();
            spoken = text->accessibleName();
            QVERIFY(text->isReadOnly());
        }));
        QCOMPARE(field, QStringLiteral("4000"));
        QCOMPARE(spoken, QStringLiteral("Which propeller"));
        for (const QString& words : said)
            QVERIFY2(answer.contains(words), qPrintable(answer));
        // The rows that get an answer must also be told what it lacks. The seeded log has no hole
        // shots, so the missing times are named.
        if (said.size() > 1)
            QVERIFY2(answer.contains(QStringLiteral("Missing: no hole-shot times for")), qPrintable(answer));
    }

    // Like for like narrows the comparison, the cruise curves and "Which
    // propeller" to the runs made alike; while the runs compared differ in
    // their load, the comparison says so. The choice shows with the pages
    // it narrows only.
    void likeForLikeNarrowsTheFigures()
    {
        {
            auto trial = OpenUsersLog();
            QVERIFY(trial);
            SeedTheBoat(*trial);
        }
        ModalAnswerer answerer;
        answerBoxes(answerer);
        QString mixedBefore;
        // This flag and onRunsPage start with the value that fails the test, so a lambda that
        // stops early or does not run cannot pass for a correct result.
        bool mixedAfter = true;
        QStringList comparedBefore;
        QStringList comparedAfter;
        int cruiseRows = 0;
        QString words;
        bool onRunsPage = true;
        bool onCruisePage = false;
        QString answer;
        QVERIFY(openLog([&] {
            showPage(kRuns);
            onRunsPage = in<QPushButton>(testLog(), "LikeForLikeButton")->isVisible();
            showPage(kComparison);
            for (int r = 0; r < rows("ComparisonTable"); ++r)
                comparedBefore << row("ComparisonTable", r).first();
            auto* mixed = in<QLabel>(testLog(), "MixedLoadsLabel");
            // A label may keep its text while hidden, so the text counts only if the user can see
            // it; a hidden notice is recorded as empty.
            mixedBefore = mixed->isVisible() ? mixed->text() : QString();
            // The same Alt+R that opens the run form on the Runs page opens the like-for-like form
            // here, so the comparison page must be showing when the key is sent.
            QVERIFY(driveForm([] { QTest::keyClick(testLog(), Qt::Key_R, Qt::AltModifier); },
                              [&](RecordDialog* form) {
                                  // Only the number of people is set. Two aboard fits all of A's
                                  // runs and none of B's, which had four, so B drops out of every
                                  // figure.
                                  type(form, {{"LikePeople", QStringLiteral("2")}});
                                  save(form);
                              }));
            for (int r = 0; r < rows("ComparisonTable"); ++r)
                comparedAfter << row("ComparisonTable", r).first();
            mixedAfter = mixed->isVisible();
            words = in<QLabel>(testLog(), "LikeForLikeLabel")->text();
            answer = in<QPlainTextEdit>(testLog(), "WhichPropellerText")->toPlainText();
            showPage(kCruise);
            onCruisePage = in<QPushButton>(testLog(), "LikeForLikeButton")->isVisible();
            cruiseRows = rows("CruiseTable");
        }));
        // A narrowed figure the log cannot work out is a box: none here.
        QCOMPARE(answerer.boxes().size(), std::size_t{0});
        QVERIFY(!onRunsPage);
        QVERIFY(onCruisePage);
        QCOMPARE(comparedBefore, QStringList({"A", "B"}));
        QCOMPARE(mixedBefore, QString::fromUtf8(tl::kMixedLoadsNotice) + QLatin1Char('.'));
        // With B gone the remaining runs share one load, which is why the notice about mixed loads
        // must disappear along with B's row.
        QCOMPARE(comparedAfter, QStringList({"A"}));
        QVERIFY(!mixedAfter);
        QCOMPARE(words, QStringLiteral("Like for like: 2 aboard."));
        // A's two cruise steps are left of the four, though the choice was made on another page:
        // the narrowing holds across the pages.
        QCOMPARE(cruiseRows, 2);
        // At the opening value of 4000 RPM, A's 2.80 km/l must still be there and B's 2.00 must be
        // gone; checking A as well keeps an empty answer from passing.
        QVERIFY2(answer.contains(QStringLiteral("A (2.80 km/l)")) && !answer.contains(QStringLiteral("B (2.00 km/l)")),
                 qPrintable(answer));
    }

    // Hole shots are added on their own or with a run, listed, and summed
    // up per propeller: the best and the average time to plane and to the
    // speed asked for (50 km/h, 30 mph or 25 knots until another is
    // typed), which a new hole shot is timed to as well.
    void holeShotsAreListedAndSummedUpPerPropeller_data()
    {
        // The index into the UnitBox list, then the speed the page proposes for that unit, then
        // the heading that speed gives the column of best times.
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("heading");
        QTest::newRow("km/h") << 0 << "50"
                              << "Best to 50 km/h (s)";
        QTest::newRow("mph") << 1 << "30"
                             << "Best to 30 mph (s)";
        QTest::newRow("knots") << 2 << "25"
                               << "Best to 25 knots (s)";
    }

    // Adds two hole shots of A on their own and one of B with a run, then compares the list with
    // the figures per propeller. The speed to reach is left as the page proposes it, so the three
    // units exercise its three opening values.
    void holeShotsAreListedAndSummedUpPerPropeller()
    {
        QFETCH(int, unit);
        QFETCH(QString, speed);
        QFETCH(QString, heading);
        {
            auto trial = OpenUsersLog();
            QVERIFY(trial);
            SeedTheBoat(*trial);
        }
        ModalAnswerer answerer;
        answerBoxes(answerer);
        // Adds one hole shot through its form and returns when the form has gone, so the calls can
        // follow one another. Fields not named keep what the form opens with.
        const auto add = [](const QList<Typed>& fields) {
            QVERIFY(driveForm([] { press("AddHoleShotButton"); },
                              [&](RecordDialog* form) {
                                  type(form, fields);
                                  save(form);
                              }));
        };
        QList<QStringList> figures;
        QList<QStringList> shots;
        QString shownHeading;
        QString toSpeed;
        QStringList speeds;
        QVERIFY(openLog([&] {
            in<QComboBox>(testLog(), "UnitBox")->setCurrentIndex(unit);
            showPage(kHoleShots);
            // Read before any hole shot is added, so it is the page's own proposal and not
            // something a form has set.
            toSpeed = in<QLineEdit>(testLog(), "ToSpeedEdit")->text();
            add({{"HoleDateTime", QStringLiteral("2026-06-15 09:00")},
                 {"HolePropeller", QStringLiteral("A")},
                 {"SecondsToPlane", QStringLiteral("3.2")},
                 {"SecondsToSpeed", QStringLiteral("6.5")}});
            add({{"HoleDateTime", QStringLiteral("2026-06-15 09:05")},
                 {"HolePropeller", QStringLiteral("A")},
                 {"SecondsToPlane", QStringLiteral("3.6")},
                 {"SecondsToSpeed", QStringLiteral("7.1")}});
            // With B's full-throttle run, the latest of the setup.
            add({{"HoleRun", QStringLiteral("2026-06-14 10:05")}, {"SecondsToPlane", QStringLiteral("4")}});
            for (int r = 0; r < rows("HoleShotsTable"); ++r) {
                // The first five columns are the same in all units. The sixth, the speed the shot
                // was timed to, depends on the unit and is compared separately.
                shots << row("HoleShotsTable", r).mid(0, 5);
                speeds << row("HoleShotsTable", r)[5];
            }
            for (int r = 0; r < rows("HoleShotFiguresTable"); ++r)
                figures << row("HoleShotFiguresTable", r);
            shownHeading =
                in<QTableView>(testLog(), "HoleShotFiguresTable")->model()->headerData(4, Qt::Horizontal).toString();
        }));
        QCOMPARE(answerer.boxes().size(), std::size_t{0});
        QCOMPARE(toSpeed, speed);
        // The unit is cut out of the heading as its fourth word: "Best to 50 km/h (s)" gives
        // "km/h", so all three shots must show "50 km/h". That includes B's shot, which has no
        // time to that speed.
        QCOMPARE(speeds, QStringList(3, speed + QLatin1Char(' ') + heading.section(QLatin1Char(' '), 3, 3)));
        QCOMPARE(shots.size(), 3);
        // The form was given just the run and the time to plane; the date and propeller B come
        // from the run. The list is searched with contains, so the test does not depend on the
        // order of the rows.
        QVERIFY(shots.contains(QStringList({"2026-06-14 10:05", "B", "yes", "4.00", ""})));
        QVERIFY(shots.contains(QStringList({"2026-06-15 09:00", "A", "on its own", "3.20", "6.50"})));
        QCOMPARE(shownHeading, heading);
        // A's best time to plane is 3.20 and its average (3.2 + 3.6) / 2 = 3.40; to the speed it
        // is 6.50 and (6.5 + 7.1) / 2 = 6.80. B has a single time to plane, which is both best and
        // average, and empty cells where it has no time to the speed.
        QCOMPARE(figures,
                 QList<QStringList>(
                     {{"A", "2", "3.20", "3.40", "6.50", "6.80", "0"}, {"B", "1", "4.00", "4.00", "", "", "0"}}));
    }

    // Deleting a hole shot asks first, by its button or the Delete key in
    // the list; "No" keeps it.
    void holeShotIsDeletedAfterAsking_data()
    {
        QTest::addColumn<bool>("byKey");
        // The button's text with its access-key mark, since that is what QAbstractButton::text()
        // returns.
        QTest::addColumn<QString>("answer");
        // Two hole shots are seeded, so a "Yes" leaves one and a "No" leaves both.
        QTest::addColumn<int>("left");
        QTest::newRow("button, yes") << false << "&Yes" << 1;
        QTest::newRow("Delete key, no") << true << "&No" << 2;
        QTest::newRow("Delete key, yes") << true << "&Yes" << 1;
    }
    // Deletes from the list by button or key while a timer answers the question, then compares
    // what the table shows with what the log file holds.
    void holeShotIsDeletedAfterAsking()
    {
        QFETCH(bool, byKey);
        QFETCH(QString, answer);
        QFETCH(int, left);
        {
            auto trial = OpenUsersLog();
            QVERIFY(trial);
            const SeededBoat boat = SeedTheBoat(*trial);
            // Both shots have the same date and propeller and differ in their time alone, so the
            // question reads the same whichever of them stands in the first row.
            for (const double seconds : {3.1, 3.5})
                QVERIFY(trial->addHoleShot({.dateTime = "2026-06-15T09:00",
                                            .setupId = boat.setup,
                                            .propellerId = boat.a,
                                            .secondsToPlane = seconds}));
        }
        QString asked;
        // The box runs its own event loop inside the key press, which does not return until the
        // box is answered. A timer still fires in that loop, so the answer has to come from here
        // and the timer must be running before the key is pressed.
        QTimer answering;
        answering.setInterval(5);
        connect(&answering, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The log window is modal as well, so it is what the timer finds until the question is
            // up; the object name tells the question from other message boxes.
            if (!box || box->objectName() != QLatin1String("Confirmation"))
                return;
            asked = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == answer)
                    b->click();
        });
        int shown = -1;
        QVERIFY(openLog([&] {
            showPage(kHoleShots);
            auto* view = in<QTableView>(testLog(), "HoleShotsTable");
            view->setFocus(Qt::TabFocusReason);
            // Makes the first row current, since deleting needs a hole shot to work on.
            QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
            answering.start();
            if (byKey)
                QTest::keyClick(view, Qt::Key_Delete);
            else
                press("DeleteHoleShotButton");
            answering.stop();
            shown = rows("HoleShotsTable");
        }));
        // The text is set only when the question was really shown, so a deletion without asking
        // leaves it empty and fails here.
        QCOMPARE(asked, QStringLiteral("Delete the hole shot of 2026-06-15 09:00 with A?"));
        QCOMPARE(shown, left);
        // Counts the hole shots through a fresh handle on the log, so a row that vanished from the
        // table but stayed in the file is noticed.
        auto trial = OpenUsersLog();
        QCOMPARE(static_cast<int>(trial->holeShots(1).value->size()), left);
    }
};

// Written out in place of QTEST_MAIN because the platform has to be settled before the
// QApplication is constructed. The folder for the screen description is declared first and so is
// removed last, after the application is gone.
int main(int argc, char* argv[])
{
    // A screen of 1600 by 1200 pixels, as the log window's own tests use:
    // at twice the scale the forms must still fit on it.
    QTemporaryDir platformFolder(QDir::current().filePath(QStringLiteral("screen-XXXXXX")));
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // A platform chosen by the caller is left alone; the screen is described when none is set or
    // when plain "offscreen" is asked for without options of its own.
    if ((platform.isEmpty() || platform == "offscreen") && platformFolder.isValid()) {
        const QString config = platformFolder.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly) &&
            file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1600, "height": 1200,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") > 0) {
            // Closed here so that the whole description is on the disk before the platform plugin
            // reads it.
            file.close();
            // Colons separate the parts of the platform setting, so an absolute Windows path with
            // its drive letter would be cut in two. A path relative to the current folder, where
            // the temporary folder was made, normally has none; should a colon remain, the
            // description is not used.
            const QString relative = QDir::current().relativeFilePath(config);
            if (!relative.contains(QLatin1Char(':')))
                qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(relative));
        }
    }
    // Comes after the setting above, so that a platform set there counts as chosen, and before the
    // QApplication, which reads the setting when it is constructed.
    velkaro::testing_support::UseOffscreenPlatformUnlessChosen();
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TrialLogPagesTest test;
    // QTEST_MAIN would do this by itself; a main written by hand has to record the source path so
    // that QtTest can find test data next to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "trial_log_pages_test.moc"
