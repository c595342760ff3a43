// The first frame of each of the six windows, pixel for pixel, against the
// images committed under first_frame/. Start-up work and the code's structure
// may change; what the user sees first may not, unless on purpose:
//   VELKARO_WRITE_FIRST_FRAMES=tests/ui/first_frame build/tests/ui/first_frame_test
// writes new images to commit instead of comparing.

#include <QDir>
#include <QImage>
#include <QTest>

#include "about_window.h"
#include "engine_list_window.h"
#include "history_window.h"
#include "main_window.h"
#include "pictures_window.h"
#include "propeller_info_window.h"
#include "window_set.h"
#include "window_test.h"

#ifndef VELKARO_FIRST_FRAMES
#error "VELKARO_FIRST_FRAMES names the folder of the committed images"
#endif

class FirstFrameTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        velkaro::testing_support::StartWindowTest(*qApp);
        // A blinking cursor would make the frame depend on the moment.
        QApplication::setCursorFlashTime(0);
        QLocale::setDefault(QLocale::c());
        velkaro::ui::CreateWindowSet();
    }

    void cleanupTestCase() { velkaro::ui::DestroyWindowSet(); }

    void firstFrame_data()
    {
        QTest::addColumn<QWidget*>("window");
        QTest::newRow("main window") << static_cast<QWidget*>(Form1);
        QTest::newRow("about") << static_cast<QWidget*>(Form2);
        QTest::newRow("propeller info") << static_cast<QWidget*>(Form3);
        QTest::newRow("pictures") << static_cast<QWidget*>(Form4);
        QTest::newRow("history") << static_cast<QWidget*>(Form5);
        QTest::newRow("engine list") << static_cast<QWidget*>(Form6);
    }

    void firstFrame()
    {
        QFETCH(QWidget*, window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        window->hide();

        const QString file = window->objectName().toLower() + QStringLiteral(".png");
        const QString writeTo = qEnvironmentVariable("VELKARO_WRITE_FIRST_FRAMES");
        if (!writeTo.isEmpty()) {
            QVERIFY(QDir().mkpath(writeTo));
            QVERIFY(shown.save(QDir(writeTo).filePath(file)));
            QSKIP("written, not compared");
        }

        const QImage expected =
            QImage(QDir(QStringLiteral(VELKARO_FIRST_FRAMES)).filePath(file)).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!expected.isNull(), qPrintable(file + QStringLiteral(" is missing")));
        QCOMPARE(shown.size(), expected.size());
#ifdef Q_OS_WIN
        // Same rectangles, other glyph pixels: Qt's FreeType on Windows hints
        // without fontconfig's settings, so every letter differs a little.
        QSKIP("window sizes compared; pixels only where the images were made (Linux)");
#endif
        int differing = 0;
        QRect where;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != expected.pixel(x, y)) {
                    ++differing;
                    where |= QRect(x, y, 1, 1);
                }
        if (differing > 0) {
            const QString actual = QDir::temp().filePath(QStringLiteral("velkaro-first-frame-") + file);
            shown.save(actual);
            QFAIL(qPrintable(QStringLiteral("%1 pixels differ, within %2,%3 %4x%5; this run's frame: %6")
                                 .arg(differing)
                                 .arg(where.x())
                                 .arg(where.y())
                                 .arg(where.width())
                                 .arg(where.height())
                                 .arg(actual)));
        }
    }
};

VELKARO_WINDOW_TEST_MAIN(FirstFrameTest)
#include "first_frame_test.moc"
