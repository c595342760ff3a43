// The test log, driven as a user drives it: opened through the calculator's
// Action menu, setups, propellers and runs typed in by keyboard, its tables
// read as a screen reader reads them, its CSV written and read back. Each
// test starts the program afresh with the application data folder in a
// temporary folder of its own, so the user's log is new every time.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "dark_palette.h"
#include "main_window.h"
#include "modal_answerer.h"
#include "trial_log/import_progress.h"
#include "trial_log/paged_rows_model.h"
#include "trial_log/record_dialog.h"
#include "trial_log/run_chart.h"
#include "trial_log/track_import_dialog.h"
#include "trial_log/track_plot.h"
#include "trial_log/track_reading.h"
#include "trial_log/trial_log_controls.h"
#include "trial_log/trial_log_window.h"
#include "trial_log_driving.h"
#include "trial_simulator.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/planner.h"
#include "velkaro/log/trial_log.h"
#include "window_set.h"
#include "window_test.h"

using velkaro::testing_support::ModalAnswerer;
using velkaro::testing_support::RunWhileModal;
using namespace velkaro::testing_support::trial_log;
using velkaro::ui::RecordDialog;
using velkaro::ui::TrackImportDialog;
using velkaro::ui::TTrialLogForm;

namespace {

// One field of a record form as the user fills it: a text typed over what
// is there, an item of a list picked by its first letters, a box ticked.
struct Typed {
    const char* field;
    QString value;
};

struct RunCase {
    const char* propeller;
    QString rpm;
    QString oneWay;
    QString otherWay;
    const char* unit;
    // What the runs table shows for it, in km/h whatever the run's unit.
    QString twoWay;
    QString slip;
    QString warning;
};

}  // namespace

class TrialLogWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dataHome;
    static inline int s_runsTyped = 0;

    // Answers the boxes and file dialogs; the log window and its forms are
    // the test's to drive.
    static void driveTheLogOurselves(ModalAnswerer& answerer)
    {
        answerer.leaveAlone(
            [](QWidget* w) { return qobject_cast<TTrialLogForm*>(w) || qobject_cast<RecordDialog*>(w); });
    }

    static QMenu* actionMenu() { return velkaro::testing_support::ActionMenu(); }
    static QStringList column(const char* tableName, int c)
    {
        QStringList cells;
        QAbstractItemModel* model = table(tableName)->model();
        for (int r = 0; r < model->rowCount(); ++r)
            cells << model->index(r, c).data().toString();
        return cells;
    }

    // Fills the record form that `open` brings up, field by field from the
    // keyboard, and saves it with Alt+S. A box the form shows (a refused
    // value) is the test's ModalAnswerer's to answer; the form is then
    // cancelled. An access key clicks its button a moment later, as a
    // mouse would: this waits until the form has come and gone.
    static bool fillForm(const std::function<void()>& open, const QList<Typed>& fields, bool save = true)
    {
        bool seen = false;
        bool finished = false;
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [&seen, &finished, timer, fields, save] {
            auto* form = qobject_cast<RecordDialog*>(QApplication::activeModalWidget());
            if (!form || seen)
                return;
            seen = true;
            timer->stop();
            QApplication::setActiveWindow(form);
            for (const Typed& typed : fields) {
                QWidget* control = in<QWidget>(form, typed.field);
                if (!control) {
                    qWarning("no field %s", typed.field);
                    continue;
                }
                control->setFocus(Qt::TabFocusReason);
                if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                    edit->selectAll();
                    QTest::keyClick(edit, Qt::Key_Delete);
                    QTest::keyClicks(edit, typed.value);
                } else if (auto* notes = qobject_cast<QPlainTextEdit*>(control)) {
                    QTest::keyClicks(notes, typed.value);
                } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
                    if (check->isChecked() != !typed.value.isEmpty())
                        QTest::keyClick(check, Qt::Key_Space);
                } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
                    if (combo->isEditable()) {
                        combo->lineEdit()->selectAll();
                        QTest::keyClicks(combo, typed.value);
                    } else {
                        QTest::keyClick(combo, Qt::Key_Home);
                        for (int i = 0; i < combo->count() && !combo->currentText().startsWith(typed.value); ++i)
                            QTest::keyClick(combo, Qt::Key_Down);
                    }
                }
            }
            if (save) {
                QTest::keyClick(form, Qt::Key_S, Qt::AltModifier);
                // Refused: the form stays; cancel it so the test goes on.
                if (!QTest::qWaitFor([form] { return !form->isVisible(); }, 1000))
                    in<QPushButton>(form, "CancelButton")->click();
            } else {
                in<QPushButton>(form, "CancelButton")->click();
            }
            finished = true;
        });
        timer->start();
        // Without a window manager, nothing gives the log window the
        // keyboard back when a form closes.
        QApplication::setActiveWindow(testLog());
        open();
        (void)QTest::qWaitFor([&finished] { return finished; }, 5000);
        delete timer;
        QApplication::setActiveWindow(testLog());
        return seen;
    }

    // Presses "Import GPS track…" and hands the dialog to `drive` once it
    // is up; a dialog still open afterwards is cancelled. Returns when the
    // command has ended; false when no dialog came up.
    static bool driveTrackImport(const std::function<void(TrackImportDialog*)>& drive)
    {
        bool seen = false;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TrackImportDialog*>(QApplication::activeModalWidget());
            if (!dialog || seen)
                return;
            seen = true;
            timer.stop();
            QApplication::setActiveWindow(dialog);
            (void)QTest::qWaitForWindowActive(dialog);
            drive(dialog);
            if (dialog->isVisible())
                in<QPushButton>(dialog, "CancelButton")->click();
        });
        timer.start();
        press("ImportTrackButton");
        QApplication::setActiveWindow(testLog());
        return seen;
    }

    // Types `text` into the RPM cell of `row` as a user does: F2, the
    // digits, Return.
    static void typeRpm(QTableWidget* table, int row, const QString& text)
    {
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentCell(row, TrackImportDialog::Rpm);
        QTest::keyClick(table, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY2(qobject_cast<QLineEdit*>(editor), "the RPM cell opens no editor");
        QTest::keyClicks(editor, text);
        const QPointer<QWidget> open(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view closes its editor a moment after Return.
        QTRY_VERIFY(!open || !open->isVisible());
    }

    // The runs the user's log holds for its first setup, read from the file
    // with the window closed.
    // The default log as the window left it, the window closed first.
    static std::unique_ptr<velkaro::triallog::TrialLog> theLogClosed()
    {
        velkaro::ui::DestroyWindowSet();
        return velkaro::triallog::TrialLog::Open(
                   std::filesystem::path(TTrialLogForm::DefaultLogPath().toStdU16String()),
                   velkaro::triallog::OpenMode::OpenExisting)
            .log;
    }

    static std::vector<velkaro::triallog::TrialRun> runsInTheLog()
    {
        const auto log = theLogClosed();
        if (!log)
            return {};
        auto runs = log->runs(1, 0, 1000);
        return runs.value.value_or(std::vector<velkaro::triallog::TrialRun>{});
    }

    static std::vector<velkaro::triallog::HoleShot> holeShotsInTheLog()
    {
        const auto log = theLogClosed();
        if (!log)
            return {};
        return log->holeShots(1).value.value_or(std::vector<velkaro::triallog::HoleShot>{});
    }

    // A simulated sea trial of four pairs (65, 65, 45 and 30 km/h through
    // the water, 2.5 km/h of current) written as a GPX file at 1 Hz.
    static velkaro::track::testing::Trial writeTrial(const QString& path)
    {
        velkaro::track::testing::TrialPlan plan;
        plan.format = velkaro::track::Format::Gpx;
        plan.hz = 1;
        plan.seed = 7;
        velkaro::track::testing::Trial trial = velkaro::track::testing::SimulateTrial(plan);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(trial.text.data(), static_cast<qint64>(trial.text.size()));
        return trial;
    }

    static void addSetup(const QString& name, const QString& gearRatio, const QString& from, const QString& to)
    {
        QVERIFY(fillForm([] { QTest::keyClick(testLog(), Qt::Key_A, Qt::AltModifier); },
                         {{"SetupName", name},
                          {"Engine", QStringLiteral("Mercury 150")},
                          {"GearRatio", gearRatio},
                          {"WotFrom", from},
                          {"WotTo", to},
                          {"SetupNotes", QStringLiteral("two aboard")}}));
    }

    static void addPropeller(const QString& label, const QString& pitch, bool cupped)
    {
        showPage(1);
        QVERIFY(fillForm([] { QTest::keyClick(testLog(), Qt::Key_R, Qt::AltModifier); },
                         {{"PropellerLabel", label},
                          {"Maker", QStringLiteral("Solas")},
                          {"Model", QStringLiteral("Amita")},
                          {"Diameter", QStringLiteral("14")},
                          {"Pitch", pitch},
                          {"Blades", QStringLiteral("3")},
                          {"Cupped", cupped ? QStringLiteral("1") : QString()}}));
    }

    // A minute later than the run typed before, in every test of the run:
    // the runs sort as they were typed.
    static QString nextRunTime()
    {
        const int minutes = s_runsTyped++;
        return QStringLiteral("2026-06-14 %1:%2")
            .arg(10 + minutes / 60, 2, 10, QLatin1Char('0'))
            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }

    static void addRun(const RunCase& run)
    {
        showPage(0);
        QVERIFY(fillForm([] { QTest::keyClick(testLog(), Qt::Key_R, Qt::AltModifier); },
                         {{"RunDateTime", nextRunTime()},
                          {"RunPropeller", QString::fromLatin1(run.propeller)},
                          {"Rpm", run.rpm},
                          {"SpeedOneWay", run.oneWay},
                          {"SpeedOtherWay", run.otherWay},
                          {"RunUnit", QString::fromLatin1(run.unit)},
                          {"RunNote", QStringLiteral("light load; trim 2")}}));
    }

    // A setup "Ski boat" (gear ratio 2, WOT 5000 to 5800) and the
    // propellers A (21 inches), B (23 inches, cupped) and C (19 inches).
    static void typeTheBoat(const QString& ratio)
    {
        addSetup(QStringLiteral("Ski boat"), ratio, QStringLiteral("5000"), QStringLiteral("5800"));
        addPropeller(QStringLiteral("A"), QStringLiteral("21"), false);
        addPropeller(QStringLiteral("B"), QStringLiteral("23"), true);
        addPropeller(QStringLiteral("C"), QStringLiteral("19"), false);
    }

    static QList<RunCase> runCases()
    {
        // Gear ratio 2: theoretical km/h = 2.54 x pitch x 60 x RPM / 2 / 100000 (+ 4.2 cupped).
        return {
            {"A", "5500", "78", "82", "km/h", "80.00", "9.10", ""},                           // 88.011
            {"B", "5400", "50", "", "mph", "80.45", "18.61", "one direction only"},           // 80.45 of 98.8404
            {"C", "6000", "95", "", "km/h", "95.00", "-9.36", "Negative slip"},               // 86.868
            {"A", "5600", "70", "80", "km/h", "75.00", "16.31", "more than 10 % apart"},      // 89.6112
            {"C", "4800", "60", "62", "knots", "112.97", "-62.56", "outside the WOT range"},  // 112.97 of 69.4944
        };
    }

    // The boxes answered, the log's window, its forms, the track dialog and
    // the progress left to the test, and `gpx` chosen in as many file
    // dialogs as asked for.
    static void answerTrackImport(ModalAnswerer& answerer, const QString& gpx, int fileDialogs = 1)
    {
        answerer.leaveAlone([](QWidget* w) {
            return qobject_cast<TTrialLogForm*>(w) || qobject_cast<RecordDialog*>(w) ||
                   qobject_cast<TrackImportDialog*>(w) || qobject_cast<QProgressDialog*>(w);
        });
        for (int time = 0; time < fileDialogs; ++time)
            answerer.onFileDialog([gpx](QFileDialog* d) {
                d->selectFile(gpx);
                QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
            });
    }

    // The rows of a test run in the light palette and the dark one.
    static void lightAndDarkRows()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }

private slots:
    void initTestCase()
    {
        velkaro::testing_support::StartWindowTest(*qApp);
#ifdef Q_OS_WIN
        // Windows takes the data folder from the system, not from the
        // environment: Qt's test folder, emptied before each test, keeps
        // the user's own log out of reach.
        QStandardPaths::setTestModeEnabled(true);
#endif
    }

    void init()
    {
        m_dataHome = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dataHome->isValid());
        qputenv("XDG_DATA_HOME", m_dataHome->path().toLocal8Bit());
#ifdef Q_OS_WIN
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(TTrialLogForm::DefaultLogPath() + QLatin1String(suffix));
#endif
        QVERIFY(velkaro::testing_support::StartTheProgram());
    }

    void cleanup()
    {
        QCOMPARE(velkaro::testing_support::WindowsLeftOpen(), QString());
        velkaro::ui::DestroyWindowSet();
        QLocale::setDefault(QLocale::c());
        m_dataHome.reset();
    }

    void menuItemOpensTheLogAndMakesTheUsersFile()
    {
        QStringList captions;
        for (QAction* a : actionMenu()->actions())
            captions << a->text();
        QCOMPARE(captions, QStringList({"&Calculate new", "C&alculate slip", "&Plan propeller", "&Test log"}));
        QCOMPARE(actionMenu()->actions().last()->objectName(), QStringLiteral("Testlog1"));

        const QString path = TTrialLogForm::DefaultLogPath();
#ifndef Q_OS_WIN
        QVERIFY(path.startsWith(m_dataHome->path()));
#endif
        QVERIFY(!QFile::exists(path));
        QString shownPath;
        QVERIFY(openLog([&] {
            QCOMPARE(testLog()->windowTitle(), QStringLiteral("Test log - Velkaro V1.2"));
            shownPath = in<QLabel>(testLog(), "LogPathLabel")->text();
            QCOMPARE(QApplication::focusWidget(), in<QComboBox>(testLog(), "SetupBox"));
        }));
        QVERIFY(QFile::exists(path));
        QCOMPARE(shownPath, QDir::toNativeSeparators(path));
    }

    // Three propellers and runs typed in by keyboard; the runs table shows
    // what the core works out for each, with the warnings in words.
    void runsTypedInShowTheirDerivedValues()
    {
        QStringList runsShown;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            QCOMPARE(in<QComboBox>(testLog(), "SetupBox")->currentText(), QStringLiteral("Ski boat"));
            QCOMPARE(column("PropellersTable", 0), QStringList({"A", "B", "C"}));
            QCOMPARE(row("PropellersTable", 1).mid(3, 4), QStringList({"14", "23", "3", "cupped"}));
            for (const RunCase& run : runCases())
                addRun(run);
            showPage(0);
            QCOMPARE(table("RunsTable")->model()->rowCount(), runCases().size());
        }));
        // The log keeps them: opened again, in date order.
        QVERIFY(openLog([&] {
            QAbstractItemModel* runs = table("RunsTable")->model();
            for (int r = 0; r < runs->rowCount(); ++r)
                runsShown << row("RunsTable", r).join(QLatin1Char('|'));
        }));
        QCOMPARE(runsShown.size(), runCases().size());
        for (const RunCase& run : runCases()) {
            const auto found = std::find_if(runsShown.begin(), runsShown.end(), [&](const QString& r) {
                const QStringList cells = r.split(QLatin1Char('|'));
                return cells[1] == QLatin1String(run.propeller) && cells[2] == run.rpm;
            });
            QVERIFY2(found != runsShown.end(), run.propeller);
            const QStringList cells = found->split(QLatin1Char('|'));
            QCOMPARE(cells[5], QString::fromLatin1(run.unit));
            QCOMPARE(cells[6], run.twoWay);
            QCOMPARE(cells[8], run.slip);
            if (run.warning.isEmpty())
                QCOMPARE(cells[9], QString());
            else
                QVERIFY2(cells[9].contains(run.warning), qPrintable(cells[9]));
            QCOMPARE(cells[10], QStringLiteral("light load; trim 2"));
        }
    }

    // A value the log cannot take keeps the form open with a message; the
    // log is unchanged.
    void refusedValuesSayWhy_data()
    {
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << "1,87"
                                      << "The gear ratio \"1,87\" is not a number.";
        QTest::newRow("zero") << "0"
                              << "gear ratio";
    }
    void refusedValuesSayWhy()
    {
        QFETCH(QString, ratio);
        QFETCH(QString, message);
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        int setups = -1;
        QVERIFY(openLog([&] {
            addSetup(QStringLiteral("Ski boat"), ratio, QString(), QString());
            setups = in<QComboBox>(testLog(), "SetupBox")->count();
        }));
        QCOMPARE(setups, 0);
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QVERIFY2(answerer.boxes()[0].text.contains(message), qPrintable(answerer.boxes()[0].text));
    }

    // The comparison, sorted from the keyboard by each of its columns.
    void comparisonSortsByEachColumn()
    {
        QList<QStringList> orders;
        QStringList rowA;
        QList<Qt::Alignment> aligned;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            for (const RunCase& run : runCases())
                addRun(run);
            showPage(2);
            rowA = row("ComparisonTable", 0);
            showPage(3);
            for (const char* name : {"ComparisonTable", "RunsTable", "PointsTable"}) {
                QAbstractItemModel* model = table(name)->model();
                for (int c = 0; c < model->columnCount(); ++c)
                    if (model->headerData(c, Qt::Horizontal).toString().contains(QLatin1String("(km/h)")))
                        aligned << model->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
            }
            showPage(2);
            auto* sort = in<QComboBox>(testLog(), "SortBox");
            auto* descending = in<QCheckBox>(testLog(), "DescendingBox");
            const struct {
                int column;
                bool descending;
            } sorts[] = {{0, false}, {0, true}, {3, true}, {5, false}, {4, false}};
            for (const auto& s : sorts) {
                sort->setFocus(Qt::TabFocusReason);
                QTest::keyClick(sort, Qt::Key_Home);
                for (int i = 0; i < s.column; ++i)
                    QTest::keyClick(sort, Qt::Key_Down);
                if (descending->isChecked() != s.descending) {
                    descending->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(descending, Qt::Key_Space);
                }
                orders << column("ComparisonTable", 0);
            }
        }));
        // A: 80 and 75 km/h at 5500 and 5600 RPM; the second run's directions
        // are more than 10 % apart, so the figures rest on the first alone.
        // Speeds with 2 decimals, set right, so that a column lines up.
        QCOMPARE(rowA.mid(0, 5), QStringList({"A", "1 of 2 counted", "80.00", "80.00", "5500"}));
        // Best and average; one way, other way, two-way and theoretical;
        // the point's speed.
        QCOMPARE(aligned.size(), 7);
        for (const Qt::Alignment side : aligned)
            QVERIFY(side & Qt::AlignRight);
        QCOMPARE(rowA[6], QStringLiteral("inside: upper half, 63 %"));
        QCOMPARE(rowA[7], QStringLiteral("blue circle"));
        // B has a one-way run only and C a negative slip and a run outside
        // the range (112.97 km/h at 4800 RPM): neither has a clean two-way
        // figure, and both sort below A on every figure, by label.
        QCOMPARE(orders,
                 QList<QStringList>({{"A", "B", "C"},
                                     {"C", "B", "A"},
                                     {"A", "B", "C"},     // average speed, highest first
                                     {"B", "C", "A"},     // average slip, lowest first
                                     {"B", "C", "A"}}));  // average RPM, lowest first
    }

    // The comparison rests on the clean two-way runs and says what it left
    // out and what it answers; a run set aside from the runs table (Alt+G)
    // leaves every figure until it is brought back. Of runCases() only A's
    // run at 5500 RPM is clean: B's and C's first are one way, A's second
    // and C's second have a warning.
    void setAsideRunLeavesTheFigures()
    {
        QString counts, verdict, countsAside, verdictAside, buttonBefore, buttonAside, noteAside;
        int pointsAside = 0;
        QStringList rowBefore, rowAside, rowBack;
        bool italic = false;
        QString warningsAside;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            for (const RunCase& run : runCases())
                addRun(run);
            const auto words = [](const char* name) { return in<QLabel>(testLog(), name)->text(); };
            showPage(2);
            counts = words("CountsLabel");
            verdict = words("VerdictLabel");
            rowBefore = row("ComparisonTable", 0);
            showPage(0);
            QTableView* runs = table("RunsTable");
            auto* button = in<QPushButton>(testLog(), "SetAsideButton");
            runs->setFocus(Qt::TabFocusReason);
            runs->setCurrentIndex(runs->model()->index(0, 0));
            buttonBefore = button->text();
            // An access key clicks its button a moment later, as a click
            // of the mouse would show it.
            const auto setAside = [] { return row("RunsTable", 0)[9].startsWith(QLatin1String("Set aside")); };
            QTest::keyClick(testLog(), Qt::Key_G, Qt::AltModifier);
            QVERIFY(QTest::qWaitFor(setAside));
            runs = table("RunsTable");
            italic = runs->model()->index(0, 0).data(Qt::FontRole).value<QFont>().italic();
            warningsAside = row("RunsTable", 0)[9];
            runs->setCurrentIndex(runs->model()->index(0, 0));
            buttonAside = button->text();
            showPage(3);
            const auto drawn = [] {
                int points = 0;
                for (const velkaro::ui::ChartSeries& s : in<velkaro::ui::RunChart>(testLog(), "Chart")->series())
                    points += static_cast<int>(s.points.size());
                return points;
            };
            pointsAside = drawn();
            noteAside = in<velkaro::ui::RunChart>(testLog(), "Chart")->note();
            QTest::keyClick(testLog(), Qt::Key_T, Qt::AltModifier);
            QVERIFY(QTest::qWaitFor([&] { return drawn() == 5; }));
            QTest::keyClick(testLog(), Qt::Key_T, Qt::AltModifier);
            QVERIFY(QTest::qWaitFor([&] { return drawn() == 4; }));
            showPage(2);
            countsAside = words("CountsLabel");
            verdictAside = words("VerdictLabel");
            rowAside = row("ComparisonTable", 0);
            showPage(0);
            QTest::keyClick(testLog(), Qt::Key_G, Qt::AltModifier);
            QVERIFY(QTest::qWaitFor([&] { return !setAside(); }));
            showPage(2);
            rowBack = row("ComparisonTable", 0);
        }));
        QCOMPARE(counts, QStringLiteral("5 runs: 1 counted, 2 one-way, 2 with a warning."));
        // 5500 RPM is at 62.5 % of 5000 to 5800.
        QCOMPARE(verdict,
                 QStringLiteral("Fastest clean two-way: A, 80.00 km/h at 5500 RPM, in the upper half of the range."));
        QCOMPARE(buttonBefore, QStringLiteral("Set aside from fi&gures"));
        QVERIFY(italic);
        QVERIFY2(warningsAside.startsWith(QLatin1String("Set aside: left out of the figures")),
                 qPrintable(warningsAside));
        QCOMPARE(buttonAside, QStringLiteral("Bring back into fi&gures"));
        QCOMPARE(countsAside, QStringLiteral("5 runs: 0 counted, 2 one-way, 2 with a warning, 1 set aside."));
        QCOMPARE(verdictAside, QStringLiteral("No clean two-way runs yet: run each propeller both ways."));
        QCOMPARE(rowAside.mid(0, 3), QStringList({"A", "0 of 2 counted", "none counted"}));
        QCOMPARE(rowAside[6], QStringLiteral("no clean two-way runs"));
        QCOMPARE(rowBack, rowBefore);
        // The chart leaves the run out, and shows it when asked (Alt+T).
        QCOMPARE(pointsAside, 4);
        QCOMPARE(noteAside, QStringLiteral("1 run set aside is not drawn."));
    }

    // Every speed of the runs table in the unit chosen, converted from the
    // unit each run was measured in and rounded once; the headings name it.
    void runsShowInTheChosenUnit()
    {
        QStringList headings;
        QList<QStringList> rows;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            for (const RunCase& run : runCases())
                addRun(run);
            auto* unit = in<QComboBox>(testLog(), "UnitBox");
            unit->setFocus(Qt::TabFocusReason);
            QTest::keyClick(unit, Qt::Key_Home);
            QTest::keyClick(unit, Qt::Key_Down);
            showPage(0);
            QAbstractItemModel* model = table("RunsTable")->model();
            for (int c = 0; c < model->columnCount(); ++c)
                headings << model->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < model->rowCount(); ++r)
                rows << row("RunsTable", r).mid(1, 7);
        }));
        QCOMPARE(
            headings.mid(3, 5),
            QStringList({"One way (mph)", "Other way (mph)", "Measured in", "Two-way (mph)", "Theoretical (mph)"}));
        // 78 and 82 km/h are 48.477 and 50.963 mph; 80 km/h 49.720 mph;
        // 60 and 62 knots 69.062 and 71.364 mph, 70.213 both ways.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], QStringList({"A", "5500", "48.48", "50.96", "km/h", "49.72", "54.70"}));
        QCOMPARE(rows[1].mid(0, 6), QStringList({"B", "5400", "50.00", "", "mph", "50.00"}));
        QCOMPARE(rows[4].mid(0, 6), QStringList({"C", "4800", "69.06", "71.36", "knots", "70.21"}));
    }

    // The chart's points, each in words beside it: every run is a row a
    // keyboard reaches and a screen reader reads.
    void chartHasItsPointsInWords()
    {
        QStringList spoken;
        QStringList markers;
        int series = 0;
        int hollow = 0;
        QString chartName;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            for (const RunCase& run : runCases())
                addRun(run);
            showPage(3);
            auto* chart = in<velkaro::ui::RunChart>(testLog(), "Chart");
            series = static_cast<int>(chart->series().size());
            for (const velkaro::ui::ChartSeries& s : chart->series())
                hollow += static_cast<int>(std::count_if(
                    s.points.begin(), s.points.end(), [](const velkaro::ui::ChartPoint& p) { return p.hollow; }));
            chartName = chart->accessibleName() + QLatin1Char('|') + chart->accessibleDescription();
            QTableView* points = table("PointsTable");
            points->setFocus(Qt::TabFocusReason);
            QTest::keyClick(points, Qt::Key_Home, Qt::ControlModifier);
            for (int r = 0; r < points->model()->rowCount(); ++r) {
                const QModelIndex at = points->currentIndex();
                spoken << at.data(Qt::AccessibleDescriptionRole).toString();
                markers << at.siblingAtColumn(1).data().toString();
                QTest::keyClick(points, Qt::Key_Down);
            }
        }));
        QCOMPARE(series, 3);
        QVERIFY(chartName.contains(QStringLiteral("table of points")));
        QCOMPARE(spoken.size(), runCases().size());
        // Only A's 5500 RPM run is clean and two-way: the rest are drawn
        // hollow, B's for its one way, C's for theirs and their warnings.
        QVERIFY2(spoken.contains(QStringLiteral("Propeller B, red square marker (hollow: one way or warned): 5400 RPM, "
                                                "80.45 km/h, slip 18.61 %")),
                 qPrintable(spoken.join(QLatin1Char('\n'))));
        QCOMPARE(hollow, 4);
        QCOMPARE(markers.count(QStringLiteral("green triangle, hollow")), 2);
        QCOMPARE(markers.count(QStringLiteral("blue circle")), 1);
        QCOMPARE(markers.count(QStringLiteral("blue circle, hollow")), 1);
    }

    // A setup with more runs than the chart takes in one go says so in
    // words, on the chart and to a screen reader, instead of leaving the
    // rest out silently.
    void chartSaysWhenNotEveryRunIsDrawn()
    {
        namespace triallog = velkaro::triallog;
        const QString path = TTrialLogForm::DefaultLogPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        {
            triallog::OpenOutcome opened =
                triallog::TrialLog::Open(path.toStdU16String(), triallog::OpenMode::OpenOrCreate);
            QVERIFY(opened.log);
            triallog::TrialLog& log = *opened.log;
            const auto setup = log.addSetup({.name = "Ski boat", .gearRatio = 1.87});
            const auto propeller = log.addPropeller({.label = "A", .pitch = 21});
            QVERIFY(setup && propeller);
            std::vector<triallog::RunInput> runs;
            for (int i = 0; i < 10001; ++i)
                runs.push_back({.dateTime = "2026-06-14T10:32",
                                .setupId = *setup.value,
                                .propellerId = *propeller.value,
                                .engineRpm = 5000.0 + i % 800,
                                .speedOneWay = 80});
            QVERIFY(log.addRuns(runs));
        }
        QString note;
        QString described;
        QVERIFY(openLog([&] {
            showPage(3);
            note = in<velkaro::ui::RunChart>(testLog(), "Chart")->note();
            described = table("PointsTable")->accessibleDescription();
        }));
        QCOMPARE(note,
                 QStringLiteral("The chart and its points show the first 10000 of the setup's 10001 runs, "
                                "in the order of the propellers."));
        QCOMPARE(described, note);
    }

    // Export with both separators, then the file read back by the import:
    // a line it cannot take is listed and nothing is added.
    void exportAndImport_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("badLine");
        QTest::addColumn<QString>("line");
        const QString point = QStringLiteral("Ski boat,A,5500,78,82,km/h,light load; trim 2,80.00,88.01,9.10,80.00");
        const QString comma =
            QStringLiteral("Ski boat;A;5500;78;82;km/h;\"light load; trim 2\";80,00;88,01;9,10;80,00");
        QTest::newRow("point, read back") << "C" << false << point;
        QTest::newRow("point, a bad line") << "C" << true << point;
        QTest::newRow("comma, read back") << "de_DE" << false << comma;
        QTest::newRow("comma, a bad line") << "de_DE" << true << comma;
    }
    void exportAndImport()
    {
        QFETCH(QString, language);
        QFETCH(bool, badLine);
        QFETCH(QString, line);
        velkaro::ui::DestroyWindowSet();
        QLocale::setDefault(QLocale(language));
        QVERIFY(velkaro::testing_support::StartTheProgram());

        const QString csv = m_dataHome->filePath(QStringLiteral("runs.csv"));
        int runsAfterImport = -1;
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        answerer.onFileDialog([csv](QFileDialog* d) {
            d->selectFile(csv);
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        });
        answerer.onFileDialog([csv](QFileDialog* d) {
            d->selectFile(csv);
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        });
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            addRun(runCases()[0]);
            press("ExportCsvButton");
            QVERIFY(QFile::exists(csv));
            QFile file(csv);
            if (!badLine) {
                press("ImportCsvButton");
                runsAfterImport = table("RunsTable")->model()->rowCount();
                return;
            }
            // A second line that names a propeller the log does not have.
            QVERIFY(file.open(QIODevice::Append));
            file.write(QString(line)
                           .replace(QStringLiteral(",A,"), QStringLiteral(",Z,"))
                           .replace(QStringLiteral(";A;"), QStringLiteral(";Z;"))
                           .toUtf8() +
                       "\r\n");
            file.close();
            press("ImportCsvButton");
            runsAfterImport = table("RunsTable")->model()->rowCount();
        }));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(line), qPrintable(text));
        if (!badLine) {
            // The file read back into the log it came from adds nothing.
            QCOMPARE(runsAfterImport, 1);
            QCOMPARE(answerer.boxes().size(), std::size_t{1});
            QCOMPARE(answerer.boxes()[0].text,
                     QStringLiteral("The run of %1 is already in the log; nothing was added.")
                         .arg(QDir::toNativeSeparators(csv)));
            return;
        }
        QCOMPARE(runsAfterImport, 1);
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QVERIFY2(answerer.boxes()[0].text.contains(QStringLiteral("Nothing was imported")),
                 qPrintable(answerer.boxes()[0].text));
        QVERIFY2(answerer.boxes()[0].details.startsWith(QStringLiteral("Line 3: ")),
                 qPrintable(answerer.boxes()[0].details));
    }

    // A file exported from another log names a setup and propellers this
    // log lacks: the window asks, "No" adds nothing, "Yes" creates them and
    // adds every run in one piece, and the same file again adds nothing. The
    // file's decimals need not be the window's.
    void importFromAnotherLog_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<char>("fileDecimal");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("again");
        QTest::newRow("no") << "C" << '.' << "&No" << false;
        QTest::newRow("yes, comma file, point window") << "C" << ',' << "&Yes" << false;
        QTest::newRow("yes, point file, comma window") << "de_DE" << '.' << "&Yes" << false;
        QTest::newRow("yes, then the same file again") << "C" << '.' << "&Yes" << true;
    }
    void importFromAnotherLog()
    {
        QFETCH(QString, language);
        QFETCH(char, fileDecimal);
        QFETCH(QString, answer);
        QFETCH(bool, again);
        velkaro::ui::DestroyWindowSet();
        QLocale::setDefault(QLocale(language));
        QVERIFY(velkaro::testing_support::StartTheProgram());
        const QString csv = m_dataHome->filePath(QStringLiteral("other.csv"));
        {
            namespace tl = velkaro::triallog;
            auto other =
                tl::TrialLog::Open(
                    std::filesystem::path(m_dataHome->filePath(QStringLiteral("other.velkarolog")).toStdU16String()),
                    tl::OpenMode::CreateNew)
                    .log;
            QVERIFY(other);
            const auto setup = *other->addSetup({.name = "Canoe", .engine = "Tohatsu 9.8", .gearRatio = 2.08}).value;
            const auto p1 = *other->addPropeller({.label = "P1", .pitch = 9}).value;
            const auto p2 = *other->addPropeller({.label = "P2", .pitch = 10, .cupped = true}).value;
            QVERIFY(other->addRun({"2026-06-14T10:32", setup, p1, 5500, 20.5, 21.5}));
            QVERIFY(other->addRun({"2026-06-14T10:40", setup, p2, 5600, 22.25}));
            QVERIFY(other->addRun({"2026-06-14T10:48", setup, p2, 5700, 12, 12.5, velkaro::SpeedUnit::Knots}));
            const std::string text = *other->exportCsv(std::nullopt, fileDecimal).value;
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()));
        }
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        const auto chooseCsv = [csv](QFileDialog* d) {
            d->selectFile(csv);
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        };
        answerer.onFileDialog(chooseCsv);
        answerer.onBox(answer);
        if (again)
            answerer.onFileDialog(chooseCsv);
        QStringList setups;
        int runs = -1;
        QVERIFY(openLog([&] {
            press("ImportCsvButton");
            if (again)
                press("ImportCsvButton");
            for (int i = 0; i < in<QComboBox>(testLog(), "SetupBox")->count(); ++i)
                setups << in<QComboBox>(testLog(), "SetupBox")->itemText(i);
            runs = table("RunsTable")->model()->rowCount();
        }));
        const QString question = QStringLiteral(
            "The file names 1 setup and 2 propellers this log does not have: setup \"Canoe\", propellers \"P1\" and "
            "\"P2\". Create them and import the runs?");
        QVERIFY(!answerer.boxes().empty());
        QCOMPARE(answerer.boxes()[0].text, question);
        QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Question);
        if (answer == QStringLiteral("&No")) {
            QCOMPARE(answerer.boxes().size(), std::size_t{1});
            QCOMPARE(setups, QStringList());
            QCOMPARE(runs, 0);
            return;
        }
        QCOMPARE(answerer.boxes().size(), again ? std::size_t{3} : std::size_t{2});
        QCOMPARE(answerer.boxes()[1].text,
                 QStringLiteral("1 setup and 2 propellers were created. 3 runs were added to the log."));
        if (again)
            QCOMPARE(answerer.boxes()[2].text,
                     QStringLiteral("All 3 runs of %1 are already in the log; nothing was added.")
                         .arg(QDir::toNativeSeparators(csv)));
        QCOMPARE(setups, QStringList{QStringLiteral("Canoe")});
        QCOMPARE(runs, 3);
    }

    // The report is written from the log, whether or not its pages were
    // ever shown: a PDF whose title names the setup. A file that cannot be
    // made is reported in words and nothing is left in its place.
    void pdfReport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("beside the log") << "Ski boat.pdf" << true;
        QTest::newRow("under a plain file") << "plain.txt/Ski boat.pdf" << false;
    }
    void pdfReport()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        QFile plain(m_dataHome->filePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString path = m_dataHome->filePath(name);
        std::optional<QString> problem;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            for (const RunCase& run : runCases())
                addRun(run);
            problem = testLog()->writeReport(path);
        }));
        if (!written) {
            QVERIFY(problem);
            QVERIFY2(problem->startsWith(QStringLiteral("Cannot write ")), qPrintable(*problem));
            QVERIFY(!QFileInfo::exists(path));
            return;
        }
        QVERIFY2(!problem, qPrintable(problem.value_or(QString())));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // PDF text strings are UTF-16, big-endian.
        const QString title = QStringLiteral("Propeller test report: Ski boat");
        QByteArray utf16("\xfe\xff");
        for (const QChar c : title)
            utf16.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xff));
        QVERIFY(bytes.contains(utf16));
    }

    // A large import runs beside the window: its progress shows, and Cancel
    // stops it with nothing added.
    void largeImport_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("to the end") << false;
    }
    void largeImport()
    {
        QFETCH(bool, cancel);
        velkaro::ui::DestroyWindowSet();
        QLocale::setDefault(QLocale::c());
        QVERIFY(velkaro::testing_support::StartTheProgram());
        constexpr int kLines = 60000;
        const QString csv = m_dataHome->filePath(QStringLiteral("large.csv"));
        {
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray text = "Date and time,Setup,Propeller,RPM,Speed one way,Speed other way,Unit,Note\r\n";
            for (int i = 0; i < kLines; ++i)
                text += "2026-06-14T10:32,Ski boat,A," + QByteArray::number(5000 + i % 900) + ",78,82,km/h,n\r\n";
            QVERIFY(file.write(text) == text.size());
        }
        ModalAnswerer answerer;
        answerer.leaveAlone([](QWidget* w) {
            return qobject_cast<TTrialLogForm*>(w) || qobject_cast<RecordDialog*>(w) ||
                   qobject_cast<QProgressDialog*>(w);
        });
        answerer.onFileDialog([csv](QFileDialog* d) {
            d->selectFile(csv);
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        });
        // The import waits after its first step until Cancel has been
        // pressed: however busy the machine, it cannot end first.
        std::atomic<bool> pressed{false};
        if (cancel)
            velkaro::ui::SetImportStepWatcher([&pressed](std::int64_t done) {
                for (int waited = 0; done > 0 && !pressed && waited < 120'000; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        const auto unwatch = qScopeGuard([] { velkaro::ui::SetImportStepWatcher({}); });
        QString label;
        int highest = -1;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* progress = testLog()->findChild<QProgressDialog*>(QStringLiteral("ImportProgress"));
            if (!progress || !progress->isVisible())
                return;
            label = progress->labelText();
            highest = std::max(highest, progress->value());
            // The button, not Escape: until the dialog has become the
            // active window, Escape goes to the window's own shortcut.
            if (cancel && progress->value() > 0 && !pressed) {
                auto* button = progress->findChild<QPushButton*>();
                QVERIFY(button);
                QCOMPARE(button->text(), QStringLiteral("Cancel"));
                QTest::mouseClick(button, Qt::LeftButton);
                pressed = true;
            }
        });
        watch.start();
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            press("ImportCsvButton");
        }));
        watch.stop();
        QCOMPARE(label, QStringLiteral("Importing %1…").arg(QDir::toNativeSeparators(csv)));
        QVERIFY2(highest > 0, "the progress never moved");
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QCOMPARE(answerer.boxes()[0].text,
                 cancel ? QStringLiteral("The import was cancelled. Nothing was added.")
                        : QStringLiteral("%1 runs were added to the log.").arg(kLines));
        velkaro::ui::DestroyWindowSet();
        auto log =
            velkaro::triallog::TrialLog::Open(std::filesystem::path(TTrialLogForm::DefaultLogPath().toStdU16String()),
                                              velkaro::triallog::OpenMode::OpenExisting)
                .log;
        QVERIFY(log);
        QCOMPARE(*log->runCount(1).value, cancel ? 0 : kLines);
    }

    // A sea trial's track proposed for the log: each pair of passes one
    // two-way run at the trial's true speed, in the log's unit with the
    // regional decimal separator; "Import" adds exactly the ticked runs
    // with their RPM, or nothing when a run has no RPM or the dialog is
    // cancelled.
    void trackImport_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("unit");  // as the unit box lists them
        QTest::addColumn<QString>("rpmForAll");
        QTest::addColumn<QStringList>("rowRpms");  // typed in the rows; "" none
        QTest::addColumn<int>("untick");           // a row, or -1
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QList<int>>("addedRpms");
        const QList<int> fourAt5500 = {5500, 5500, 5500, 5500};
        QTest::newRow("one RPM for all") << "C" << 0 << "5500" << QStringList() << -1 << false
                                         << "4 runs and 1 hole shot were added to the log." << fourAt5500;
        QTest::newRow("an RPM per row") << "C" << 0 << "" << QStringList({"5500", "5400", "5300", "5200"}) << -1
                                        << false << "4 runs and 1 hole shot were added to the log."
                                        << QList<int>({5500, 5400, 5300, 5200});
        QTest::newRow("a row's own RPM before the one for all")
            << "C" << 0 << "5500" << QStringList({"", "5450"}) << -1 << false
            << "4 runs and 1 hole shot were added to the log." << QList<int>({5500, 5450, 5500, 5500});
        QTest::newRow("a run unticked") << "C" << 0 << "5500" << QStringList() << 2 << false
                                        << "3 runs and 1 hole shot were added to the log."
                                        << QList<int>({5500, 5500, 5500});
        QTest::newRow("an RPM missing") << "C" << 0 << "" << QStringList({"5500", "5400", "", "5200"}) << -1 << false
                                        << "Type the RPM of passes 5 + 6." << QList<int>();
        QTest::newRow("an RPM that is no number") << "C" << 0 << "55OO" << QStringList() << -1 << false
                                                  << "The RPM of passes 1 + 2 is not a number above 0." << QList<int>();
        QTest::newRow("cancelled") << "C" << 0 << "5500" << QStringList() << -1 << true << "" << QList<int>();
        QTest::newRow("comma, in mph") << "de_DE" << 1 << "5500" << QStringList() << -1 << false
                                       << "4 runs and 1 hole shot were added to the log." << fourAt5500;
    }
    void trackImport()
    {
        QFETCH(QString, language);
        QFETCH(int, unit);
        QFETCH(QString, rpmForAll);
        QFETCH(QStringList, rowRpms);
        QFETCH(int, untick);
        QFETCH(bool, cancel);
        QFETCH(QString, box);
        QFETCH(QList<int>, addedRpms);
        velkaro::ui::DestroyWindowSet();
        QLocale::setDefault(QLocale(language));
        QVERIFY(velkaro::testing_support::StartTheProgram());
        const char separator = language == QStringLiteral("C") ? '.' : ',';
        const QString gpx = m_dataHome->filePath(QStringLiteral("trial.gpx"));
        const velkaro::track::testing::Trial trial = writeTrial(gpx);

        ModalAnswerer answerer;
        answerTrackImport(answerer, gpx);
        QStringList headings;
        QList<QStringList> cells;
        bool shown = false;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            in<QComboBox>(testLog(), "UnitBox")->setCurrentIndex(unit);
            shown = driveTrackImport([&](TrackImportDialog* dialog) {
                auto* table = in<QTableWidget>(dialog, "ProposedRuns");
                for (int c = 0; c < table->columnCount(); ++c)
                    headings << table->horizontalHeaderItem(c)->text();
                for (int r = 0; r < table->rowCount(); ++r) {
                    QStringList texts;
                    for (int c = 0; c < table->columnCount(); ++c)
                        texts << table->item(r, c)->text();
                    cells << texts;
                }
                auto* propeller = in<QComboBox>(dialog, "PropellerChoice");
                QTest::keyClick(dialog, Qt::Key_P, Qt::AltModifier);
                QTest::keyClick(propeller, Qt::Key_Down);
                if (!rpmForAll.isEmpty()) {
                    QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
                    QTest::keyClicks(QApplication::focusWidget(), rpmForAll);
                }
                for (int r = 0; r < rowRpms.size(); ++r)
                    if (!rowRpms[r].isEmpty())
                        typeRpm(table, r, rowRpms[r]);
                if (untick >= 0) {
                    table->setFocus(Qt::TabFocusReason);
                    table->setCurrentCell(untick, TrackImportDialog::Passes);
                    QTest::keyClick(table, Qt::Key_Space);
                    QCOMPARE(table->item(untick, TrackImportDialog::Passes)->checkState(), Qt::Unchecked);
                }
                in<QComboBox>(dialog, "SetupChoice")->setFocus(Qt::TabFocusReason);
                QTest::keyClick(QApplication::focusWidget(), cancel ? Qt::Key_Escape : Qt::Key_Return);
            });
        }));
        QVERIFY(shown);
        QCOMPARE(answerer.fileDialogsSeen(), 1);

        // The table: one row per pair, the speeds in the unit chosen.
        const QString unitName = QStringList({"km/h", "mph", "knots"})[unit];
        QCOMPARE(headings,
                 QStringList({"Passes",
                              "Time",
                              "Direction",
                              "Length (m)",
                              QStringLiteral("Speed one way (%1)").arg(unitName),
                              QStringLiteral("Speed other way (%1)").arg(unitName),
                              QStringLiteral("Two-way (%1)").arg(unitName),
                              QStringLiteral("Current (%1)").arg(unitName),
                              "RPM"}));
        QCOMPARE(cells.size(), qsizetype{4});
        const double kmhPerUnit = unit == 1 ? 1.609 : 1.0;
        const auto read = [separator](const QString& text) {
            return velkaro::ReadNumber(text.toStdString(), separator).value_or(-1e9);
        };
        for (int r = 0; r < 4; ++r) {
            const QStringList& row = cells[r];
            QCOMPARE(row[TrackImportDialog::Passes], QStringLiteral("%1 + %2").arg(2 * r + 1).arg(2 * r + 2));
            for (int c : {TrackImportDialog::OneWay, TrackImportDialog::OtherWay, TrackImportDialog::TwoWay})
                QVERIFY2(row[c].contains(QLatin1Char(separator)), qPrintable(row[c]));
            const double twoWay = read(row[TrackImportDialog::TwoWay]) * kmhPerUnit;
            const double current = read(row[TrackImportDialog::Current]) * kmhPerUnit;
            QVERIFY2(std::fabs(twoWay - trial.waterKmh[static_cast<std::size_t>(r)]) <= 0.2 + 0.01 * kmhPerUnit,
                     qPrintable(row.join(QLatin1Char('|'))));
            QVERIFY2(std::fabs(current - trial.currentKmh) <= 0.3 + 0.01 * kmhPerUnit,
                     qPrintable(row.join(QLatin1Char('|'))));
            for (int way = 0; way < 2; ++way) {
                const double found = read(row[TrackImportDialog::OneWay + way]) * kmhPerUnit;
                const double truth = trial.passes[static_cast<std::size_t>(2 * r + way)].groundKmh;
                QVERIFY2(std::fabs(found - truth) <= 0.5, qPrintable(row.join(QLatin1Char('|'))));
            }
        }

        if (box.isEmpty()) {
            QCOMPARE(answerer.boxes().size(), std::size_t{0});
        } else {
            QCOMPARE(answerer.boxes().size(), std::size_t{1});
            QCOMPARE(answerer.boxes()[0].text, box);
        }
        // The log holds exactly the runs imported, as the table showed them.
        const std::vector<velkaro::triallog::TrialRun> runs = runsInTheLog();
        QCOMPARE(static_cast<int>(runs.size()), addedRpms.size());
        int r = 0;
        for (std::size_t i = 0; i < runs.size(); ++i, ++r) {
            if (r == untick)
                ++r;
            const velkaro::triallog::RunInput& run = runs[i].input;
            const QStringList& row = cells[r];
            QCOMPARE(run.engineRpm, static_cast<double>(addedRpms[static_cast<int>(i)]));
            QCOMPARE(run.propellerId, velkaro::triallog::RowId{2});  // B
            QCOMPARE(run.unit, static_cast<velkaro::SpeedUnit>(unit));
            QCOMPARE(QString::fromStdString(velkaro::WriteTwoDecimals(run.speedOneWay, separator)),
                     row[TrackImportDialog::OneWay]);
            QVERIFY(run.speedOtherWay);
            QCOMPARE(QString::fromStdString(velkaro::WriteTwoDecimals(*run.speedOtherWay, separator)),
                     row[TrackImportDialog::OtherWay]);
            QVERIFY2(QString::fromStdString(run.dateTime).endsWith(QLatin1Char('T') + row[TrackImportDialog::Time]),
                     run.dateTime.c_str());
            QVERIFY2(QString::fromStdString(run.note).startsWith(
                         QStringLiteral("GPS track trial.gpx, pass %1 ").arg(2 * r + 1)),
                     run.note.c_str());
            QVERIFY2(QString::fromStdString(run.note).contains(QStringLiteral(", pass %1 ").arg(2 * r + 2)),
                     run.note.c_str());
        }
        // The trial's hole shot came with the runs, timed to the default
        // planing speed and to the speed of "0 to" in the unit shown; at 1
        // point a second the time is known to about a second.
        const std::vector<velkaro::triallog::HoleShot> shots = holeShotsInTheLog();
        QCOMPARE(shots.size(), runs.empty() ? std::size_t{0} : std::size_t{1});
        if (!shots.empty()) {
            const velkaro::triallog::HoleShot& shot = shots.front();
            QCOMPARE(shot.propellerId, velkaro::triallog::RowId{2});
            QCOMPARE(shot.unit, static_cast<velkaro::SpeedUnit>(unit));
            QCOMPARE(shot.toSpeed, unit == 1 ? 30.0 : 50.0);
            QCOMPARE(shot.trackName.value_or(""), std::string("trial.gpx"));
            QVERIFY(shot.secondsToPlane);
            QVERIFY2(std::fabs(*shot.secondsToPlane - trial.holeShots.front().secondsToPlane) <= 1.0,
                     qPrintable(QString::number(*shot.secondsToPlane)));
        }
    }

    // The same track imported again adds nothing: its passes are in the log,
    // and the refusal names the first of them.
    void trackImportedTwiceAddsNothing()
    {
        const QString gpx = m_dataHome->filePath(QStringLiteral("trial.gpx"));
        writeTrial(gpx);
        ModalAnswerer answerer;
        answerTrackImport(answerer, gpx, 2);
        const auto importAll = [](TrackImportDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_P, Qt::AltModifier);
            QTest::keyClick(in<QComboBox>(dialog, "PropellerChoice"), Qt::Key_Down);
            QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5500"));
            in<QComboBox>(dialog, "SetupChoice")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        bool first = false;
        bool second = false;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            first = driveTrackImport(importAll);
            second = driveTrackImport(importAll);
        }));
        QVERIFY(first);
        QVERIFY(second);
        QCOMPARE(answerer.boxes().size(), std::size_t{2});
        QCOMPARE(answerer.boxes()[0].text, QStringLiteral("4 runs and 1 hole shot were added to the log."));
        QVERIFY2(answerer.boxes()[1].text.startsWith(
                     QLatin1String("Pass 1 of trial.gpx is already in the log: pass 1 of trial.gpx, in the run of ")),
                 qPrintable(answerer.boxes()[1].text));
        QCOMPARE(runsInTheLog().size(), std::size_t{4});
    }

    // A track the reader refuses: its message, naming the file and the
    // line and point, and the log is left as it was.
    void damagedTrackSaysWhereAndAddsNothing()
    {
        const QString gpx = m_dataHome->filePath(QStringLiteral("backwards.gpx"));
        {
            QFile file(gpx);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<?xml version=\"1.0\"?>\n"
                       "<gpx version=\"1.1\" creator=\"logger\">\n"
                       "<trk><trkseg>\n"
                       "<trkpt lat=\"45.0\" lon=\"7.0\"><time>2026-06-14T10:32:05Z</time></trkpt>\n"
                       "<trkpt lat=\"45.0001\" lon=\"7.0\"><time>2026-06-14T10:32:06Z</time></trkpt>\n"
                       "<trkpt lat=\"45.0002\" lon=\"7.0\"><time>2026-06-14T10:32:04Z</time></trkpt>\n"
                       "</trkseg></trk></gpx>\n");
        }
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        answerer.onFileDialog([gpx](QFileDialog* d) {
            d->selectFile(gpx);
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        });
        bool dialogShown = true;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            dialogShown = driveTrackImport([](TrackImportDialog*) {});
        }));
        QVERIFY(!dialogShown);
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QCOMPARE(answerer.boxes()[0].text,
                 QDir::toNativeSeparators(gpx) +
                     QStringLiteral(":6: the time goes back from 2026-06-14T10:32:06.0Z to 2026-06-14T10:32:04.0Z "
                                    "at point 3."));
        QCOMPARE(runsInTheLog().size(), std::size_t{0});
    }

    // A long read shows its progress, and Cancel stops it with nothing
    // read and no dialog of runs.
    void trackReadIsCancelled()
    {
        const QString gpx = m_dataHome->filePath(QStringLiteral("trial.gpx"));
        writeTrial(gpx);
        ModalAnswerer answerer;
        answerTrackImport(answerer, gpx);
        // The read waits after its first block until Cancel has been
        // pressed: however fast the machine, it cannot end first.
        std::atomic<bool> pressed{false};
        velkaro::ui::SetTrackReadWatcher([&pressed](std::int64_t) {
            for (int waited = 0; !pressed && waited < 120'000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        const auto unwatch = qScopeGuard([] { velkaro::ui::SetTrackReadWatcher({}); });
        QString label;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* progress = testLog()->findChild<QProgressDialog*>(QStringLiteral("TrackReadProgress"));
            if (!progress || !progress->isVisible() || pressed)
                return;
            label = progress->labelText();
            auto* button = progress->findChild<QPushButton*>();
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            pressed = true;
        });
        watch.start();
        bool dialogShown = true;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            dialogShown = driveTrackImport([](TrackImportDialog*) {});
        }));
        watch.stop();
        QVERIFY(!dialogShown);
        QCOMPARE(label, QStringLiteral("Reading %1…").arg(QDir::toNativeSeparators(gpx)));
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QCOMPARE(answerer.boxes()[0].text, QStringLiteral("The track was not read to its end. Nothing was added."));
        QCOMPARE(runsInTheLog().size(), std::size_t{0});
    }

    // The plot draws the speed and the marks in colours that stand out
    // from its background, in the light palette and the dark one; every
    // control of the dialog has a name a screen reader speaks.
    void trackPlotIsDrawnAndNamed_data() { lightAndDarkRows(); }
    void trackPlotIsDrawnAndNamed()
    {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        const auto restore = qScopeGuard([before] { QApplication::setPalette(before); });
        if (dark)
            QApplication::setPalette(velkaro::testing_support::DarkPalette());
        const QString gpx = m_dataHome->filePath(QStringLiteral("trial.gpx"));
        writeTrial(gpx);
        ModalAnswerer answerer;
        answerTrackImport(answerer, gpx);
        QStringList unnamed;
        QStringList missing;
        QRect dialogFrame;
        QRect screenArea;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            QVERIFY(driveTrackImport([&](TrackImportDialog* dialog) {
                for (QWidget* w : dialog->findChildren<QWidget*>())
                    if (w->isVisible() && w->focusPolicy() != Qt::NoFocus && !qobject_cast<QPushButton*>(w) &&
                        w->accessibleName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) &&
                        w->parentWidget() == dialog)
                        unnamed << w->objectName();
                QCOMPARE(in<QLabel>(dialog, "Summary")->text(),
                         QStringLiteral("trial.gpx: 8 passes, 4 two-way runs, 1 hole shot found."));
                auto* plot = in<velkaro::ui::TrackPlot>(dialog, "Plot");
                QVERIFY(!plot->accessibleName().isEmpty());
                QVERIFY(!plot->accessibleDescription().isEmpty());
                const QImage image = plot->grab().toImage();
                const QColor base = plot->palette().color(QPalette::Base);
                for (int series : {0, 1, 2, 3}) {
                    const QRgb wanted = velkaro::ui::SeriesColour(series, base).rgb();
                    bool found = false;
                    for (int y = 0; y < image.height() && !found; ++y)
                        for (int x = 0; x < image.width() && !found; ++x)
                            found = (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
                    if (!found)
                        missing << QStringLiteral("series %1").arg(series);
                }
                dialogFrame = dialog->frameGeometry();
                screenArea = dialog->screen()->availableGeometry();
                if (const QByteArray folder = qgetenv("VELKARO_SCREENSHOTS"); !folder.isEmpty())
                    dialog->grab().save(QString::fromLocal8Bit(folder) +
                                        QStringLiteral("/track-import-%1-scale%2.png")
                                            .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                            .arg(dialog->devicePixelRatio()));
            }));
        }));
        QCOMPARE(unnamed.join(QLatin1Char('|')), QString());
        QCOMPARE(missing.join(QLatin1Char('|')), QString());
        QVERIFY2(screenArea.contains(dialogFrame),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(dialogFrame.x())
                                .arg(dialogFrame.y())
                                .arg(dialogFrame.width())
                                .arg(dialogFrame.height())));
    }

    // "Open log…" on a file that is no log: the store's message, and the
    // log open so far stays open and unchanged; "New log…" makes a new one.
    void otherLogs_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("createNew");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("name");
        const QString plain = QStringLiteral("boat two.velkarolog");
        QTest::newRow("text file") << QByteArray("Ski boat;A;5500\n") << false << "is not a Velkaro test log" << plain;
        // The header of a log (its application_id at 68, version 1 at 60)
        // and nothing after it.
        const QByteArray cut = QByteArray("SQLite format 3\0", 16)
                                   .append(QByteArray(84, '\1'))
                                   .replace(60, 4, QByteArray("\0\0\0\1", 4))
                                   .replace(68, 4, "VLKO");
        QTest::newRow("truncated log") << cut << false << "is damaged or incomplete" << plain;
        QTest::newRow("new log") << QByteArray() << true << "" << plain;
        // Beyond the ANSI code page of a Windows machine.
        QTest::newRow("new log, name beyond ASCII")
            << QByteArray() << true << "" << QStringLiteral("Jörg's båt Ωμέγα.velkarolog");
    }
    void otherLogs()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, createNew);
        QFETCH(QString, message);
        QFETCH(QString, name);
        const QString other = m_dataHome->filePath(name);
        if (!createNew) {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        answerer.onFileDialog([other](QFileDialog* d) {
            d->selectFile(other);
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        });
        QString shownPath;
        QStringList setups;
        QVERIFY(openLog([&] {
            addSetup(QStringLiteral("Ski boat"), QStringLiteral("2"), QString(), QString());
            press(createNew ? "NewLogButton" : "OpenLogButton");
            shownPath = in<QLabel>(testLog(), "LogPathLabel")->text();
            for (int i = 0; i < in<QComboBox>(testLog(), "SetupBox")->count(); ++i)
                setups << in<QComboBox>(testLog(), "SetupBox")->itemText(i);
        }));
        if (createNew) {
            QCOMPARE(answerer.boxes().size(), std::size_t{0});
            QCOMPARE(shownPath, QDir::toNativeSeparators(other));
            QCOMPARE(setups, QStringList());
            QVERIFY(QFileInfo(other).size() > 0);
            return;
        }
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QVERIFY2(answerer.boxes()[0].text.contains(message), qPrintable(answerer.boxes()[0].text));
        QCOMPARE(shownPath, QDir::toNativeSeparators(TTrialLogForm::DefaultLogPath()));
        QCOMPARE(setups, QStringList({"Ski boat"}));
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    // Deleting asks first; "No" (also Escape) keeps everything.
    void deletingAsksFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("runsLeft");
        QTest::addColumn<int>("propellersLeft");
        QTest::newRow("run, no") << "DeleteRunButton"
                                 << "&No"
                                 << "Delete the run of" << 2 << 3;
        QTest::newRow("run, yes") << "DeleteRunButton"
                                  << "&Yes"
                                  << "Delete the run of" << 1 << 3;
        QTest::newRow("propeller, yes") << "DeletePropellerButton"
                                        << "&Yes"
                                        << "Delete the propeller \"A\" and every run made with it?" << 1 << 2;
        QTest::newRow("setup, yes") << "DeleteSetupButton"
                                    << "&Yes"
                                    << "Delete the setup \"Ski boat\" and its 2 runs?" << 0 << 3;
        // The Delete key in the table presses the table's Delete button.
        QTest::newRow("run by the Delete key, yes") << "Delete key in RunsTable"
                                                    << "&Yes"
                                                    << "Delete the run of" << 1 << 3;
        QTest::newRow("propeller by the Delete key, no") << "Delete key in PropellersTable"
                                                         << "&No"
                                                         << "Delete the propeller \"A\"" << 2 << 3;
    }
    void deletingAsksFirst()
    {
        QFETCH(QString, button);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(int, runsLeft);
        QFETCH(int, propellersLeft);
        QString asked;
        QTimer answering;
        answering.setInterval(5);
        connect(&answering, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("Confirmation"))
                return;
            asked = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == answer)
                    b->click();
        });
        int runs = -1;
        int propellers = -1;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            addRun(runCases()[0]);  // A
            addRun(runCases()[1]);  // B
            const bool propeller = button.contains(QLatin1String("Propeller"));
            QTableView* view = table(propeller ? "PropellersTable" : "RunsTable");
            showPage(propeller ? 1 : 0);
            view->setFocus(Qt::TabFocusReason);
            QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
            answering.start();
            if (button.startsWith(QLatin1String("Delete key")))
                QTest::keyClick(view, Qt::Key_Delete);
            else
                press(qPrintable(button));
            answering.stop();
            runs = table("RunsTable")->model()->rowCount();
            propellers = table("PropellersTable")->model()->rowCount();
        }));
        QVERIFY2(asked.startsWith(question), qPrintable(asked));
        QCOMPARE(runs, runsLeft);
        QCOMPARE(propellers, propellersLeft);
    }

    // A new gear ratio, pitch or cup works out the past runs again: the user
    // is asked first, and "No" leaves the runs as they were.
    void reworkingPastRunsAsksFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("slip");
        // Run A: 80 km/h at 5500 RPM, pitch 21, gear ratio 2: slip 9.10.
        const QString ratio = QStringLiteral("The gear ratio changes from 2 to 1.87. The two-way speed, the "
                                             "theoretical speed and the slip of the run of this setup");
        const QString pitch = QStringLiteral("The theoretical speed and the slip of the run made with this propeller");
        QTest::newRow("gear ratio, no") << "EditSetupButton" << QByteArray("GearRatio") << "1.87"
                                        << "&No" << ratio << "9.10";
        // 94.1294117647059 km/h in theory.
        QTest::newRow("gear ratio, yes") << "EditSetupButton" << QByteArray("GearRatio") << "1.87"
                                         << "&Yes" << ratio << "15.01";
        QTest::newRow("pitch, no") << "EditPropellerButton" << QByteArray("Pitch") << "19"
                                   << "&No" << pitch << "9.10";
        // 79.629 km/h in theory.
        QTest::newRow("pitch, yes") << "EditPropellerButton" << QByteArray("Pitch") << "19"
                                    << "&Yes" << pitch << "-0.47";
        // 88.011 + 4.2 km/h in theory.
        QTest::newRow("cup, yes") << "EditPropellerButton" << QByteArray("Cupped") << "1"
                                  << "&Yes" << pitch << "13.24";
    }
    void reworkingPastRunsAsksFirst()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, field);
        QFETCH(QString, value);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(QString, slip);
        QString asked;
        QTimer answering;
        answering.setInterval(5);
        connect(&answering, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("Confirmation"))
                return;
            asked = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == answer)
                    b->click();
        });
        QString shown;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            addRun(runCases()[0]);  // A
            const bool propeller = button == QLatin1String("EditPropellerButton");
            showPage(propeller ? 1 : 0);
            if (propeller) {
                QTableView* view = table("PropellersTable");
                view->setFocus(Qt::TabFocusReason);
                QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
            }
            answering.start();
            QVERIFY(fillForm([&] { press(qPrintable(button)); }, {{field.constData(), value}}));
            answering.stop();
            showPage(0);
            shown = row("RunsTable", 0)[8];
        }));
        QVERIFY2(asked.startsWith(question), qPrintable(asked));
        QCOMPARE(shown, slip);
    }

    // Every button, labelled control, check box and page of the window has
    // an access key, and no two of those shown together share one.
    void everyPageAndButtonHasItsOwnAccessKey()
    {
        QStringList clashes;
        QStringList without;
        QVERIFY(openLog([&] {
            auto* pages = in<QTabWidget>(testLog(), "Pages");
            for (int page = 0; page < pages->count(); ++page) {
                showPage(page);
                QStringList captions;
                for (int t = 0; t < pages->count(); ++t)
                    captions << pages->tabText(t);
                for (QAbstractButton* b : testLog()->findChildren<QAbstractButton*>())
                    if (b->isVisible())
                        captions << b->text();
                for (QLabel* l : testLog()->findChildren<QLabel*>())
                    if (l->isVisible() && l->buddy())
                        captions << l->text();
                QMap<QChar, QString> taken;
                for (const QString& caption : captions) {
                    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
                    if (amp < 0 || amp + 1 >= caption.size()) {
                        without << caption;
                        continue;
                    }
                    const QChar key = caption[amp + 1].toUpper();
                    if (taken.contains(key) && taken[key] != caption)
                        clashes << QStringLiteral("%1: %2 / %3").arg(key).arg(taken[key], caption);
                    taken[key] = caption;
                }
            }
        }));
        without.removeDuplicates();
        clashes.removeDuplicates();
        // The Delete buttons of the pages have the Delete key instead: the
        // window's and a page's captions together leave them no letter.
        without.removeAll(QStringLiteral("Delete run…"));
        without.removeAll(QStringLiteral("Delete propeller…"));
        without.removeAll(QStringLiteral("Delete hole shot…"));
        QCOMPARE(without.join(QLatin1Char('|')), QString());
        QCOMPARE(clashes.join(QLatin1Char('|')), QString());
    }

    // The pages turn with Ctrl+Tab and Ctrl+PgDn (back with Ctrl+Shift+Tab
    // and Ctrl+PgUp) from the setup box and the pages alike, and a page's
    // access key shows it.
    void pagesTurnWithTheFamilysKeys()
    {
        QList<int> shown;
        QVERIFY(openLog([&] {
            auto* pages = in<QTabWidget>(testLog(), "Pages");
            auto* setupBox = in<QComboBox>(testLog(), "SetupBox");
            setupBox->setFocus(Qt::TabFocusReason);
            QTest::keyClick(setupBox, Qt::Key_Tab, Qt::ControlModifier);
            shown << pages->currentIndex();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
            shown << pages->currentIndex();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            shown << pages->currentIndex();
            table("PropellersTable")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
            shown << pages->currentIndex();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
            shown << pages->currentIndex();
            in<QComboBox>(testLog(), "UnitBox")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(testLog(), Qt::Key_M, Qt::AltModifier);
            shown << pages->currentIndex();
            QTest::keyClick(testLog(), Qt::Key_N, Qt::AltModifier);
            shown << pages->currentIndex();
        }));
        QCOMPARE(shown, QList<int>({1, 2, 1, 0, 5, 2, 0}));
    }

    // Escape cancels a form, keeping nothing of it; the next Escape closes
    // the window. The form's Cancel has an access key.
    void escapeCancelsTheFormThenClosesTheWindow()
    {
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        bool formGone = false;
        bool logStillOpen = false;
        int setups = -1;
        QString cancelCaption;
        bool closedByEscape = false;
        const bool opened = openLog([&] {
            QVERIFY(driveForm([] { QTest::keyClick(testLog(), Qt::Key_A, Qt::AltModifier); },
                              [&](RecordDialog* form) {
                                  cancelCaption = in<QPushButton>(form, "CancelButton")->text();
                                  auto* name = in<QLineEdit>(form, "SetupName");
                                  name->setFocus(Qt::TabFocusReason);
                                  QTest::keyClicks(name, QStringLiteral("Ski boat"));
                                  QTest::keyClick(name, Qt::Key_Escape);
                                  formGone = QTest::qWaitFor([form] { return !form->isVisible(); }, 1000);
                              }));
            setups = in<QComboBox>(testLog(), "SetupBox")->count();
            logStillOpen = testLog()->isVisible();
            in<QComboBox>(testLog(), "SetupBox")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closedByEscape = !testLog()->isVisible();
        });
        QVERIFY(opened);
        QVERIFY(formGone);
        QCOMPARE(setups, 0);
        QVERIFY(logStillOpen);
        QVERIFY(closedByEscape);
        QCOMPARE(cancelCaption, QStringLiteral("C&ancel"));
    }

    // Return in a field saves the form, as its Save button does; in the
    // notes it starts a new line.
    void returnInAFieldSavesTheForm()
    {
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        QString setupShown;
        QString notesTyped;
        QVERIFY(openLog([&] {
            QVERIFY(driveForm([] { QTest::keyClick(testLog(), Qt::Key_A, Qt::AltModifier); },
                              [&](RecordDialog* form) {
                                  auto* notes = in<QPlainTextEdit>(form, "SetupNotes");
                                  notes->setFocus(Qt::TabFocusReason);
                                  QTest::keyClicks(notes, QStringLiteral("two aboard"));
                                  QTest::keyClick(notes, Qt::Key_Return);
                                  QTest::keyClicks(notes, QStringLiteral("full tank"));
                                  notesTyped = notes->toPlainText();
                                  QTest::keyClicks(in<QLineEdit>(form, "SetupName"), QStringLiteral("Ski boat"));
                                  auto* ratio = in<QLineEdit>(form, "GearRatio");
                                  ratio->setFocus(Qt::TabFocusReason);
                                  QTest::keyClicks(ratio, QStringLiteral("2"));
                                  QTest::keyClick(ratio, Qt::Key_Return);
                                  (void)QTest::qWaitFor([form] { return !form->isVisible(); }, 1000);
                              }));
            setupShown = in<QComboBox>(testLog(), "SetupBox")->currentText();
        }));
        QCOMPARE(notesTyped, QStringLiteral("two aboard\nfull tank"));
        QCOMPARE(setupShown, QStringLiteral("Ski boat"));
    }

    // A run's date is taken in the regional short form or in ISO; the
    // table and the form show it as stored; an impossible date is named.
    void datesTypedAsTheRegionAndIsoWrites_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");    // in the runs table, empty when refused
        QTest::addColumn<QString>("message");  // the box, empty when taken
        QTest::newRow("german date and time") << "de_DE"
                                              << "14.06.2026 10:32"
                                              << "2026-06-14 10:32"
                                              << "";
        QTest::newRow("german date only") << "de_DE"
                                          << "14.06.2026"
                                          << "2026-06-14"
                                          << "";
        QTest::newRow("iso under german settings") << "de_DE"
                                                   << "2026-06-14T10:32"
                                                   << "2026-06-14 10:32"
                                                   << "";
        QTest::newRow("american date and time") << "en_US"
                                                << "6/14/2026 10:32"
                                                << "2026-06-14 10:32"
                                                << "";
        QTest::newRow("german 31 february") << "de_DE"
                                            << "31.02.2026"
                                            << ""
                                            << "There is no 31 February.";
        QTest::newRow("iso 31 february") << "de_DE"
                                         << "2026-02-31"
                                         << ""
                                         << "There is no 31 February.";
        QTest::newRow("words") << "de_DE"
                               << "tomorrow"
                               << ""
                               << "The date and time \"tomorrow\" is not of the form 14.06.2026 10:32 or "
                                  "2026-06-14T10:32.";
    }
    void datesTypedAsTheRegionAndIsoWrites()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        QLocale::setDefault(QLocale(locale));
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        QStringList dates;
        QString fieldShows;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            showPage(0);
            QVERIFY(fillForm([] { QTest::keyClick(testLog(), Qt::Key_R, Qt::AltModifier); },
                             {{"RunDateTime", typed},
                              {"RunPropeller", QStringLiteral("A")},
                              {"Rpm", QStringLiteral("5500")},
                              {"SpeedOneWay", QStringLiteral("80")}}));
            dates = column("RunsTable", 0);
            if (dates.isEmpty())
                return;
            // The form of the run shows the date as the log keeps it.
            table("RunsTable")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(table("RunsTable"), Qt::Key_Home, Qt::ControlModifier);
            QVERIFY(driveForm([] { press("EditRunButton"); },
                              [&](RecordDialog* form) { fieldShows = in<QLineEdit>(form, "RunDateTime")->text(); }));
        }));
        if (message.isEmpty()) {
            QCOMPARE(dates, QStringList({shown}));
            QCOMPARE(fieldShows, QString(shown).replace(QLatin1Char(' '), QLatin1Char('T')));
            QCOMPARE(answerer.boxes().size(), std::size_t{0});
        } else {
            QCOMPARE(dates, QStringList());
            QCOMPARE(answerer.boxes().size(), std::size_t{1});
            QCOMPARE(answerer.boxes()[0].text, message);
        }
    }

    // A reading the log's figures cannot carry is refused in the form,
    // naming the field, instead of being stored and failing the setup's
    // comparison later. A tiny pitch and a huge gear ratio keep the
    // theoretical speed of an RPM of 9.2E18 ordinary.
    void readingBeyondArithmeticIsRefused_data()
    {
        QTest::addColumn<QString>("pitch");
        QTest::addColumn<QString>("gearRatio");
        QTest::addColumn<QString>("rpm");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("message");
        QTest::newRow("RPM past whole RPM's range") << "1E-12"
                                                    << "1E12"
                                                    << "9.2E18"
                                                    << "50"
                                                    << "The RPM is too large to be worked out.";
        QTest::newRow("speed past hundredths' range") << "21"
                                                      << "2"
                                                      << "5500"
                                                      << "2E16"
                                                      << "The speed one way is too large to be worked out.";
    }
    void readingBeyondArithmeticIsRefused()
    {
        QFETCH(QString, pitch);
        QFETCH(QString, gearRatio);
        QFETCH(QString, rpm);
        QFETCH(QString, speed);
        QFETCH(QString, message);
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        int runs = -1;
        QVERIFY(openLog([&] {
            addSetup(QStringLiteral("Ski boat"), gearRatio, QString(), QString());
            addPropeller(QStringLiteral("A"), pitch, false);
            addRun({"A", rpm, speed, QString(), "km/h", QString(), QString(), QString()});
            runs = table("RunsTable")->model()->rowCount();
        }));
        QCOMPARE(runs, 0);
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QCOMPARE(answerer.boxes()[0].text, message);
    }

    // A required number left empty is asked for, not called "not a number".
    void emptyPitchIsAskedFor()
    {
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        int propellers = -1;
        QVERIFY(openLog([&] {
            addSetup(QStringLiteral("Ski boat"), QStringLiteral("2"), QString(), QString());
            addPropeller(QStringLiteral("A"), QString(), false);
            propellers = table("PropellersTable")->model()->rowCount();
        }));
        QCOMPARE(propellers, 0);
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QCOMPARE(answerer.boxes()[0].text, QStringLiteral("Type the pitch."));
    }

    // "Use in calculator" closes the log and shows the calculator with the
    // run worked out and says what it wrote; "Calculate slip" afterwards
    // divides by the run's theoretical speed.
    void useInCalculatorWorksTheRunOut()
    {
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        bool closedByIt = false;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            addRun(runCases()[1]);  // B: 23 in cupped, 5400 RPM, 50 mph one way: 80.45 km/h, slip 18.61
            showPage(0);
            table("RunsTable")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(table("RunsTable"), Qt::Key_Home, Qt::ControlModifier);
            press("UseInCalculatorButton");
            closedByIt = !testLog()->isVisible();
        }));
        QVERIFY(closedByIt);
        // 2.54 x 23 x 60 x 5400 / 2 / 100000 + 4.2 cupped, slip 0.
        QCOMPARE(in<QLabel>(Form1, "StaticText1")->text(), QStringLiteral("98.84"));
        QCOMPARE(in<QLabel>(Form1, "StaticText5")->text(), QStringLiteral("18.61"));
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QCOMPARE(answerer.boxes()[0].text,
                 QStringLiteral("The run is in the calculator: pitch 23, gear ratio 2, 5400 RPM, GPS speed 80.45 km/h "
                                "(its two-way speed), cupped. Its speeds and slip are worked out with the slip in "
                                "\"0\"."));
        Form1->Schlupf1Click();
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QCOMPARE(in<QLabel>(Form1, "StaticText5")->text(), QStringLiteral("18.61"));
    }

    // The chart's table of points shows its last column, the slip, whole.
    void chartTableShowsTheWholeSlipColumn()
    {
        int slipRight = 0;
        int viewportWidth = 0;
        int slipWidth = 0;
        int slipNeeds = 0;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            for (const RunCase& run : runCases())
                addRun(run);
            // As narrow as a 1600 by 1200 screen leaves it at scale 2.
            testLog()->resize(700, 500);
            showPage(3);
            QTableView* points = table("PointsTable");
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QHeaderView* header = points->horizontalHeader();
            slipRight = header->sectionViewportPosition(4) + header->sectionSize(4);
            viewportWidth = points->viewport()->width();
            slipWidth = header->sectionSize(4);
            slipNeeds =
                std::max(static_cast<QAbstractItemView*>(points)->sizeHintForColumn(4), header->sectionSizeHint(4));
        }));
        QVERIFY2(slipRight <= viewportWidth, qPrintable(QStringLiteral("%1 > %2").arg(slipRight).arg(viewportWidth)));
        QVERIFY2(slipWidth >= slipNeeds, qPrintable(QStringLiteral("%1 < %2").arg(slipWidth).arg(slipNeeds)));
    }

    // The window and its buttons are on a 1600 by 1200 screen, at scale 2
    // too (800 by 600).
    void windowFitsTheScreen()
    {
        QRect screen;
        QRect window;
        QRect closeButton;
        QVERIFY(openLog([&] {
            screen = testLog()->screen()->availableGeometry();
            window = testLog()->frameGeometry();
            QPushButton* close = in<QPushButton>(testLog(), "Button1");
            closeButton = QRect(close->mapToGlobal(QPoint(0, 0)), close->size());
        }));
        QVERIFY2(screen.contains(window),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(window.width())
                                .arg(window.height())
                                .arg(screen.width())
                                .arg(screen.height())));
        QVERIFY(screen.contains(closeButton));
    }

    // Long warnings are written out in full below the runs table.
    void longWarningsAreWrittenOutBelowTheTable()
    {
        QString cell;
        QString below;
        bool wraps = false;
        bool fits = false;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            addRun(runCases()[4]);  // C: outside the WOT range, negative slip
            showPage(0);
            table("RunsTable")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(table("RunsTable"), Qt::Key_Home, Qt::ControlModifier);
            cell = row("RunsTable", 0)[9];
            auto* label = in<QLabel>(testLog(), "RunWarnings");
            QVERIFY(label);
            below = label->text();
            wraps = label->wordWrap() && label->isVisible();
            fits = label->heightForWidth(label->width()) <= label->height() &&
                   label->geometry().right() <= label->parentWidget()->width();
        }));
        QVERIFY(!cell.isEmpty());
        --s_runsTyped;
        QCOMPARE(below, QStringLiteral("Run of %1: %2.").arg(nextRunTime(), cell));
        QVERIFY(wraps);
        QVERIFY(fits);
    }

    // The comparison's speed headings name the unit the speeds are in.
    void comparisonSpeedHeadingsCarryTheUnit()
    {
        QStringList headings;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            addRun(runCases()[0]);
            auto* unit = in<QComboBox>(testLog(), "UnitBox");
            unit->setCurrentIndex(1);  // mph
            showPage(2);
            QAbstractItemModel* model = table("ComparisonTable")->model();
            for (int c : {2, 3})
                headings << model->headerData(c, Qt::Horizontal).toString();
            auto* sort = in<QComboBox>(testLog(), "SortBox");
            headings << sort->itemText(2);
            unit->setCurrentIndex(2);  // knots
            headings << model->headerData(2, Qt::Horizontal).toString();
        }));
        QCOMPARE(headings,
                 QStringList({"Best speed (mph)", "Average speed (mph)", "Best speed (mph)", "Best speed (knots)"}));
    }

    // The chart's lines and markers stand out from its background by 3:1,
    // its texts by 4.5:1, in the dark palette and the light one; red stays
    // red rather than turning salmon.
    void chartColoursStandOut_data() { lightAndDarkRows(); }
    void chartColoursStandOut()
    {
        QFETCH(bool, dark);
        const QPalette palette =
            dark ? velkaro::testing_support::DarkPalette() : QApplication::style()->standardPalette();
        const QColor base = palette.color(QPalette::Base);
        QStringList faint;
        const auto check = [&](const QString& what, const QColor& colour, double least) {
            const double ratio = velkaro::ui::ContrastRatio(colour, base);
            if (ratio < least)
                faint << QStringLiteral("%1 %2 on %3: %4").arg(what, colour.name(), base.name()).arg(ratio);
        };
        check(QStringLiteral("grid"), velkaro::ui::GridColour(palette), 3.0);
        check(QStringLiteral("text"), palette.color(QPalette::Text), 4.5);
        for (int i = 0; i < 10; ++i)
            check(QStringLiteral("series %1").arg(i), velkaro::ui::SeriesColour(i, base), 3.0);
        QCOMPARE(faint, QStringList());
        const QColor red = velkaro::ui::SeriesColour(1, base).toHsv();
        QVERIFY2(red.hsvHue() <= 5 || red.hsvHue() >= 355, qPrintable(red.name()));
        QVERIFY2(red.hsvSaturationF() >= 0.7, qPrintable(red.name()));
    }

    // A run set aside is set back from the others, yet its text stands out
    // from the table by 4.5:1 in the light palette and the dark one.
    void setAsideRowsAreReadable_data() { lightAndDarkRows(); }
    void setAsideRowsAreReadable()
    {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        const QPalette palette =
            dark ? velkaro::testing_support::DarkPalette() : QApplication::style()->standardPalette();
        QApplication::setPalette(palette);
        velkaro::ui::PagedRowsModel model({QStringLiteral("Date and time")});
        velkaro::ui::ShownRow aside;
        aside.cells = {QStringLiteral("2026-06-14 10:00")};
        aside.dimmed = true;
        velkaro::ui::ShownRow counted;
        counted.id = 1;
        counted.cells = {QStringLiteral("2026-06-14 10:10")};
        velkaro::ui::ShowRows(&model, {aside, counted});
        while (model.canFetchMore({}))
            model.fetchMore({});
        const QVariant dimmed = model.index(0, 0).data(Qt::ForegroundRole);
        const QVariant plain = model.index(1, 0).data(Qt::ForegroundRole);
        QApplication::setPalette(before);
        QVERIFY(dimmed.canConvert<QColor>());
        QVERIFY(!plain.isValid());
        const QColor text = palette.color(QPalette::Text);
        const QColor base = palette.color(QPalette::Base);
        const QColor seen = dimmed.value<QColor>();
        QVERIFY2(velkaro::ui::ContrastRatio(seen, base) >= 4.5, qPrintable(seen.name()));
        QVERIFY2(velkaro::ui::ContrastRatio(seen, base) < velkaro::ui::ContrastRatio(text, base),
                 qPrintable(seen.name()));
        QVERIFY(model.index(0, 0).data(Qt::FontRole).value<QFont>().italic());
    }

    // The propeller form's Cupped box stands out from the form by 3:1, in
    // the dark palette and the light one: its edge, not only its tick.
    void checkBoxStandsOut_data() { lightAndDarkRows(); }
    void checkBoxStandsOut()
    {
        QFETCH(bool, dark);
        using Form = velkaro::ui::RecordDialog;
        const QPalette palette =
            dark ? velkaro::testing_support::DarkPalette() : QApplication::style()->standardPalette();
        // The label first, as in the real form: the box has no focus frame.
        Form form(QStringLiteral("Add propeller"),
                  {{"PropellerLabel", "&Label", Form::Kind::Text, {}, QString()},
                   {"Cupped", "&Cupped", Form::Kind::Check, {}, QString()}},
                  nullptr);
        form.setPalette(palette);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* box = form.findChild<QCheckBox*>(QStringLiteral("Cupped"));
        QVERIFY(box && !box->hasFocus());
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect edge = box->style()
                               ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                               .translated(box->mapTo(&form, QPoint(0, 0)));
        const QImage image = form.grab().toImage();
        const qreal scale = image.devicePixelRatio();
        const QColor background = palette.color(QPalette::Window);
        int pixels = 0;
        int standingOut = 0;
        double faintest = 21;
        const auto look = [&](int x, int y) {
            const QColor seen = image.pixelColor(QPoint(qRound(x * scale), qRound(y * scale)));
            const double ratio = velkaro::ui::ContrastRatio(seen, background);
            faintest = std::min(faintest, ratio);
            ++pixels;
            standingOut += ratio >= velkaro::ui::kLineContrast ? 1 : 0;
        };
        for (int x = edge.left(); x <= edge.right(); ++x) {
            look(x, edge.top());
            look(x, edge.bottom());
        }
        for (int y = edge.top() + 1; y < edge.bottom(); ++y) {
            look(edge.left(), y);
            look(edge.right(), y);
        }
        QVERIFY2(pixels > 0 && standingOut == pixels,
                 qPrintable(QStringLiteral("%1 of %2 edge pixels stand out; the faintest by %3:1")
                                .arg(standingOut)
                                .arg(pixels)
                                .arg(faintest)));
    }

    // A run goes into the calculator's fields; the calculator's fields start
    // a new run.
    void toAndFromTheCalculator()
    {
        ModalAnswerer answerer;
        driveTheLogOurselves(answerer);
        QStringList fields;
        QVERIFY(openLog([&] {
            typeTheBoat(QStringLiteral("2"));
            addRun(runCases()[1]);  // B, cupped, 50 mph one way
            table("RunsTable")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(table("RunsTable"), Qt::Key_Home, Qt::ControlModifier);
            press("UseInCalculatorButton");
        }));
        fields = velkaro::testing_support::AlignmentFields(Form1);
        // Edit1 RPM, Edit2 slip (untouched), Edit3 gear ratio, Edit4 pitch, Edit5 GPS km/h.
        QCOMPARE(fields, QStringList({"5400", "0", "2", "23", "80.45"}));
        QVERIFY(in<QCheckBox>(Form1, "CheckBox1")->isChecked());

        in<QLineEdit>(Form1, "Edit1")->setText(QStringLiteral("5300"));
        in<QLineEdit>(Form1, "Edit5")->setText(QStringLiteral("79"));
        QStringList runs;
        QVERIFY(openLog([&] {
            QVERIFY(fillForm([] { press("RunFromCalculatorButton"); }, {}));
            runs = column("RunsTable", 2);
            QCOMPARE(row("RunsTable", 1)[1], QStringLiteral("B"));  // the calculator's pitch and cup
        }));
        QCOMPARE(runs, QStringList({"5400", "5300"}));
    }
};

// On a screen of 1600 by 1200 pixels, which the "_scale2" run sees as 800
// by 600: the size the window must fit.
int main(int argc, char* argv[])
{
    // Beside the test, not in the temporary folder: the platform's options
    // are split at every ':', so the path must be relative, and on Windows
    // the temporary folder may be on another drive.
    QTemporaryDir platformFolder(QDir::current().filePath(QStringLiteral("screen-XXXXXX")));
    // ctest's preset asks for the offscreen platform by name: that one gets
    // the screen too; a platform chosen with its own options is left alone.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "offscreen") && platformFolder.isValid()) {
        const QString config = platformFolder.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly) &&
            file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1600, "height": 1200,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") > 0) {
            file.close();
            const QString relative = QDir::current().relativeFilePath(config);
            if (!relative.contains(QLatin1Char(':')))
                qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(relative));
        }
    }
    velkaro::testing_support::UseOffscreenPlatformUnlessChosen();
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TrialLogWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "trial_log_window_test.moc"
