#pragma once

// What every window test shares: it runs offscreen unless the caller chose a
// platform, so a test binary started by hand needs no environment, and the
// offscreen platform's known notices are dropped where the test starts, so a
// real warning is not buried under them.

#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>

#include <algorithm>

#include "about_window.h"
#include "engine_list_window.h"
#include "error_report.h"
#include "history_window.h"
#include "main_window.h"
#include "pictures_window.h"
#include "propeller_info_window.h"
#include "window_set.h"

namespace velkaro::testing_support {

inline void UseOffscreenPlatformUnlessChosen()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

namespace detail {

inline QtMessageHandler& TestLogHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The offscreen platform says so whenever a window asks for something only a
// window system can do; none of it is a fault of the program under test.
inline bool IsOffscreenNotice(QtMsgType type, const QString& message)
{
    static const char* const kNotices[] = {
        "This plugin does not support propagateSizeHints()",
        "This plugin does not support raise()",
        "This plugin does not support grabbing the keyboard",
    };
    return type == QtWarningMsg && QGuiApplication::platformName() == QLatin1String("offscreen") &&
           std::any_of(std::begin(kNotices), std::end(kNotices), [&](const char* notice) {
               return message == QLatin1String(notice);
           });
}

inline void FilterOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (IsOffscreenNotice(type, message))
        return;
    if (QtMessageHandler next = TestLogHandler())
        next(type, context, message);
}

}  // namespace detail

// Call from initTestCase(): Qt Test installs its own message log when the run
// starts, so the filter must go in front of it from inside the run.
inline void StartWindowTest(QApplication& application)
{
    velkaro::app::SetUpApplication(application);
    QtMessageHandler previous = qInstallMessageHandler(detail::FilterOffscreenNotices);
    if (previous != detail::FilterOffscreenNotices)
        detail::TestLogHandler() = previous;
}

// The secondary windows make their controls when first shown; a test that
// looks at them before opening a window makes them now.
inline void BuildSecondaryWindows()
{
    for (velkaro::ui::SecondaryWindow* w :
         std::initializer_list<velkaro::ui::SecondaryWindow*>{Form2, Form3, Form4, Form5, Form6})
        w->ensureBuilt();
}

// The program as a user starts it: the six windows, the main one shown and
// active. False when it did not come up.
inline bool StartTheProgram()
{
    velkaro::ui::CreateWindowSet();
    Form1->show();
    return QTest::qWaitForWindowActive(Form1);
}

// Windows other than the main window still open, for a test's cleanup().
// A control of `window` itself, by its object name: not one of the same name
// in a window it opened.
template <class Control>
Control* ControlOf(QWidget* window, const char* name)
{
    for (Control* c : window->findChildren<Control*>(QString::fromLatin1(name)))
        if (c->window() == window)
            return c;
    return nullptr;
}

// The calculator's Action menu, where the planner and the test log open.
inline QMenu* ActionMenu() { return Form1->findChild<QMenu*>(QStringLiteral("Berechnen1")); }

inline QString WindowsLeftOpen()
{
    QStringList open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != static_cast<QWidget*>(Form1) && w->isVisible())
            open << w->objectName();
    return open.join(QStringLiteral(", "));
}

// A test of the running program: started once with all six windows made and
// the main one shown; each test function must close what it opened.
class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        StartWindowTest(*qApp);
        QVERIFY(StartTheProgram());
        BuildSecondaryWindows();
    }

    void cleanupTestCase() { velkaro::ui::DestroyWindowSet(); }

    void cleanup() { QCOMPARE(WindowsLeftOpen(), QString()); }
};

}  // namespace velkaro::testing_support

// QTEST_MAIN with the platform chosen before the application exists.
#define VELKARO_WINDOW_TEST_MAIN(TestObject)                                                                           \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        velkaro::testing_support::UseOffscreenPlatformUnlessChosen();                                                  \
        QApplication application(argc, argv);                                                                          \
        application.setAttribute(Qt::AA_Use96Dpi, true);                                                               \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
