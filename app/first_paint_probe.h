#pragma once

// Start-up measurement: with VELKARO_QUIT_AFTER_FIRST_PAINT set, the program
// ends right after its main window's first frame is painted and flushed to
// the screen. It writes "first paint" to standard output at that moment, so
// an outside probe can time it, and leaves at once, so nothing after the
// first frame is counted. The bare Qt window of the start-up benchmark uses
// the same header, so both are measured by one mechanism.
//
// Nothing else reads the environment.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace velkaro::app {

class FirstPaintProbe : public QObject {
public:
    // Watches `window` when the variable is set; does nothing otherwise.
    static void Install(QWidget* window)
    {
        if (qEnvironmentVariableIsSet("VELKARO_QUIT_AFTER_FIRST_PAINT"))
            window->installEventFilter(new FirstPaintProbe(window));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window's own paint event comes first in a frame; its children
        // are painted and the frame is flushed to the screen in the same
        // call, and what is queued now runs after that. (An update request
        // may come before the window is exposed and paint nothing: counting
        // from it sometimes stopped before the first frame.)
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fputs("first paint\n", stdout);
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
    bool m_seen = false;
};

}  // namespace velkaro::app
