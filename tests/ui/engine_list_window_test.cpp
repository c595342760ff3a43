/*
 * Opens the engine list window, Form6, with a click on the main window's button and checks its
 * look, text, focus, scrolling and layout. The behaviour tests go through openEngineList, which
 * runs a probe and then a closer while the window is modal. Values that outlive the showing are
 * copied into locals and compared after the window has closed. Each opening uses the same global
 * Form6, so a test can open it twice and compare what carried over.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "engine_list_window.h"
#include "error_report.h"
#include "main_window.h"
#include "modal_answerer.h"
#include "window_set.h"
#include "window_test.h"

class EngineListWindowTest : public velkaro::testing_support::ProgramTest {
    Q_OBJECT

private:
    QPlainTextEdit* memo() { return Form6->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")); }
    // Form1 and Form6 each have a Button1, so the form that is searched decides: here the button
    // that opens the list, elsewhere the list's own close button.
    QPushButton* mainButton() { return Form1->findChild<QPushButton*>(QStringLiteral("Button1")); }

    // Clicks "Engine-database", runs `whileOpen` on the modal window, then
    // closes it with `closer`. Returns whether the list was shown modally.
    bool openEngineList(const std::function<void()>& whileOpen, const std::function<void()>& closer)
    {
        // The click is the opener; probe and closer run as one callback in this order, so the
        // probe still sees the window open.
        return velkaro::testing_support::RunWhileModal(
            Form6,
            [this] { QTest::mouseClick(mainButton(), Qt::LeftButton); },
            [&] {
                whileOpen();
                closer();
            });
    }

private slots:
    void windowAsDesigned()
    {
        QCOMPARE(Form6->windowTitle(), QStringLiteral("Velkaro V1.2 eng"));
        const Qt::WindowFlags flags = Form6->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(Form6->minimumSize() != Form6->maximumSize());  // sizeable
        auto* label = Form6->findChild<QLabel*>(QStringLiteral("Label1"));
        QCOMPARE(label->text(), QStringLiteral("OUTBOARDS"));
        QCOMPARE(label->font().pixelSize(), 16);
        QCOMPARE(memo()->font().pixelSize(), 11);
        QVERIFY(memo()->font().bold());
        QVERIFY(memo()->isReadOnly());
        QCOMPARE(memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(Form6->findChild<QPushButton*>(QStringLiteral("Button1"))->text(), QStringLiteral("close"));
    }

    void opensModallyAtTheTopWithCloseFocused()
    {
        // A scroll bar at the top gives 0, so -1 shows that the probe never wrote a value.
        int scroll = -1;
        QString focused;
        QVERIFY(openEngineList(
            [&] {
                scroll = memo()->verticalScrollBar()->value();
                focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            },
            [] { Form6->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); }));
        QCOMPARE(scroll, 0);
        QCOMPARE(focused, QStringLiteral("Button1"));
    }

    void showsTheWholeList()
    {
        QString text;
        QVERIFY(openEngineList([&] { text = memo()->toPlainText(); }, [] { Form6->close(); }));
        // The last line ends without a line break, so 865 lines hold 864 breaks and one is added.
        QCOMPARE(text.count(QLatin1Char('\n')) + 1, 865);
        QVERIFY(text.startsWith(QStringLiteral("Mariner\t2-stroke\t20\t1999\t2,25\n")));
        QVERIFY(text.endsWith(QStringLiteral("\nEvinrude\tEFI\t175\t2005\t1,86")));
    }

    void focusIsKeptBetweenShowings()
    {
        QStringList focused;
        for (int i = 0; i < 2; ++i) {
            // The window's own focusWidget() is the child that gets the focus when the window is
            // activated, so the answer does not depend on the window being active.
            QVERIFY(openEngineList(
                [&] { focused << (Form6->focusWidget() ? Form6->focusWidget()->objectName() : QString()); },
                [] { Form6->close(); }));
        }
        QCOMPARE(focused, QStringList({"Button1", "Button1"}));
    }

    void typingChangesNothing()
    {
        const QString before = memo()->toPlainText();
        QVERIFY(openEngineList(
            [&] {
                memo()->setFocus();
                QTest::keyClicks(memo(), QStringLiteral("xyz"));
                QTest::keyClick(memo(), Qt::Key_Delete);
                QTest::keyClick(memo(), Qt::Key_Backspace);
            },
            [] { Form6->close(); }));
        QCOMPARE(memo()->toPlainText(), before);
    }

    void scrollPositionSurvivesReopening()
    {
        int set = 0;
        QVERIFY(openEngineList(
            [&] {
                QScrollBar* bar = memo()->verticalScrollBar();
                bar->setValue(bar->maximum() / 2);
                // Read back from the bar, so the comparison uses the value it really took.
                set = bar->value();
            },
            [] { Form6->close(); }));  // the close box
        // With a maximum of 0 or 1, half of it is 0 and the comparison below would pass without
        // any scrolling.
        QVERIFY(set > 0);
        int seen = -1;
        QVERIFY(openEngineList([&] { seen = memo()->verticalScrollBar()->value(); },
                               [] { Form6->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); }));
        QCOMPARE(seen, set);
    }

    void resizingMovesNothing()
    {
        QVERIFY(openEngineList(
            [&] {
                Form6->resize(600, 800);
                QApplication::processEvents();
                // A failed QCOMPARE returns from this lambda alone, so openEngineList still runs
                // the closer.
                QCOMPARE(memo()->geometry(), QRect(8, 40, 345, 505));
                QCOMPARE(Form6->findChild<QWidget*>(QStringLiteral("Button1"))->geometry(), QRect(120, 568, 113, 33));
            },
            [] { Form6->close(); }));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class.
VELKARO_WINDOW_TEST_MAIN(EngineListWindowTest)
#include "engine_list_window_test.moc"
