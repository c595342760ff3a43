/*
 * Checks the about, propeller info, pictures and history windows: their texts, fonts, sizes and
 * window flags, how they open and close, and what they keep between showings. Behaviour is tested
 * through whileModal, with a menu action on Form1 or, for the pictures, a button on Form3 as the
 * opener, and a callback that finishes by closing the window. Fixed properties are read straight
 * from the global forms, without showing them, except in the about window, whose labels are fitted
 * at the first showing.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "about_window.h"
#include "error_report.h"
#include "history_window.h"
#include "main_window.h"
#include "modal_answerer.h"
#include "picture_box.h"
#include "pictures_window.h"
#include "propeller_info_window.h"
#include "window_set.h"
#include "window_test.h"

class InfoWindowsTest : public velkaro::testing_support::ProgramTest {
    Q_OBJECT

private:
    // Finds the action by its object name, not by the caption in the menu; null if there is none.
    QAction* action(const char* name) { return Form1->findChild<QAction*>(QString::fromLatin1(name)); }
    QListWidget* list() { return Form3->findChild<QListWidget*>(QStringLiteral("ListBox1")); }

    template <class Window>
    QPushButton* button(Window* w, const char* name)
    {
        // The type of w depends on the template parameter, so without the word template the
        // compiler would read the < as "less than".
        return w->template findChild<QPushButton*>(QString::fromLatin1(name));
    }

    bool whileModal(QWidget* window, const std::function<void()>& open, const std::function<void()>& whileOpen)
    {
        return velkaro::testing_support::RunWhileModal(window, open, whileOpen);
    }

private slots:
    // The row name is the menu caption for the reader; the test itself works with the object names
    // of the action and the window.
    void menuItemsOpenTheirWindowsModally_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Propeller-Info") << "InfoszurBenutzungdesProgramms1"
                                        << "Form3"
                                        << "Velkaro V1.2eng - Propeller info";
        QTest::newRow("About this tool") << "infosberPropeller1"
                                         << "Form2"
                                         << "Velkaro V1.2eng - Info";
        QTest::newRow("Version-history") << "VersionsGeschichte1"
                                         << "Form5"
                                         << "Velkaro V1.2eng - History";
    }

    void menuItemsOpenTheirWindowsModally()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QWidget* w = nullptr;
        // topLevelWidgets() lists hidden windows as well, so the window is found, and its title
        // checked, before it is first opened.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == window)
                w = top;
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        // The byte array made by toLatin1() lives until the end of the full expression, long
        // enough for action() to read the pointer.
        QVERIFY(whileModal(
            w,
            [&] { action(item.toLatin1().constData())->trigger(); },
            [&] { w->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); }));
    }

    void aboutWindowTexts()
    {
        // The texts are fitted to their boxes when the window is first shown.
        QVERIFY(whileModal(
            Form2, [&] { action("infosberPropeller1")->trigger(); }, [] { Form2->close(); }));
        const struct {
            const char* name;
            const char* text;
        } texts[] = {
            {"Label1", "this tool calculates the theoretical speed without slip!"},
            {"Label2", "you can set slip to 10 % for example."},
            {"Label5", "you have to enter some values :"},
            {"Label6", "Prop-pitch, Gear-ratio , wide open throttle RPM"},
            {"Label7", "get your gear ratio from the manufacturer of your engine"},
            {"Label8", "if your engines gear ratio is 13:26 you have to enter \" 2 \" for example."},
            {"Label20", "Slip has a minimum of 6%!!!"},
            {"Label10", "You are using this tool at your own risk!"},
            {"Label11", "that means that i am not responsible for damages on your rig etc.!"},
            {"Label13", "this program is freeware!"},
            {"Label14", "if you want to give some hints or you have problems/errors"},
            {"Label9", "just drop me a mail!"},
            {"Label18", "now i wish some fun with this tool!"},
        };
        for (const auto& row : texts) {
            auto* label = Form2->findChild<QLabel*>(QString::fromLatin1(row.name));
            QCOMPARE(label->text(), QString::fromLatin1(row.text));
            QCOMPARE(label->font().pixelSize(), 11);
            // Measured with the label's own font, so a text that would be cut off at the right
            // edge fails, and the message names the label. An exact fit passes.
            QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(), row.name);
        }
        // Only the beginning of this label and of Label17 is fixed; what follows may change
        // without failing the test.
        QVERIFY(
            Form2->findChild<QLabel*>(QStringLiteral("Label3"))->text().startsWith(QStringLiteral("Email-contact : ")));
        QVERIFY(
            Form2->findChild<QLabel*>(QStringLiteral("Label17"))->text().startsWith(QStringLiteral("23.01.2010  ")));
        QCOMPARE(Form2->findChild<QLabel*>(QStringLiteral("Label20"))->palette().color(QPalette::WindowText),
                 QColor(Qt::red));
        QCOMPARE(button(Form2, "Button1")->text(), QStringLiteral("Close"));
        QCOMPARE(button(Form2, "Button1")->font().pixelSize(), 32);
        QCOMPARE(Form2->size(), QSize(445, 456));
        QVERIFY(Form2->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(Form2->windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    void aboutClosesWithItsCloseBox()
    {
        QVERIFY(whileModal(
            Form2, [&] { action("infosberPropeller1")->trigger(); }, [] { Form2->close(); }));
    }

    void historyWindowTexts()
    {
        // The rows follow the dates in the texts, which is why Label6 comes before Label5.
        const struct {
            const char* name;
            const char* text;
        } texts[] = {
            {"Label1", "05.02.2006 - First release"},
            {"Label2", "09.10.2006 - some improvements integrated"},
            {"Label3", "( Propeller-Cup is now available )"},
            {"Label4", "06.01.2008 - now its possible to load/save your alignments"},
            {"Label6", "30.07.2008 - a engine list is available"},
            {"Label5", "23.01.2010 - english version of Velkaro is out!"},
        };
        for (const auto& row : texts) {
            auto* label = Form5->findChild<QLabel*>(QString::fromLatin1(row.name));
            QCOMPARE(label->text(), QString::fromLatin1(row.text));
            QCOMPARE(label->font().pixelSize(), 10);
            // Inside the 10-pixel inner border.
            QCOMPARE(label->mapTo(Form5, QPoint(0, 0)).x(), 10);
        }
        QCOMPARE(button(Form5, "Button1")->text(), QStringLiteral("close"));
        QCOMPARE(button(Form5, "Button1")->font().pixelSize(), 16);
        QCOMPARE(Form5->size(), QSize(302, 288));
        QVERIFY(!(Form5->windowFlags() & Qt::WindowCloseButtonHint));
        // Qt::Tool is made of several bits, 0xB, and shares 0x3 with Qt::Dialog. A plain & would
        // be nonzero for an ordinary dialog too; testFlag asks for all the bits.
        QVERIFY(Form5->windowFlags().testFlag(Qt::Tool));
    }

    void propellerInfoList()
    {
        QCOMPARE(list()->count(), 69);
        const struct {
            int line;
            const char* text;
        } headings[] = {{1, "Diameter:"},
                        {8, "Pitch:"},
                        {17, "RPMs:"},
                        {24, ""},
                        {25, "RAKE / BOWLIFT / CUP"},
                        {42, ""},
                        {43, "Slip"},
                        {56, ""},
                        {57, "  Here is a small example:"},
                        {61, "Number of blades:"},
                        {67, "  "},
                        {68, ""},
                        {69, ""}};
        for (const auto& h : headings)
            QCOMPARE(list()->item(h.line - 1)->text(), QString::fromLatin1(h.text));
        for (int i = 0; i < list()->count(); ++i) {
            const QString line = list()->item(i)->text();
            const bool heading =
                std::any_of(std::begin(headings), std::end(headings), [i](const auto& h) { return h.line == i + 1; });
            if (!heading) {
                // One or two leading spaces pass, none or three fail. An empty line fails as well,
                // so a new blank line has to be entered in the table above.
                QVERIFY2(line.startsWith(QLatin1Char(' ')) && !line.startsWith(QLatin1String("   ")),
                         qPrintable(QStringLiteral("line %1 is not indented by one or two spaces").arg(i + 1)));
                // The viewport leaves out the frame and any scroll bar, so this is the width a
                // line really has.
                QVERIFY2(QFontMetrics(list()->font()).horizontalAdvance(line) < list()->viewport()->width(),
                         qPrintable(QStringLiteral("line %1 is wider than the list").arg(i + 1)));
            }
        }
        const QString all = [&] {
            QStringList lines;
            for (int i = 0; i < list()->count(); ++i)
                lines << list()->item(i)->text();
            // Joined with line breaks, so a phrase searched for below must stand within one line
            // and cannot be pieced together from two.
            return lines.join(QLatin1Char('\n'));
        }();
        // Figures and words the advice must keep; the sentences around them may be reworded. A
        // missing one is printed as the failure message.
        for (const char* must : {"19 inches",
                                 "5500",
                                 "21 inches",
                                 "5000",
                                 "250 to 300",
                                 "wood",
                                 "butter",
                                 "6 %",
                                 "10 %",
                                 "15 to 20 %",
                                 "rooster tail"})
            QVERIFY2(all.contains(QLatin1String(must)), must);
    }

    void propellerInfoWindow()
    {
        QCOMPARE(Form3->size(), QSize(739, 535));
        QVERIFY(!(Form3->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(list()->font().pixelSize(), 15);
        QCOMPARE(list()->visualItemRect(list()->item(0)).height(), 17);
        QCOMPARE(list()->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(button(Form3, "Button1")->text(), QStringLiteral("close"));
        QCOMPARE(button(Form3, "Button2")->text(), QStringLiteral("pictures"));
        QCOMPARE(button(Form3, "Button1")->font().pixelSize(), 27);
        QStringList focusOrder;
        QVERIFY(whileModal(
            Form3,
            [&] { action("InfoszurBenutzungdesProgramms1")->trigger(); },
            [&] {
                // Keyboard focus belongs to the active window, so the Tab presses wait for that.
                QVERIFY(QTest::qWaitForWindowActive(Form3));
                button(Form3, "Button1")->setFocus(Qt::TabFocusReason);
                // Notes the focused control first and then presses Tab, so three rounds give three
                // stops, and where the last Tab leads is not recorded. If nothing has the focus
                // the loop stops, and the short list fails the comparison below.
                for (int i = 0; i < 3 && Form3->focusWidget(); ++i) {
                    focusOrder << Form3->focusWidget()->objectName();
                    QTest::keyClick(Form3->focusWidget(), Qt::Key_Tab);
                }
                button(Form3, "Button1")->click();
            }));
        QCOMPARE(focusOrder, QStringList({"Button1", "ListBox1", "Button2"}));
    }

    void selectionSurvivesAndLetterJumps()
    {
        QVERIFY(whileModal(
            Form3,
            [&] { action("InfoszurBenutzungdesProgramms1")->trigger(); },
            [&] {
                list()->setFocus();
                // A known starting point: from "Diameter:" in row 0, P leads to "Pitch:" in row 7.
                // Body lines begin with a space, so none of them can match the letter.
                list()->setCurrentRow(0);
                QTest::keyClick(list(), Qt::Key_P);  // next line starting with "P"
                button(Form3, "Button1")->click();
            }));
        QCOMPARE(list()->currentItem()->text(), QStringLiteral("Pitch:"));
        int rowSeen = -1;
        QVERIFY(whileModal(
            Form3,
            [&] { action("InfoszurBenutzungdesProgramms1")->trigger(); },
            [&] {
                // Read before anything touches the list in this second showing, so it is the row
                // left by the first.
                rowSeen = list()->currentRow();
                button(Form3, "Button1")->click();
            }));
        QCOMPARE(rowSeen, 7);
    }

    void picturesOnTopOfInfoThenBackToMain()
    {
        QLineEdit* rpm = Form1->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        rpm->setText(QStringLiteral("5500"));
        // Carries the inner result out of the nested callbacks. It is verified at the end, so
        // Form3 is closed by its button even when the pictures did not open modally.
        bool picturesModal = false;
        QVERIFY(whileModal(
            Form3,
            [&] { action("InfoszurBenutzungdesProgramms1")->trigger(); },
            [&] {
                picturesModal = whileModal(
                    Form4,
                    [&] { button(Form3, "Button2")->click(); },
                    [&] {
                        // Either sign of Form3 being blocked will do: it is disabled, or Form4 is
                        // the active modal window.
                        QVERIFY(!Form3->isEnabled() || QApplication::activeModalWidget() == Form4);
                        button(Form4, "Button1")->click();
                    });
                button(Form3, "Button1")->click();
            }));
        QVERIFY(picturesModal);
        QCOMPARE(rpm->text(), QStringLiteral("5500"));
        QVERIFY(Form1->isVisible());
    }

    void picturesAsDesigned()
    {
        QCOMPARE(Form4->windowTitle(), QStringLiteral("Velkaro V1.2eng - pictures"));
        QCOMPARE(Form4->size(), QSize(890, 650));
        QVERIFY(!(Form4->windowFlags() & Qt::WindowCloseButtonHint));
        // The size of the decoded image against the rectangle it is drawn in. Image1 keeps its 250
        // by 350 pixels, while the other two are scaled down in proportion: 500 by 315 at a width
        // of 357 gives 315 * 357 / 500 = 224.9, so 225 high.
        const struct {
            const char* name;
            QSize decoded;
            QRect shown;
        } table[] = {{"Image1", {250, 350}, {15, -14, 250, 350}},
                     {"Image2", {450, 450}, {0, 0, 321, 321}},
                     {"Image3", {500, 315}, {0, 0, 357, 225}}};
        for (const auto& row : table) {
            auto* box = Form4->findChild<velkaro::ui::PictureBox*>(QString::fromLatin1(row.name));
            QCOMPARE(box->picture().size(), row.decoded);
            QCOMPARE(box->pictureRect(), row.shown);
        }
        QCOMPARE(button(Form4, "Button1")->text(), QStringLiteral("Close"));
        QCOMPARE(button(Form4, "Button1")->font().pixelSize(), 27);
    }
};

VELKARO_WINDOW_TEST_MAIN(InfoWindowsTest)
#include "info_windows_test.moc"
