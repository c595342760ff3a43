// Return, keypad Enter, Escape and Space in every window, with each control
// that can take the focus: a focused push button is pressed by Return, Enter
// and Space; nothing else reacts to Return or Enter (no window has a default
// button), and Escape does nothing in the calculator's six windows (none has
// a cancel button). The propeller planner is a dialog of its own: Escape
// closes it, and an access key never leaves the cursor in another field.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "about_window.h"
#include "engine_list_window.h"
#include "history_window.h"
#include "main_window.h"
#include "modal_answerer.h"
#include "pictures_window.h"
#include "planner_window.h"
#include "propeller_info_window.h"
#include "window_set.h"
#include "window_test.h"

namespace {

// The expected result of one key press. It also steers key(): the two Opens values name the modal
// window to wait for, and each value selects the checks made at the end.
enum class Effect {
    Nothing,  // the window stays open and the control as it was
    ClosesWindow,
    OpensForm4,
    OpensForm6,
    // Means that StateOf differs after the key. A check box flips either way, but a radio button
    // can only go from clear to checked, so such a row needs one that starts clear.
    TogglesBox,
    FocusesSolveForSpeed,  // the focus on the planner's choice to solve for speed, the control unchanged
};

QWidget* WindowNamed(const QString& name)
{
    for (QWidget* w : {static_cast<QWidget*>(Form1),
                       static_cast<QWidget*>(Form2),
                       static_cast<QWidget*>(Form3),
                       static_cast<QWidget*>(Form4),
                       static_cast<QWidget*>(Form5),
                       static_cast<QWidget*>(Form6),
                       static_cast<QWidget*>(Form1->planner())})
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// findChildren searches the whole object tree, including windows parented to this one, and names
// such as Button1 occur in several windows. Comparing window() keeps a control of another window
// from being taken. Null if none matches.
QWidget* ControlOf(QWidget* window, const QString& name)
{
    for (QWidget* w : window->findChildren<QWidget*>(name))
        if (w->window() == window)
            return w;
    return nullptr;
}

// What a control holds that a key must not change by accident.
QString StateOf(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    // An ordinary push button is not checkable and falls through to the empty string, so for it an
    // expected Nothing rests on the window staying open.
    if (auto* box = qobject_cast<QAbstractButton*>(control); box && box->isCheckable())
        return box->isChecked() ? QStringLiteral("checked") : QStringLiteral("clear");
    // Current row and number of selected items, such as "0/1" for a selected first line, so a key
    // that moves or clears the selection shows up.
    if (auto* list = qobject_cast<QListWidget*>(control))
        return QString::number(list->currentRow()) + QLatin1Char('/') + QString::number(list->selectedItems().size());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        return memo->toPlainText();
    return {};
}

}  // namespace

// Lets Effect travel through the test table as a QVariant. The macro belongs at global scope,
// outside the unnamed namespace, and ahead of the first use in addColumn.
Q_DECLARE_METATYPE(Effect)

class FormKeysTest : public velkaro::testing_support::ProgramTest {
    Q_OBJECT

private slots:
    void key_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<Effect>("effect");

        struct Key {
            const char* name;
            int key;
        };
        // Alt+E packs modifier and key into one int, so it fits the same column as the plain keys;
        // key() takes them apart again.
        const Key returnKey{"Return", Qt::Key_Return}, enter{"Enter", Qt::Key_Enter}, escape{"Escape", Qt::Key_Escape},
            space{"Space", Qt::Key_Space}, altE{"Alt+E", (Qt::AltModifier | Qt::Key_E).toCombined()};
        struct Row {
            const char* window;
            const char* control;
            Key key;
            Effect effect;
        };
        const Row rows[] = {
            {"Form1", "Edit1", returnKey, Effect::Nothing},
            {"Form1", "Edit1", enter, Effect::Nothing},
            {"Form1", "Edit5", escape, Effect::Nothing},
            {"Form1", "CheckBox1", returnKey, Effect::Nothing},
            {"Form1", "CheckBox1", space, Effect::TogglesBox},
            {"Form1", "Button1", returnKey, Effect::OpensForm6},
            {"Form1", "Button1", enter, Effect::OpensForm6},
            {"Form1", "Button1", space, Effect::OpensForm6},
            {"Form1", "Button1", escape, Effect::Nothing},
            {"Form2", "Button1", returnKey, Effect::ClosesWindow},
            {"Form2", "Button1", space, Effect::ClosesWindow},
            {"Form2", "Button1", escape, Effect::Nothing},
            {"Form3", "Button1", returnKey, Effect::ClosesWindow},
            {"Form3", "Button1", enter, Effect::ClosesWindow},
            {"Form3", "Button1", escape, Effect::Nothing},
            {"Form3", "ListBox1", returnKey, Effect::Nothing},
            {"Form3", "ListBox1", enter, Effect::Nothing},
            {"Form3", "ListBox1", escape, Effect::Nothing},
            {"Form3", "Button2", returnKey, Effect::OpensForm4},
            {"Form3", "Button2", space, Effect::OpensForm4},
            {"Form4", "Button1", returnKey, Effect::ClosesWindow},
            {"Form4", "Button1", space, Effect::ClosesWindow},
            {"Form4", "Button1", escape, Effect::Nothing},
            {"Form5", "Button1", enter, Effect::ClosesWindow},
            {"Form5", "Button1", space, Effect::ClosesWindow},
            {"Form5", "Button1", escape, Effect::Nothing},
            {"Form6", "Memo1", returnKey, Effect::Nothing},
            {"Form6", "Memo1", enter, Effect::Nothing},
            {"Form6", "Memo1", escape, Effect::Nothing},
            {"Form6", "Memo1", space, Effect::Nothing},
            {"Form6", "Button1", returnKey, Effect::ClosesWindow},
            {"Form6", "Button1", space, Effect::ClosesWindow},
            {"Form6", "Button1", escape, Effect::Nothing},
            {"PlannerForm", "Edit1", returnKey, Effect::Nothing},
            {"PlannerForm", "Edit1", enter, Effect::Nothing},
            {"PlannerForm", "Edit1", escape, Effect::ClosesWindow},
            {"PlannerForm", "RadioButton1", returnKey, Effect::Nothing},
            {"PlannerForm", "RadioButton1", space, Effect::TogglesBox},
            {"PlannerForm", "RadioButton5", space, Effect::Nothing},  // the checked choice stays
            {"PlannerForm", "CheckBox1", returnKey, Effect::Nothing},
            {"PlannerForm", "CheckBox1", space, Effect::TogglesBox},
            {"PlannerForm", "RadioButton7", space, Effect::TogglesBox},
            {"PlannerForm", "RadioButton7", escape, Effect::ClosesWindow},
            {"PlannerForm", "Edit6", returnKey, Effect::Nothing},
            {"PlannerForm", "Button1", returnKey, Effect::ClosesWindow},
            {"PlannerForm", "Button1", space, Effect::ClosesWindow},
            {"PlannerForm", "Button1", escape, Effect::ClosesWindow},
            // Solving for speed, the speed row has no field: its access key
            // goes to its choice, and what is typed next stays out of RPM.
            {"PlannerForm", "Edit3", altE, Effect::FocusesSolveForSpeed},
        };
        // The row's name joins window, control and key, as in "Form3 ListBox1 Enter", so a failure
        // tells which press went wrong.
        for (const Row& row : rows)
            QTest::addRow("%s %s %s", row.window, row.control, row.key.name)
                << QString::fromLatin1(row.window) << QString::fromLatin1(row.control) << row.key.key << row.effect;
    }

    // Runs one row: finds the window and control, opens the window in the way that suits it, lets
    // press() send the key while it is up, then judges the recorded values by the expected effect.
    // The checks come last, when the windows opened here are closed again.
    void key()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(Effect, effect);
        QWidget* w = WindowNamed(window);
        // The control is looked up before the planner is opened, so its controls have to exist by
        // now.
        if (w == Form1->planner())
            Form1->planner()->ensureBuilt();
        QWidget* c = ControlOf(w, control);
        QVERIFY(c);
        // Alt+E arrives as 0x08000045: the mask 0xFE000000 yields Alt, and clearing it leaves
        // 0x45, the E. Return, 0x01000004, has no bit inside the mask and passes through whole.
        Qt::KeyboardModifiers modifiers = Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask);
        key &= ~Qt::KeyboardModifierMask;
        // Qt reports the Enter of the keypad together with this modifier, so the simulated press
        // carries it too.
        if (key == Qt::Key_Enter)
            modifiers |= Qt::KeypadModifier;

        // Presses the key on the focused control; a window the key opens is
        // closed again as soon as it is up, and counted.
        bool opened = false;
        bool stillOpen = false;
        QString before;
        QString after;
        QString focusedAfter;
        const auto press = [&] {
            c->setFocus(Qt::TabFocusReason);
            // Read after the focus is set, so a change caused by focusing alone is not put down to
            // the key.
            before = StateOf(c);
            // Stays null for effects that open no window; the key is then sent directly. For the
            // others the key press is itself the opener, and RunWhileModal reports whether the
            // expected window came up.
            QWidget* opens = effect == Effect::OpensForm4   ? static_cast<QWidget*>(Form4)
                             : effect == Effect::OpensForm6 ? static_cast<QWidget*>(Form6)
                                                            : nullptr;
            if (opens) {
                opened = velkaro::testing_support::RunWhileModal(
                    opens, [&] { QTest::keyClick(c, Qt::Key(key), modifiers); }, [opens] { opens->close(); });
            } else {
                QTest::keyClick(c, Qt::Key(key), modifiers);
            }
            if (effect == Effect::FocusesSolveForSpeed) {
                focusedAfter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
                // Typed into whatever now has the focus. Had it stayed in the control under test,
                // the digits would change its text and the comparison of before and after would
                // fail.
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("80"));
            }
            // Has to be read before the close below, which would make every window look closed by
            // the key.
            stillOpen = w->isVisible();
            after = StateOf(c);
            // Ends the modal showing that press() runs in, unless the key has already done so.
            // Form1 is not shown modally here and stays open.
            if (w != Form1 && w->isVisible())
                w->close();
        };

        if (w == Form1) {
            press();
        } else if (w == Form4) {
            // The pictures open from the propeller information.
            QVERIFY(velkaro::testing_support::RunWhileModal(
                Form3,
                [] { Form1->InfoszurBenutzungdesProgramms1Click(); },
                [&] {
                    // press() closes Form4 itself, so the inner showing is over before Form3 is
                    // closed.
                    QVERIFY(velkaro::testing_support::RunWhileModal(
                        Form4, [] { Form3->Button2Click(); }, press));
                    Form3->close();
                }));
        } else if (w == Form1->planner()) {
            // Through its menu item, which fills it from the calculator.
            QVERIFY(velkaro::testing_support::RunWhileModal(
                w, [] { Form1->Propellerplanen1Click(); }, press));
        } else {
            // Form2, Form3, Form5 and Form6 get here. The static_cast is unchecked, so a window
            // added to WindowNamed that is not a SecondaryWindow needs a branch of its own above.
            QVERIFY(velkaro::testing_support::RunWhileModal(
                w, [w] { static_cast<velkaro::ui::SecondaryWindow*>(w)->showModally(); }, press));
        }

        switch (effect) {
        case Effect::Nothing:
            QVERIFY2(stillOpen, "the window closed");
            QCOMPARE(after, before);
            break;
        case Effect::ClosesWindow:
            // The control is not compared here: closing the window is the whole effect.
            QVERIFY2(!stillOpen, "the window stayed open");
            break;
        case Effect::OpensForm4:
        case Effect::OpensForm6:
            QVERIFY2(opened, "the window did not open");
            // This is the window the key was pressed in; it must still be there after the one it
            // opened has closed.
            QVERIFY(stillOpen);
            break;
        case Effect::TogglesBox:
            QVERIFY(after != before);
            QVERIFY(stillOpen);
            break;
        case Effect::FocusesSolveForSpeed:
            QVERIFY(stillOpen);
            // The focus must have moved to the choice, while the field that had it before keeps
            // its text despite the digits typed.
            QCOMPARE(focusedAfter, QStringLiteral("RadioButton5"));
            QCOMPARE(after, before);
            break;
        }
    }
};

VELKARO_WINDOW_TEST_MAIN(FormKeysTest)
#include "form_keys_test.moc"
