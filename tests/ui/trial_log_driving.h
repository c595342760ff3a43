#pragma once

// Driving the test log window as a user does, shared by its tests: the
// window, a control by name, a table scrolled to its end, opening the log
// from the menu by its access keys, a record form filled and closed, and a
// button pressed from the keyboard.

#include <QAbstractItemModel>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

#include "main_window.h"
#include "modal_answerer.h"
#include "trial_log/record_dialog.h"
#include "trial_log/trial_log_window.h"
#include "window_test.h"

namespace velkaro::testing_support::trial_log {

inline velkaro::ui::TTrialLogForm* testLog() { return Form1->testLog(); }

template <class Control>
Control* in(QWidget* window, const char* name)
{
    return ControlOf<Control>(window, name);
}

// A table as a user scrolling to its end gets it: every page fetched.
inline QTableView* table(const char* name)
{
    QTableView* view = in<QTableView>(testLog(), name);
    while (view->model()->canFetchMore({}))
        view->model()->fetchMore({});
    return view;
}

inline QStringList row(const char* tableName, int r)
{
    QStringList cells;
    QAbstractItemModel* model = table(tableName)->model();
    for (int c = 0; c < model->columnCount(); ++c)
        cells << model->index(r, c).data().toString();
    return cells;
}

inline int rows(const char* tableName) { return table(tableName)->model()->rowCount(); }

inline void showPage(int page) { in<QTabWidget>(testLog(), "Pages")->setCurrentIndex(page); }

// Opens the log through the menu item by its access keys (Alt+A, T), runs
// `whileOpen`, closes it with its close button.
inline bool openLog(const std::function<void()>& whileOpen)
{
    return RunWhileModal(
        testLog(),
        [] {
            QApplication::setActiveWindow(Form1);
            QTest::keyClick(Form1, Qt::Key_A, Qt::AltModifier);
            QMenu* menu = ActionMenu();
            if (QTest::qWaitFor([menu] { return menu->isVisible(); }))
                QTest::keyClick(menu, Qt::Key_T);
        },
        [&] {
            QApplication::setActiveWindow(testLog());
            if (QTest::qWaitForWindowActive(testLog()))
                whileOpen();
            in<QPushButton>(testLog(), "Button1")->click();
        });
}

// Opens a form with `open` and hands it to `drive` once it is up; a form
// still open afterwards is cancelled. Returns when the form has come and
// gone (an access key clicks its button a moment later).
inline bool driveForm(const std::function<void()>& open, const std::function<void(velkaro::ui::RecordDialog*)>& drive)
{
    bool seen = false;
    bool finished = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* form = qobject_cast<velkaro::ui::RecordDialog*>(QApplication::activeModalWidget());
        if (!form || seen)
            return;
        seen = true;
        timer.stop();
        QApplication::setActiveWindow(form);
        drive(form);
        if (form->isVisible())
            in<QPushButton>(form, "CancelButton")->click();
        finished = true;
    });
    timer.start();
    QApplication::setActiveWindow(testLog());
    open();
    (void)QTest::qWaitFor([&finished] { return finished; }, 5000);
    QApplication::setActiveWindow(testLog());
    return seen;
}

// Presses a button of the window from the keyboard, as its focus and Space.
inline void press(const char* button)
{
    QPushButton* b = in<QPushButton>(testLog(), button);
    QVERIFY2(b && b->isEnabled(), button);
    b->setFocus(Qt::TabFocusReason);
    QTest::keyClick(b, Qt::Key_Space);
}

}  // namespace velkaro::testing_support::trial_log
