#pragma once

// What every window test shares: it runs offscreen unless the caller chose a
// platform, so a test binary started by hand needs no environment, and the
// offscreen platform's known notices are dropped where the test starts, so a
// real warning is not buried under them.

#include <QApplication>
#include <QTest>

#include <algorithm>

#include "error_report.h"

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
           std::any_of(std::begin(kNotices), std::end(kNotices),
                       [&](const char* notice) { return message == QLatin1String(notice); });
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

}  // namespace velkaro::testing_support

// QTEST_MAIN with the platform chosen before the application exists.
#define VELKARO_WINDOW_TEST_MAIN(TestObject)                              \
    int main(int argc, char* argv[])                                      \
    {                                                                     \
        velkaro::testing_support::UseOffscreenPlatformUnlessChosen();     \
        QApplication application(argc, argv);                             \
        application.setAttribute(Qt::AA_Use96Dpi, true);                  \
        TestObject test;                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                        \
        return QTest::qExec(&test, argc, argv);                           \
    }
