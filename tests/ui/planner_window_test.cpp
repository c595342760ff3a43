// The propeller planner, driven as a user drives it: opened through the
// calculator's Action menu, typed into, closed again, with the calculator's
// fields looked at before and after.

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <vector>

#include "main_window.h"
#include "modal_answerer.h"
#include "planner_window.h"
#include "text_box.h"
#include "window_set.h"
#include "window_test.h"

using velkaro::testing_support::ModalAnswerer;
using velkaro::testing_support::RunWhileModal;
using velkaro::ui::TPlannerForm;

// Each test fills the calculator with typeMain, opens the planner through openPlanner, acts on it
// with type, choose and key clicks, and compares the label texts that shown and solved read back.
// The windows are shared state reached through Form1: init starts the program under German
// settings before each test and cleanup destroys the windows after it. The planner is modal, so
// whatever happens in it runs inside the lambda given to openPlanner, and what should outlive it
// is copied into locals of the test. Longer sessions sit in the boaterCases table, which
// boaterSessions runs row by row.
class PlannerWindowTest : public QObject {
    Q_OBJECT

private:
    // Asked of Form1 at every use and not kept, because cleanup destroys the windows between tests
    // and a stored pointer would dangle.
    static TPlannerForm* planner() { return Form1->planner(); }

    template <class Control>
    static Control* in(QWidget* window, const char* name)
    {
        return velkaro::testing_support::ControlOf<Control>(window, name);
    }
    static QMenu* actionMenu() { return velkaro::testing_support::ActionMenu(); }
    // The two windows number their fields differently: the pitch is Edit4 in the calculator and
    // Edit1 in the planner, so a name means nothing without its window.
    static QLineEdit* mainField(const char* name) { return in<QLineEdit>(Form1, name); }
    static QLineEdit* field(const char* name) { return in<QLineEdit>(planner(), name); }
    // The label must exist, since the pointer is used unchecked; shownIfAny takes a name that may
    // be missing.
    static QString shown(const char* name) { return in<QLabel>(planner(), name)->text(); }
    // The calculator has a StaticText1 of its own, which tests read through Form1; this one is the
    // planner's result, or "no solution".
    static QString solved() { return shown("StaticText1"); }

    // Replaces a field's content by key events, so the planner reacts after each character as it
    // would for a user. The field must be visible and the planner active, or the focus does not
    // arrive.
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus(Qt::TabFocusReason);
        // Without the selection the new characters would be added to the old text.
        e->selectAll();
        // keyClicks sends nothing for an empty text, so the old content would stay; Delete removes
        // the selection instead.
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
    }

    // Sets the texts directly, since here the calculator's fields are just the starting point. The
    // arguments run pitch, gear ratio, RPM, slip, which is Edit4, Edit3, Edit1, Edit2.
    static void typeMain(const QString& pitch, const QString& gear, const QString& rpm, const QString& slip)
    {
        mainField("Edit4")->setText(pitch);
        mainField("Edit3")->setText(gear);
        mainField("Edit1")->setText(rpm);
        mainField("Edit2")->setText(slip);
    }

    // A snapshot to compare before and after, in typeMain's order, then the speed field Edit5 and
    // the cup state as a word. The cup state comes last because a boater case picks it out with
    // last().
    static QStringList mainFields()
    {
        return {mainField("Edit4")->text(),
                mainField("Edit3")->text(),
                mainField("Edit1")->text(),
                mainField("Edit2")->text(),
                mainField("Edit5")->text(),
                in<QCheckBox>(Form1, "CheckBox1")->isChecked() ? QStringLiteral("cupped") : QStringLiteral("plain")};
    }

    // The calculator's result labels, kept apart from mainFields so that a test can show that the
    // inputs changed while the results did not.
    static QStringList mainResults()
    {
        QStringList texts;
        for (const char* name : {"StaticText1", "StaticText2", "StaticText3", "StaticText5"})
            texts << in<QLabel>(Form1, name)->text();
        return texts;
    }

    // One row of the pitch table: pitch, RPM, speed, mark.
    static QStringList tableRow(int row)
    {
        QStringList cells;
        // The labels are numbered row by row from Label30, four to a row: row 3 starts at 30 + 3 x
        // 4 = Label42, and its mark is Label45.
        for (int column = 0; column < TPlannerForm::kTableColumns; ++column)
            cells << shown(qPrintable(QStringLiteral("Label%1").arg(30 + row * TPlannerForm::kTableColumns + column)));
        return cells;
    }

    // Opens the planner through the menu, runs `whileOpen`, closes it.
    static bool openPlanner(const std::function<void()>& whileOpen)
    {
        QAction* item = actionMenu()->findChild<QAction*>(QStringLiteral("Propellerplanen1"));
        // Triggering the item blocks while the planner is open, so the second lambda is run by a
        // timer inside the planner's own event loop. The result is true when the planner was the
        // active modal window and is hidden again.
        return RunWhileModal(
            planner(),
            [item] { item->trigger(); },
            [&] {
                // Keys go where a user's would: to the active window.
                // The offscreen platform leaves the main window active under a
                // modal window; a window manager activates the modal one.
                QApplication::setActiveWindow(planner());
                // The focus helpers depend on an active window: QApplication::focusWidget() is
                // null without one.
                if (QTest::qWaitForWindowActive(planner()))
                    whileOpen();
                // Ends the modal loop, without which trigger() would not return. A failed check
                // inside whileOpen returns from that lambda alone, so the close is still reached.
                planner()->close();
            });
    }

    // A label's text, or "<none>" where the window has no such label.
    static QString shownIfAny(const char* name)
    {
        auto* label = in<QLabel>(planner(), name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    static QString focusName()
    {
        // Empty when nothing has the focus, so that a lost focus shows up as a difference in the
        // compared text and not as a crash.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // The pitch table's column, the filled rows only.
    static QString tableColumn(int column)
    {
        QStringList cells;
        // An empty pitch cell marks an unused row. Around the whole pitch 21 the table fills seven
        // of its eight rows, around 19,83 all eight.
        for (int row = 0; row < TPlannerForm::kTableRows; ++row)
            if (const QStringList r = tableRow(row); !r.first().isEmpty())
                cells << r[column];
        return cells.join(QLatin1Char(' '));
    }

    // Selects a quantity or a unit with the keyboard. Choosing a quantity hides its field and
    // shows the field of the one solved for before, so a test must choose first and type into that
    // field afterwards.
    static void choose(const char* radio)
    {
        QRadioButton* choice = in<QRadioButton>(planner(), radio);
        choice->setFocus(Qt::TabFocusReason);
        QTest::keyClick(choice, Qt::Key_Space);
        // On failure this returns from choose and marks the test failed, but the caller goes on
        // with its next step.
        QVERIFY(choice->isChecked());
    }

    // A boater's session each, from 21 / 1,87 / 5500 / 10 % in the
    // calculator, and what it leaves to see.
    struct BoaterCase {
        const char* name;
        std::function<QString()> session;  // runs while the planner is open
        std::function<QString()> after;    // runs once it is closed; may be empty
        // The text of session, followed by a bar and the text of after where there is one.
        QString expected;
    };
    // boaterSessions_data reads this list too, and Qt Test runs data functions before init, when
    // no window is up. Anything that touches a window must therefore stay inside the lambdas.
    static const std::vector<BoaterCase>& boaterCases()
    {
        // Built once and kept, so the reference boaterSessions takes to one case stays valid while
        // its lambdas run.
        static const std::vector<BoaterCase> cases = {
            // An access key of the row solved for must not leave the cursor
            // in another field.
            {"Alt+E solving for speed",
             [] {
                 // The cursor starts in a filled field, so that an access key that did nothing
                 // would let the 80 overwrite the 5500.
                 field("Edit3")->setFocus(Qt::TabFocusReason);
                 QTest::keyClick(planner(), Qt::Key_E, Qt::AltModifier);
                 // Goes to whatever holds the focus after Alt+E. Edit5 is hidden while the speed
                 // is solved for, so that should be the row's radio button, which ignores digits.
                 QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("80"));
                 return field("Edit3")->text() + QLatin1Char('|') + focusName() + QLatin1Char('|') + solved();
             },
             {},
             QStringLiteral("5500|RadioButton5|84,72")},
            {"Alt+R solving for RPM",
             [] {
                 // The same check on another row: with RPM solved for, Edit3 is hidden and Alt+R
                 // has to end on RadioButton3, leaving the 1,87 in Edit2 alone.
                 choose("RadioButton3");
                 field("Edit2")->setFocus(Qt::TabFocusReason);
                 QTest::keyClick(planner(), Qt::Key_R, Qt::AltModifier);
                 QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("80"));
                 return field("Edit2")->text() + QLatin1Char('|') + focusName() + QLatin1Char('|') + solved();
             },
             {},
             QStringLiteral("1,87|RadioButton3|5500")},
            // The cup state goes with the four fields, and the planner says
            // what it took.
            {"Use in calculator carries the cup state",
             [] {
                 QTest::keyClick(in<QCheckBox>(planner(), "CheckBox1"), Qt::Key_Space);
                 QTest::mouseClick(in<QPushButton>(planner(), "Button2"), Qt::LeftButton);
                 // Read while the planner is still open; Label26 may be absent, hence shownIfAny.
                 return solved() + QLatin1Char('|') + shownIfAny("Label26");
             },
             [] {
                 // The first menu action is "Calculate new". It runs after the planner is closed
                 // and must give the same 88,92 the planner showed, which it can only do if the
                 // cup state came across.
                 actionMenu()->actions()[0]->trigger();
                 return mainFields().last() + QLatin1Char('|') + in<QLabel>(Form1, "StaticText1")->text();
             },
             QStringLiteral("88,92|Taken: pitch 21, gear ratio 1,87, RPM 5500, slip 10 %, cupped. Calculate new in "
                            "the calculator applies them.|cupped|88,92")},
            // 0 would become the calculator's default.
            {"Pitch of 0 is no solution",
             [] {
                 type(field("Edit1"), QStringLiteral("0"));
                 return solved() + QLatin1Char('|') + shown("Label12") + QLatin1Char('|') +
                        (in<QPushButton>(planner(), "Button2")->isEnabled() ? "enabled" : "disabled");
             },
             {},
             QStringLiteral("no solution|No solution: the propeller pitch is 0; type a value above 0.|disabled")},
            {"RPM of 0 is no solution",
             [] {
                 type(field("Edit3"), QStringLiteral("0"));
                 return solved() + QLatin1Char('|') +
                        (in<QPushButton>(planner(), "Button2")->isEnabled() ? "enabled" : "disabled");
             },
             {},
             QStringLiteral("no solution|disabled")},
            // The slip the planner shows is a slip it takes, with a warning.
            {"Negative slip it showed is taken",
             [] {
                 // 19 in at 1000 / 2 = 500 turns a minute is 19 x 0,0254 x 500 x 60 / 1000 =
                 // 14,478 km/h without slip, shown as 14,48. The rounding up is what makes the
                 // next slip negative.
                 type(field("Edit1"), QStringLiteral("19"));
                 type(field("Edit2"), QStringLiteral("2"));
                 type(field("Edit3"), QStringLiteral("1000"));
                 type(field("Edit4"), QStringLiteral("0"));
                 choose("RadioButton4");  // the speed 14,48 stays as the field's text
                 // Solving back from 14,48 gives 1 - 14,48 / 14,478, about -0,01 %. It is kept now
                 // because the next choice puts another quantity in the result label.
                 const QString slip = solved();
                 choose("RadioButton1");
                 // The empty part between the two bars is Label12: a negative slip brings a
                 // warning in Label18, not a refusal. The warning is compared up to its first full
                 // stop.
                 return slip + QLatin1Char('|') + solved() + QLatin1Char('|') + shown("Label12") + QLatin1Char('|') +
                        shownIfAny("Label18").section(QLatin1Char('.'), 0, 0);
             },
             {},
             QStringLiteral("-0,01|19||Slip below 0: the boat ran faster than the theory allows")},
            // Rows of whole inches; the fields' own pitch shows the fields' own values.
            {"Pitch table around a solved pitch",
             [] {
                 // Pitch has to be chosen first, as Edit5 is hidden while the speed is solved for.
                 // The pitch is then 21 x 80 / 84,72 = 19,83, which gets a row of its own between
                 // 19 and 20.
                 choose("RadioButton1");
                 type(field("Edit5"), QStringLiteral("80"));
                 QString current;
                 // Finds the row whose pitch is the solved one; current stays empty if there is
                 // none, and the comparison then fails.
                 for (int row = 0; row < TPlannerForm::kTableRows; ++row)
                     if (tableRow(row).first() == solved())
                         current = tableRow(row).mid(0, 3).join(QLatin1Char(' '));
                 return tableColumn(0) + QLatin1Char('|') + current;
             },
             {},
             QStringLiteral("17 18 19 19,83 20 21 22 23|19,83 5500 80,00")},
            {"RPM column the same in knots",
             [] {
                 // Taken before the unit changes. The column holds the RPM for the same speed,
                 // 5500 x 21 / 18 = 6417 for the first row, a ratio of pitches in which the unit
                 // of speed cancels out.
                 const QString kmh = tableColumn(1);
                 choose("RadioButton8");
                 return kmh + QLatin1Char('|') + tableColumn(1);
             },
             {},
             QStringLiteral("6417 6079 5775 5500 5250 5022 4812|6417 6079 5775 5500 5250 5022 4812")},
            // A typed speed is converted, so the solved value stays.
            {"Unit switch converts the typed speed",
             [] {
                 choose("RadioButton7");
                 choose("RadioButton2");  // 52,65 mph stays as the field's text
                 // Read before switching back, since the switch rewrites Edit5.
                 const QString inMph = field("Edit5")->text() + QLatin1Char(' ') + solved();
                 // The way back starts from the field's rounded 52,65, so it ends at 84,71 and not
                 // at the 84,72 first solved. The gear ratio still comes out as 1,87.
                 choose("RadioButton6");
                 return inMph + QLatin1Char('|') + field("Edit5")->text() + QLatin1Char(' ') + solved();
             },
             {},
             QStringLiteral("52,65 1,87|84,71 1,87")},
        };
        return cases;
    }

private slots:
    void initTestCase() { velkaro::testing_support::StartWindowTest(*qApp); }

    void init()
    {
        // Set before the program starts: the tests type and expect a decimal comma, and one case
        // needs the point to be refused.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // When this fails, Qt Test skips the test function, so no test runs without its windows.
        QVERIFY(velkaro::testing_support::StartTheProgram());
    }

    void cleanup()
    {
        // Has to come before the windows are destroyed, while one left open can still be found.
        QCOMPARE(velkaro::testing_support::WindowsLeftOpen(), QString());
        velkaro::ui::DestroyWindowSet();
        QLocale::setDefault(QLocale::c());
    }

    void menuItemWithItsAccessKey()
    {
        QStringList captions;
        for (QAction* a : actionMenu()->actions()) {
            captions << a->text();
            // The items are reached by the marked letters of their captions; a shortcut would be a
            // second way in.
            QVERIFY(a->shortcut().isEmpty());
        }
        QCOMPARE(captions, QStringList({"&Calculate new", "C&alculate slip", "&Plan propeller", "&Test log"}));
        // Both ways of finding an item are fixed here: openPlanner looks this one up by object
        // name, and other tests take "Calculate new" and "Calculate slip" by their positions 0 and
        // 1.
        QCOMPARE(actionMenu()->actions()[2]->objectName(), QStringLiteral("Propellerplanen1"));

        // Alt+A, then P.
        bool opened = RunWhileModal(
            planner(),
            [] {
                QTest::keyClick(Form1, Qt::Key_A, Qt::AltModifier);
                QMenu* menu = actionMenu();
                // The P is sent to the menu itself, so the menu must be up before it is pressed.
                QTRY_VERIFY(menu->isVisible());
                QTest::keyClick(menu, Qt::Key_P);
            },
            [] { planner()->close(); });
        // True only if the keys really brought the planner up as the active modal window.
        QVERIFY(opened);
        QCOMPARE(planner()->windowTitle(), QStringLiteral("Propeller planner - Velkaro V1.2"));
    }

    // Follows one set of numbers through the planner: the speed, the pitch table around it, then
    // the pitch needed for the same speed at other RPM.
    void workedExamples()
    {
        typeMain("21", "1,87", "5500", "10");
        const QStringList before = mainFields();
        QStringList table;
        QString pitch;
        QVERIFY(openPlanner([&] {
            // The calculator's speed field is still 0, so the planner opens solving for the speed;
            // takesTheCalculatorsFieldsWithoutChangingThem covers the other start.
            QCOMPARE(planner()->solvingFor(), velkaro::PlanQuantity::Speed);
            QCOMPARE(solved(), QStringLiteral("84,72"));
            QCOMPARE(shown("Label11"), QStringLiteral("km/h"));
            // Cells are joined by spaces; trimming drops the space an empty mark leaves and
            // reduces an unused row to nothing, so it is skipped. The third cell is the speed at
            // unchanged RPM: 84,716 x 18 / 21 = 72,61.
            for (int row = 0; row < TPlannerForm::kTableRows; ++row)
                if (const QString cells = tableRow(row).join(QLatin1Char(' ')).trimmed(); !cells.isEmpty())
                    table << cells;
            // Solve for pitch: the speed solved so far stays as the field's text.
            choose("RadioButton1");
            QCOMPARE(field("Edit5")->text(), QStringLiteral("84,72"));
            QVERIFY(field("Edit5")->isVisible());
            QVERIFY(!field("Edit1")->isVisible());
            // The speed stays at 84,72, so more RPM needs less pitch: 21 x 5500 / 5800 = 19,91.
            type(field("Edit3"), QStringLiteral("5800"));
            pitch = solved();
        }));
        // RPM at the same speed: 5500 x 21 / pitch; 4812,5 rounds to even.
        QCOMPARE(table,
                 QStringList({"18 6417 72,61",
                              "19 6079 76,65",
                              "20 5775 80,68",
                              "21 5500 84,72 current",
                              "22 5250 88,75",
                              "23 5022 92,78",
                              "24 4812 96,82"}));
        QCOMPARE(pitch, QStringLiteral("19,91"));
        // Closing without pressing Button2 must leave the calculator as it was, though 5800 was
        // typed into the planner.
        QCOMPARE(mainFields(), before);
    }

    // Each row names the choice, the field it hides and the value that must come back when the
    // other four are given, so the five solutions are checked against each other.
    void solvesEachQuantity_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("result");
        // From 21 / 1,87 / 5500 / 10 % and 84,72 km/h.
        QTest::newRow("pitch") << "RadioButton1"
                               << "Edit1"
                               << "21";
        QTest::newRow("gear ratio") << "RadioButton2"
                                    << "Edit2"
                                    << "1,87";
        QTest::newRow("RPM") << "RadioButton3"
                             << "Edit3"
                             << "5500";
        QTest::newRow("slip") << "RadioButton4"
                              << "Edit4"
                              << "10";
        QTest::newRow("speed") << "RadioButton5"
                               << "Edit5"
                               << "84,72";
    }

    void solvesEachQuantity()
    {
        QFETCH(QString, choice);
        QFETCH(QString, edit);
        QFETCH(QString, result);
        typeMain("21", "1,87", "5500", "10");
        QVERIFY(openPlanner([&] {
            // The rounded speed is a little above the exact 84,716, so the slip solves to 9,996 %
            // and the RPM to 5500,2; both return to 10 and 5500 when rounded for display.
            field("Edit5")->setText(QStringLiteral("84,72"));
            choose(qPrintable(choice));
            QCOMPARE(solved(), result);
            // The field of the quantity solved for gives way to the result.
            QVERIFY(!in<QLineEdit>(planner(), qPrintable(edit))->isVisible());
            QCOMPARE(shown("Label12"), QString());
        }));
    }

    // One open planner goes through the units with the speed solved for. The cup is switched on in
    // knots and must survive the change back to km/h, where it gives 88,92 and not 84,72.
    void unitsAndCup()
    {
        typeMain("21", "1,87", "5500", "10");
        QStringList seen;
        QVERIFY(openPlanner([&] {
            choose("RadioButton7");
            seen << solved() << shown("Label11") << shown("Label24");
            choose("RadioButton8");
            seen << solved() << shown("Label11");
            QTest::keyClick(in<QCheckBox>(planner(), "CheckBox1"), Qt::Key_Space);
            seen << solved();
            choose("RadioButton6");
            seen << solved();
        }));
        QCOMPARE(
            seen,
            QStringList({"52,65", "mph", "What-if: speed in mph at same RPM", "45,75", "knots", "48,01", "88,92"}));
    }

    void takesTheCalculatorsFieldsWithoutChangingThem()
    {
        // The leading space and the extra zero are deliberate: the planner shows them tidied as 21
        // and 1,87, while the calculator must keep its own spelling.
        typeMain(" 21", "1,870", "5500", "10");
        // A speed other than 0 here is what makes the planner open solving for the slip.
        mainField("Edit5")->setText(QStringLiteral("80"));
        in<QCheckBox>(Form1, "CheckBox1")->setChecked(true);
        const QStringList before = mainFields();
        QStringList taken;
        QVERIFY(openPlanner([&] {
            for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
                taken << field(name)->text();
            QVERIFY(in<QCheckBox>(planner(), "CheckBox1")->isChecked());
            QVERIFY(in<QRadioButton>(planner(), "RadioButton6")->isChecked());
            // A GPS speed asks for the slip, as "Calculate slip" does, but
            // through the speed relation: the cup bonus comes off the speed.
            QCOMPARE(planner()->solvingFor(), velkaro::PlanQuantity::Slip);
            // Without slip the speed would be 94,13 km/h, and the cup adds 88,92 - 84,72 = 4,20.
            // That leaves 80 - 4,20 = 75,80, and 1 - 75,80 / 94,13 is 19,47 %.
            QCOMPARE(solved(), QStringLiteral("19,47"));
        }));
        QCOMPARE(taken, QStringList({"21", "1,87", "5500", "10", "80"}));
        QCOMPARE(mainFields(), before);
    }

    void emptyCalculatorOpensCleanAndZerosAreNotDefaults()
    {
        // The calculator as it starts: every field 0.
        QVERIFY(openPlanner([] {
            QStringList fields;
            for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
                fields << field(name)->text();
            // The calculator's zeros arrive as empty fields, not as zeros to be corrected.
            QCOMPARE(fields, QStringList({"", "", "", "", ""}));
            QCOMPARE(solved(), QStringLiteral("no solution"));
            QCOMPARE(shown("Label12"),
                     QStringLiteral("Type the four values you know; the one chosen under Solve for is worked out as "
                                    "you type."));
            // An empty field is not marked as faulty on opening; one the user has emptied is, as
            // the "empty" row of the next test shows.
            QVERIFY(!field("Edit1")->property("faulty").toBool());
            QVERIFY(!in<QPushButton>(planner(), "Button2")->isEnabled());
            // Row 3 is where the current pitch stands when there is a solution, so it is the row
            // to find blank.
            QCOMPARE(tableRow(3), QStringList({"", "", "", ""}));
            // Zeros typed in are no defaults.
            for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4"})
                type(field(name), QStringLiteral("0"));
            // Pitch, gear ratio and RPM are all 0 by now; the message names the first of them.
            QCOMPARE(shown("Label12"), QStringLiteral("No solution: the propeller pitch is 0; type a value above 0."));
            QVERIFY(!in<QPushButton>(planner(), "Button2")->isEnabled());
        }));
    }

    // Each row spoils one field of a set that solves, and gives the whole message expected. Texts
    // that cannot be read as a value are reported under the field's name, and values that can be
    // read but lead nowhere as "No solution".
    void noSolutionSaysSoAndTouchesNothingElse_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("why");
        QTest::newRow("slip of 100") << "Edit4"
                                     << "100"
                                     << "No solution: the slip must be below 100 %.";
        // Refused and not guessed at: the point is the thousands separator in German settings.
        QTest::newRow("point under German settings")
            << "Edit2"
            << "1.87"
            << "Gear ratio: the regional decimal separator is a comma; type 1,87.";
        QTest::newRow("letters") << "Edit2"
                                 << "1,8x"
                                 << "Gear ratio: not a number; type digits only, such as 1,87.";
        QTest::newRow("empty") << "Edit1"
                               << ""
                               << "Propeller pitch: type a value.";
        // A minus sign is refused for the RPM, while a slip may be negative, as one of the boater
        // sessions shows.
        QTest::newRow("negative") << "Edit3"
                                  << "-5500"
                                  << "RPM: cannot be negative; type a value above 0.";
        QTest::newRow("zero gear ratio") << "Edit2"
                                         << "0"
                                         << "No solution: the gear ratio is 0; type a value above 0.";
        // The text is a valid number, so it passes the reading and has to be caught by the
        // calculation.
        QTest::newRow("out of range") << "Edit1"
                                      << "1E300"
                                      << "No solution: the numbers are out of range; check the propeller pitch.";
    }

    void noSolutionSaysSoAndTouchesNothingElse()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, why);
        typeMain("21", "1,87", "5500", "10");
        QVERIFY(openPlanner([&] {
            // Collected before the bad text goes in, to show afterwards that the planner rewrote
            // none of the neighbouring fields.
            QStringList others;
            for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4"})
                if (edit != QLatin1String(name))
                    others << field(name)->text();
            type(in<QLineEdit>(planner(), qPrintable(edit)), typed);
            QCOMPARE(solved(), QStringLiteral("no solution"));
            QCOMPARE(shown("Label12"), why);
            QCOMPARE(in<QLabel>(planner(), "StaticText1")->accessibleDescription(), why);
            QStringList after;
            for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4"})
                if (edit != QLatin1String(name))
                    after << field(name)->text();
            QCOMPARE(after, others);
            // The bad text stays as typed, so the user can correct it.
            QCOMPARE(in<QLineEdit>(planner(), qPrintable(edit))->text(), typed);
            QVERIFY(!in<QPushButton>(planner(), "Button2")->isEnabled());
            // The field at fault is marked, for the eye and for screen readers.
            for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4"}) {
                // Checked on all four fields, so a mark on a second field fails as surely as a
                // missing one.
                const bool atFault = edit == QLatin1String(name);
                QCOMPARE(field(name)->property("faulty").toBool(), atFault);
                QCOMPARE(field(name)->accessibleDescription(), atFault ? why : QString());
            }
            // Typed right again, it solves again.
            type(field("Edit1"), QStringLiteral("21"));
            // All four are typed again whichever was spoiled, so every data row returns to the
            // same 84,72.
            type(field("Edit4"), QStringLiteral("10"));
            type(field("Edit2"), QStringLiteral("1,87"));
            type(field("Edit3"), QStringLiteral("5500"));
            QCOMPARE(solved(), QStringLiteral("84,72"));
            QVERIFY(!in<QLineEdit>(planner(), qPrintable(edit))->property("faulty").toBool());
        }));
    }

    void rpmRangeMarksPitches()
    {
        typeMain("21", "1,87", "5500", "10");
        QStringList marks;
        QString problem;
        QString suggestion;
        QVERIFY(openPlanner([&] {
            // For the same speed, pitches 20 to 23 need 5775, 5500, 5250 and 5022 RPM and lie
            // within 5000 to 5800; 19 needs 6079 and 24 needs 4812, so they get no mark.
            type(field("Edit6"), QStringLiteral("5000"));
            type(field("Edit7"), QStringLiteral("5800"));
            for (int row = 0; row < TPlannerForm::kTableRows; ++row) {
                marks << tableRow(row).last();
                // Whole in its column, in the font it is drawn in (Windows'
                // sets the longest mark wider than the column's width).
                const QString name = QStringLiteral("Label%1").arg(30 + row * TPlannerForm::kTableColumns + 3);
                auto* cell = in<QLabel>(planner(), qPrintable(name));
                QVERIFY2(QFontMetrics(cell->font()).horizontalAdvance(cell->text()) <= cell->contentsRect().width(),
                         qPrintable(name + QLatin1Char(' ') + cell->text()));
            }
            // The middle of the range is 5400. Pitch 21 is 100 RPM away from it and pitch 22 is
            // 150, so 21 is suggested. Read now, before the range is spoiled below.
            suggestion = shown("Label28");
            type(field("Edit7"), QStringLiteral("lots"));
            problem = shown("Label19");
            QVERIFY(field("Edit7")->property("faulty").toBool());
            // The lower limit is still good and must not be marked along with the upper one.
            QVERIFY(!field("Edit6")->property("faulty").toBool());
        }));
        QCOMPARE(marks,
                 QStringList({"", "", "in range", "current, suggested, in range", "in range", "in range", "", ""}));
        QCOMPARE(suggestion, QStringLiteral("Suggested pitch: 21 in: 5500 RPM, nearest the middle of 5000-5800"));
        QCOMPARE(problem, QStringLiteral("WOT to: not a number; type digits only, such as 5800."));
    }

    void useInCalculatorWritesFieldsOnly()
    {
        typeMain("21", "1,87", "5500", "10");
        // Taken before the planner opens, to prove later that its button did not start a
        // calculation.
        const QStringList results = mainResults();
        QVERIFY(openPlanner([&] {
            field("Edit5")->setText(QStringLiteral("84,72"));
            choose("RadioButton1");
            type(field("Edit3"), QStringLiteral("5800"));
            QTest::mouseClick(in<QPushButton>(planner(), "Button2"), Qt::LeftButton);
            // Taking the values over does not close the planner.
            QVERIFY(planner()->isVisible());
        }));
        // The pitch arrives as the rounded 19,91. The speed is not carried over: the calculator's
        // own field stays 0.
        QCOMPARE(mainFields(), QStringList({"19,91", "1,87", "5800", "10", "0", "plain"}));
        QCOMPARE(mainResults(), results);
        // No "Calculate new" ran: the slip still has no theoretical speed.
        ModalAnswerer answerer;
        // The message box holds trigger() in its own event loop; the answerer's timer fires there
        // and presses Escape, so the call returns and the box can be examined.
        actionMenu()->actions()[1]->trigger();
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QCOMPARE(answerer.boxes().front().text, QStringLiteral("Invalid floating point operation."));
        // "Calculate new" then shows what the planner aimed at.
        actionMenu()->actions()[0]->trigger();
        // 84,7 and not 84,72, because the calculator works from the rounded pitch: 19,91 in at
        // 5800 RPM gives 84,70, shown without its last zero.
        QCOMPARE(in<QLabel>(Form1, "StaticText1")->text(), QStringLiteral("84,7"));
    }

    void boaterSessions_data()
    {
        QTest::addColumn<int>("index");
        // The data table carries just the index, since a column's type must be known to Qt's
        // meta-type system; the case itself is looked up again by the test.
        for (std::size_t i = 0; i < boaterCases().size(); ++i)
            QTest::newRow(boaterCases()[i].name) << static_cast<int>(i);
    }

    void boaterSessions()
    {
        QFETCH(int, index);
        const BoaterCase& c = boaterCases()[static_cast<std::size_t>(index)];
        typeMain("21", "1,87", "5500", "10");
        QString seen;
        // Stays empty if the session never ran, and the last comparison then fails too.
        QVERIFY(openPlanner([&] { seen = c.session(); }));
        // An empty std::function throws when called, hence the test. It runs with the planner
        // closed, because a modal planner would block the calculator's menu.
        if (c.after)
            seen += QLatin1Char('|') + c.after();
        QCOMPARE(seen, c.expected);
    }

    void keys()
    {
        typeMain("21", "1,87", "5500", "10");
        QStringList focusOrder;
        QVERIFY(openPlanner([&] {
            // Return in a field does nothing else.
            type(field("Edit1"), QStringLiteral("21"));
            QTest::keyClick(field("Edit1"), Qt::Key_Return);
            // The Enter key of the number pad is a key of its own in Qt, so it is tried besides
            // Return.
            QTest::keyClick(field("Edit1"), Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY(planner()->isVisible());
            QCOMPARE(solved(), QStringLiteral("84,72"));
            // Tab runs down the rows from the first choice.
            in<QRadioButton>(planner(), "RadioButton1")->setFocus(Qt::TabFocusReason);
            // One round for each of the 17 stops expected below, with the name noted before Tab
            // moves on. Edit5 is not among them: the speed is being solved for, so its field is
            // hidden.
            for (int i = 0; i < 17; ++i) {
                focusOrder << QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            // Access keys reach the fields.
            QTest::keyClick(planner(), Qt::Key_G, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), field("Edit2"));
            QTest::keyClick(planner(), Qt::Key_W, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), field("Edit6"));
            QTest::keyClick(planner(), Qt::Key_O, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), field("Edit7"));
            // Space chooses what to solve for; the choice stays when pressed again.
            QTest::keyClick(in<QRadioButton>(planner(), "RadioButton3"), Qt::Key_Space);
            QCOMPARE(planner()->solvingFor(), velkaro::PlanQuantity::EngineRpm);
            QVERIFY(!in<QRadioButton>(planner(), "RadioButton5")->isChecked());
            QTest::keyClick(in<QRadioButton>(planner(), "RadioButton3"), Qt::Key_Space);
            QVERIFY(in<QRadioButton>(planner(), "RadioButton3")->isChecked());
            QCOMPARE(solved(), QStringLiteral("5500"));
            // Now the speed's field is there for its access key.
            QTest::keyClick(planner(), Qt::Key_E, Qt::AltModifier);
            // The same Alt+E ends on RadioButton5 while the speed is solved for; the label's
            // target follows the choice.
            QCOMPARE(QApplication::focusWidget(), field("Edit5"));
            // A button's access key presses it after a short animation.
            QTest::keyClick(planner(), Qt::Key_C, Qt::AltModifier);
            // Waits for the check to appear, because testing right after the key would come too
            // early.
            QTRY_VERIFY(in<QCheckBox>(planner(), "CheckBox1")->isChecked());
        }));
        QCOMPARE(focusOrder,
                 QStringList({"RadioButton1",
                              "Edit1",
                              "RadioButton2",
                              "Edit2",
                              "RadioButton3",
                              "Edit3",
                              "RadioButton4",
                              "Edit4",
                              "RadioButton5",
                              "CheckBox1",
                              "RadioButton6",
                              "RadioButton7",
                              "RadioButton8",
                              "Edit6",
                              "Edit7",
                              "Button2",
                              "Button1"}));
    }

    void accessibleNames()
    {
        QVERIFY(openPlanner([] {
            const struct {
                const char* control;
                const char* name;
            } table[] = {{"Edit1", "Propeller pitch"},
                         {"Edit2", "Gear ratio"},
                         {"Edit3", "RPM"},
                         {"Edit4", "Slip"},
                         {"Edit5", "Speed"},
                         {"Edit6", "WOT from"},
                         {"Edit7", "WOT to"},
                         {"RadioButton1", "Solve for propeller pitch"},
                         {"RadioButton2", "Solve for gear ratio"},
                         {"RadioButton3", "Solve for RPM"},
                         {"RadioButton4", "Solve for slip"},
                         {"RadioButton5", "Solve for speed"},
                         {"StaticText1", "Speed"}};
            // Looked up as QWidget, as the table mixes line edits, radio buttons and a label.
            for (const auto& row : table)
                QCOMPARE(in<QWidget>(planner(), row.control)->accessibleName(), QString::fromLatin1(row.name));
            // Each field's name is its label's text, without the access key's
            // mark; the row solved for (speed) leads to its choice instead.
            for (int i = 0; i < TPlannerForm::kRows - 1; ++i) {
                // The rows' labels start at Label2 for the pitch, so the loop stops before Label6,
                // the speed row that is checked after it.
                auto* label = in<QLabel>(planner(), qPrintable(QStringLiteral("Label%1").arg(i + 2)));
                // text() returns a copy, so removing the mark leaves the label itself unchanged.
                QCOMPARE(label->buddy()->accessibleName(), label->text().remove(QLatin1Char('&')));
            }
            QCOMPARE(in<QLabel>(planner(), "Label6")->buddy()->accessibleName(), QStringLiteral("Solve for speed"));
        }));
    }
};

// The class with Q_OBJECT is declared in this source file, so moc's output has to be included
// below it, or the program would not link.
VELKARO_WINDOW_TEST_MAIN(PlannerWindowTest)
#include "planner_window_test.moc"
