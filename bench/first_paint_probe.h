#pragma once

// Start-up measurement: a program built with this probe ends right after
// its main window's first frame is painted and flushed to the screen. It
// writes "first paint" to standard output at that moment, so an outside
// probe can time it, and leaves at once, so nothing after the first frame
// is counted. The benchmark's own build of Velkaro (velkaro_first_paint:
// app/main.cpp with VELKARO_FIRST_PAINT_PROBE defined) and the bare Qt
// window both use it, so both are measured by one mechanism; the program
// that is installed is built without it.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace velkaro::bench {

class FirstPaintProbe : public QObject {
public:
    // Ends the program after the first frame of `window`.
    static void Install(QWidget* window) { window->installEventFilter(new FirstPaintProbe(window)); }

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

}  // namespace velkaro::bench
