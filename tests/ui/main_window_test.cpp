/*
 * Drives the main window the way a user would, by typing, clicking and triggering menu actions,
 * then compares fields, result boxes, message boxes, fonts and geometry with fixed values. Each
 * test function gets a fresh window set from init(), built under a German locale, and cleanup()
 * destroys it again, so tests depend on Form1 being alive but not on each other. Controls are
 * looked up by object name, which makes those names part of the contract. The calculations have an
 * order: slip is measured against the theoretical speed left by the last speed calculation, so
 * most slip tests trigger the speed action first.
 */
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "error_report.h"
#include "look.h"
#include "main_window.h"
#include "modal_answerer.h"
#include "picture_box.h"
#include "platform/jpeg_loader.h"
#include "text_box.h"
#include "window_set.h"
#include "window_test.h"

using velkaro::testing_support::ModalAnswerer;

// Receives what the link label hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Collected in order of arrival, so a test can check both the address and that it was opened
    // exactly once.
    QList<QUrl> urls;
public slots:
    // Must stay a slot with this name, since QDesktopServices finds it through the meta-object
    // from the string "open".
    void open(const QUrl& url) { urls << url; }
};

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // The lookups return null when no child has both the name and the type. Callers dereference
    // the result at once, so a control renamed in the window has to be renamed here too.
    QLineEdit* edit(const char* name) { return Form1->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QLabel* box(const char* name) { return Form1->findChild<QLabel*>(QString::fromLatin1(name)); }
    QAction* action(const char* name) { return Form1->findChild<QAction*>(QString::fromLatin1(name)); }
    QCheckBox* cupped() { return Form1->findChild<QCheckBox*>(QStringLiteral("CheckBox1")); }

    // Replaces a field's content through real key events, because typing over the selection drops
    // the old text. The closing comparison shows that the field accepted every character. When it
    // fails, it leaves only this helper: the test is marked as failed, but the calling function
    // carries on.
    void type(const char* field, const QString& text)
    {
        QLineEdit* e = edit(field);
        e->selectAll();
        QTest::keyClicks(e, text);
        QCOMPARE(e->text(), text);
    }

    // The arguments follow the order pitch, gear, rpm, slip, while the field numbers run 4, 3, 1,
    // 2. All four are strings, so the compiler won't notice two that are swapped.
    void typeSpeedFields(const QString& pitch, const QString& gear, const QString& rpm, const QString& slip)
    {
        type("Edit4", pitch);
        type("Edit3", gear);
        type("Edit1", rpm);
        type("Edit2", slip);
    }

    // Speeds in the order km/h, mph, knots; the expected lists in the tests rely on it. The slip
    // box StaticText5 is left out and checked separately.
    QStringList captions()
    {
        return {box("StaticText1")->text(), box("StaticText2")->text(), box("StaticText3")->text()};
    }

private slots:
    void initTestCase() { velkaro::testing_support::StartWindowTest(*qApp); }

    void init()
    {
        // Set before the program starts, so the window is built with a comma as its decimal
        // separator. The inputs and results below, such as 1,87 and 84,72, depend on it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(velkaro::testing_support::StartTheProgram());
    }

    // Qt Test calls this after every test function, even one that failed halfway, so the window
    // and the changed locale don't reach the next test.
    void cleanup()
    {
        velkaro::ui::DestroyWindowSet();
        QLocale::setDefault(QLocale::c());
        QVERIFY2(QApplication::topLevelWidgets().isEmpty() || std::none_of(QApplication::topLevelWidgets().cbegin(),
                                                                           QApplication::topLevelWidgets().cend(),
                                                                           [](QWidget* w) { return w->isVisible(); }),
                 "a window was left open");
    }

    void startState()
    {
        for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
            QCOMPARE(edit(name)->text(), QStringLiteral("0"));
        for (const char* name : {"StaticText1", "StaticText2", "StaticText3", "StaticText5"})
            QCOMPARE(box(name)->text(), QStringLiteral("0"));
        QVERIFY(!cupped()->isChecked());
        QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
        // The selection may arrive only after the focus change has been processed, so this keeps
        // the event loop running until it matches or times out.
        QTRY_COMPARE(edit("Edit1")->selectedText(), QStringLiteral("0"));
    }

    // While a field is made, its font stands in for the application's; the
    // desktop's font must come back for the dialogs and message boxes.
    void desktopFontKept()
    {
        // The window from init() was made under another application font, so it is dropped and
        // built again once the serif font is in place.
        velkaro::ui::DestroyWindowSet();
        const QFont before = QGuiApplication::font();
        QFont desktop(QStringLiteral("DejaVu Serif"));
        desktop.setPixelSize(13);
        QGuiApplication::setFont(desktop);
        velkaro::ui::CreateWindowSet();
        const QFont after = QGuiApplication::font();
        // Restored before the comparisons, since a failing QCOMPARE returns at once and would
        // leave the serif font set for later tests.
        QGuiApplication::setFont(before);
        QCOMPARE(after, desktop);
        // The fields must keep their own 11 pixel font although the application font was a 13
        // pixel serif while they were made.
        QCOMPARE(edit("Edit1")->font().family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(edit("Edit1")->font().pixelSize(), 11);
    }

    // The banner and the icon are compiled in decoded: pixel for pixel what
    // their files give, read as the program would read them at start.
    void builtInPicturesAsTheirFiles()
    {
        // A file that can't be opened yields an empty array. The size checks below come before the
        // picture comparisons, so two empty images can't pass as equal.
        const auto read = [](const char* name) {
            QFile file(QStringLiteral(VELKARO_DATA_DIR "/") + QLatin1String(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QImage bannerFile = velkaro::ui::DecodeJpeg(read("pictures/banner.jpg"));
        QCOMPARE(bannerFile.size(), QSize(650, 392));
        auto* banner = Form1->findChild<velkaro::ui::PictureBox*>(QStringLiteral("Image1"));
        QCOMPARE(banner->picture(), bannerFile);

        // Sent through QIcon and a 64 by 64 pixmap, the same route by which the window icon is
        // read back below, so both sides undergo the same conversions.
        const QImage iconFile =
            QIcon(QPixmap::fromImage(QImage::fromData(read("icons/velkaro.png")))).pixmap(QSize(64, 64)).toImage();
        QCOMPARE(iconFile.size(), QSize(64, 64));
        QCOMPARE(QGuiApplication::windowIcon().availableSizes(), QList<QSize>{QSize(64, 64)});
        QCOMPARE(QGuiApplication::windowIcon().pixmap(QSize(64, 64)).toImage(), iconFile);
    }

    // Texts in a font the window draws, at another size, are measured in a
    // copy of that font's engine instead of a font of their own (the main
    // window hands over its 16 px label font; here the 11 px form font, so
    // every size below is a copy): the labels must come out condensed
    // exactly as when each size is measured in its own font, kerned pairs,
    // other sizes and a bold label included.
    void condensingMeasuresLikeOwnFont_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        // The width is that of the box the text has to fit into, not of the text itself. Narrow
        // boxes force the condensing that the test compares.
        const struct {
            int pixelSize;
            bool bold;
            const char* text;
            int width;
        } rows[] = {
            {15, false, "cupped Propeller", 111},
            {15, false, "Always calculate new if you made changes", 254},
            {15, false, "Enter your GPS verified speed in km/h to calculate slip!", 323},
            {15, false, "Leave slip on the left to zero!", 167},
            {16, false, "Propeller pitch", 100},
            {16, false, "Gear ratio", 71},
            {16, false, "% slip", 41},
            {16, false, "Knots", 41},
            {13, false, "AVAVAV To Ty Wa LT", 90},
            {23, false, "-1,05727499999989E15", 146},
            {32, false, "WWW.VELKARO.EXAMPLE", 300},
            {11, false, "Engine-database", 60},
            {15, true, "cupped Propeller", 111},
        };
        // Size and weight are part of the row name because the same text occurs twice: "15 cupped
        // Propeller" and "15 bold cupped Propeller" stay distinct in the test report.
        for (const auto& row : rows)
            QTest::addRow("%d%s %s", row.pixelSize, row.bold ? " bold" : "", row.text)
                << row.pixelSize << row.bold << QString::fromUtf8(row.text) << row.width;
    }

    void condensingMeasuresLikeOwnFont()
    {
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        QFETCH(int, width);
        const QFont formFont = Form1->font();
        QWidget parent;
        // Both labels get the same text, font and width, so any difference afterwards comes from
        // how they were measured. The parent on the stack owns and deletes them.
        auto makeLabel = [&] {
            auto* label = new velkaro::ui::TextBox(text, &parent);
            label->setFont(velkaro::ui::MsSansSerif(pixelSize, bold));
            label->setGeometry(0, 0, width, 20);
            return label;
        };
        QWidget* measuredInOwnFont = makeLabel();
        QWidget* measuredInCopy = makeLabel();
        // The two calls differ just in the second argument. Without a font to copy from, this one
        // gives the reference result; the next line hands over the form font.
        velkaro::ui::FitTextsToBoxes({measuredInOwnFont});
        velkaro::ui::FitTextsToBoxes({measuredInCopy}, formFont);
        // The stretch is compared before the whole font, so a mismatch in the condensing shows up
        // as two plain numbers.
        QCOMPARE(measuredInCopy->font().stretch(), measuredInOwnFont->font().stretch());
        QCOMPARE(measuredInCopy->font(), measuredInOwnFont->font());
    }

    void windowFrame()
    {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("VELKARO V1.2eng"));
        QCOMPARE(Form1->centralWidget()->size(), QSize(782, 535));
        // On a high-density screen the same layout, drawn with more pixels.
        QCOMPARE(Form1->centralWidget()->grab().size(), QSize(782, 535) * Form1->devicePixelRatio());
        // Equal minimum and maximum sizes mean that the user can't resize the window, which goes
        // with the missing maximize button below.
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        const Qt::WindowFlags flags = Form1->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowSystemMenuHint);
    }

    // The placement the code computes rather than takes from its form: the
    // inner border moves every control 5 pixels in, every control lies inside
    // it, and the link label sizes itself to its caption (the text's extent
    // plus 4 pixels each way). The designed rectangles themselves are held
    // pixel for pixel by first_frame_test.
    void computedGeometry()
    {
        QWidget* client = Form1->centralWidget();
        QWidget* inner = client->findChild<QWidget*>(QStringLiteral("InnerArea"));
        QVERIFY(inner);
        // With a client area of 782 by 535 this gives a rectangle of 772 by 525 starting at (5,
        // 5).
        const QRect innerRect = QRect(QPoint(0, 0), client->size()).adjusted(5, 5, -5, -5);
        QCOMPARE(inner->geometry(), innerRect);
        // Direct children only, because pos() is relative to the immediate parent. For deeper
        // widgets, adding the 5 pixel offset once would not give the position in the client area.
        for (QWidget* control : inner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QCOMPARE(control->mapTo(client, QPoint(0, 0)), control->pos() + innerRect.topLeft());
            QVERIFY2(innerRect.contains(control->geometry().translated(innerRect.topLeft())),
                     qPrintable(control->objectName()));
        }
        QLabel* link = box("StaticText4");
        const QFontMetrics metrics(link->font());
        QCOMPARE(link->geometry(), QRect(160, 136, metrics.horizontalAdvance(link->text()) + 4, metrics.height() + 4));
    }

    // Captions as they stand before any calculation, which is why StaticText1 is listed with "0".
    // The sizes are font pixel sizes, not box heights.
    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        const struct {
            const char* name;
            const char* text;
            int pixelSize;
        } table[] = {
            {"Label1", "Propeller pitch", 16},
            {"CheckBox1", "cupped Propeller", 15},
            {"Label14", "Always calculate new if you made changes", 15},
            {"Label2", "Gear ratio", 16},
            {"Label9", "Enter your GPS verified speed in km/h to calculate slip!", 15},
            {"Label3", "RPM", 16},
            {"Label16", "kmh", 16},
            {"Label4", "Slip", 16},
            {"Label13", "Leave slip on the left to zero!", 15},
            {"Label10", "km/h", 16},
            {"Label6", "% slip", 16},
            {"Label12", "mph", 16},
            {"Button1", "Engine-database", 11},
            {"Label11", "Knots", 16},
            {"StaticText1", "0", 23},
            {"StaticText4", "WWW.VELKARO.EXAMPLE", 32},
        };
        for (const auto& row : table)
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromLatin1(row.text) << row.pixelSize;
    }

    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        // Looked up as a plain QWidget because the table mixes labels, a check box and a push
        // button. The casts below pick the right text getter; a control of another type would
        // leave the text empty and fail the comparison.
        QWidget* control = Form1->findChild<QWidget*>(name);
        QVERIFY(control);
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(control))
            shown = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            shown = button->text();
        QCOMPARE(shown, text);
        QCOMPARE(control->font().pixelSize(), pixelSize);
        // Every text fits its box.
        QFontMetrics metrics(control->font());
        // Measured in the control's final font, so any condensing is already included. Buttons are
        // checked for caption and font size but not for width.
        if (qobject_cast<QLabel*>(control))
            QVERIFY2(metrics.horizontalAdvance(shown) <= control->contentsRect().width(), qPrintable(name));
    }

    void resultBoxesLook()
    {
        for (const char* name : {"StaticText1", "StaticText2", "StaticText3", "StaticText5"}) {
            QLabel* b = box(name);
            QCOMPARE(b->palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
            QCOMPARE(b->frameShadow(), QFrame::Sunken);
            // Tests the horizontal bit alone, so the vertical alignment may change without failing
            // here.
            QVERIFY(b->alignment() & Qt::AlignHCenter);
        }
        auto* image = Form1->findChild<velkaro::ui::PictureBox*>(QStringLiteral("Image1"));
        QCOMPARE(image->picture().size(), QSize(650, 392));
        // The rectangle has the picture's own 650 by 392 pixels, so the banner is placed by offset
        // and not scaled.
        QCOMPARE(image->pictureRect(), QRect(35, -103, 650, 392));
        QCOMPARE(image->toolTip(), QStringLiteral("The spirit of power and performance"));
    }

    // The wiring of "Calculate new": fields and cup box in, captions out. The
    // core's tests hold the whole table.
    void speedRows_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("isCupped");
        QTest::addColumn<QStringList>("expected");
        // Worked through: 21 inches are 0.5334 m, and 5500 / 1.87 gives 2941.18 propeller turns a
        // minute, so 94.13 km/h without slip. Taking off 10 percent leaves 84.72 km/h.
        QTest::newRow("pitch 21") << QStringList{"21", "1,87", "5500", "10"} << false
                                  << QStringList{"84,72", "52,65", "45,75"};
        QTest::newRow("pitch 21 cupped") << QStringList{"21", "1,87", "5500", "10"} << true
                                         << QStringList{"88,92", "55,26", "48,01"};
    }

    void speedRows()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, isCupped);
        QFETCH(QStringList, expected);
        typeSpeedFields(typed[0], typed[1], typed[2], typed[3]);
        // The click lands 5 pixels from the left edge at mid-height, on the check mark's square,
        // so the toggle doesn't depend on how wide the caption is.
        if (isCupped)
            QTest::mouseClick(cupped(), Qt::LeftButton, {}, QPoint(5, cupped()->height() / 2));
        QCOMPARE(cupped()->isChecked(), isCupped);
        QCOMPARE(captions(), QStringList({"0", "0", "0"}));  // the box alone changes nothing
        action("SpeedmitohneSchlupf1")->trigger();
        QCOMPARE(captions(), expected);
    }

    void normalisesFields()
    {
        // One case for each field: a leading space is removed, a trailing zero is dropped, an rpm
        // of 0 is replaced by 1000, and a plain 10 stays as it is.
        typeSpeedFields(QStringLiteral(" 21"), QStringLiteral("1,870"), QStringLiteral("0"), QStringLiteral("10"));
        action("SpeedmitohneSchlupf1")->trigger();
        QCOMPARE(edit("Edit4")->text(), QStringLiteral("21"));
        QCOMPARE(edit("Edit3")->text(), QStringLiteral("1,87"));
        QCOMPARE(edit("Edit1")->text(), QStringLiteral("1000"));
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("10"));
    }

    // The wiring of "Calculate slip": the field is written back rounded, the
    // slip box shows the result, the speed boxes stay.
    void slipRows_data()
    {
        QTest::addColumn<QStringList>("speedFields");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("slip");
        const QStringList pitch21{"21", "1,87", "5500", "10"};
        // The theoretical speed for these fields is 94.13 km/h before slip, so 80 km/h gives
        // (94.13 - 80) / 94.13, or 15.01 percent. The 10 percent typed as expected slip plays no
        // part.
        QTest::newRow("80") << pitch21 << "80"
                            << "80"
                            << "15,01";
        // A GPS speed above the theoretical 94.13 km/h is not rejected: (94.13 - 123.46) / 94.13
        // gives a negative slip of -31.16 percent.
        QTest::newRow("123,456") << pitch21 << "123,456"
                                 << "123,46"
                                 << "-31,16";
    }

    void slipRows()
    {
        QFETCH(QStringList, speedFields);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, slip);
        typeSpeedFields(speedFields[0], speedFields[1], speedFields[2], speedFields[3]);
        action("SpeedmitohneSchlupf1")->trigger();
        // Taken after the speed calculation, so the last comparison shows that calculating slip
        // leaves the three speed boxes untouched.
        const QStringList speedCaptions = captions();
        type("Edit5", typed);
        action("Schlupf1")->trigger();
        QCOMPARE(edit("Edit5")->text(), shown);
        QCOMPARE(box("StaticText5")->text(), slip);
        QCOMPARE(captions(), speedCaptions);
    }

    void calculateNewLeavesSlipAlone()
    {
        typeSpeedFields("21", "1,87", "5500", "10");
        action("SpeedmitohneSchlupf1")->trigger();
        type("Edit5", "80");
        action("Schlupf1")->trigger();
        // Typed but not followed by "Calculate slip". At 70 km/h the slip would be 25.63 percent,
        // so a box still showing 15,01 proves that "Calculate new" neither reads this field nor
        // refreshes the slip.
        type("Edit5", "70");
        action("SpeedmitohneSchlupf1")->trigger();
        QCOMPARE(edit("Edit5")->text(), QStringLiteral("70"));
        QCOMPARE(box("StaticText5")->text(), QStringLiteral("15,01"));
    }

    void warningForBadField_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // The two messages differ in one letter, "buchstaben" here and "Buchstaben" for slip. The
        // comparison is exact, so they can't be merged into one constant.
        QTest::newRow("speed") << "SpeedmitohneSchlupf1"
                               << "Edit4"
                               << "Bitte Komma benutzen und keine buchstaben!! / Use commas and do not use letters";
        QTest::newRow("slip") << "Schlupf1"
                              << "Edit5"
                              << "Bitte Komma benutzen und keine Buchstaben!! / Use commas and do not use letters";
    }

    void warningForBadField()
    {
        QFETCH(QString, command);
        QFETCH(QString, field);
        QFETCH(QString, message);
        action("SpeedmitohneSchlupf1")->trigger();  // gives the slip a theoretical speed
        type(field.toLatin1().constData(), QStringLiteral("abc"));
        // Has to exist before the action is triggered: the message box is modal, and the next line
        // returns only once the box has been answered.
        ModalAnswerer answerer;
        action(command.toLatin1().constData())->trigger();
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        const auto& shown = answerer.boxes().front();
        QCOMPARE(shown.title, QStringLiteral("Warning"));
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.icon, QMessageBox::Warning);
        QCOMPARE(shown.buttons, QStringList{"OK"});
        QCOMPARE(shown.defaultButton, QStringLiteral("OK"));
        QCOMPARE(shown.escapeButton, QStringLiteral("OK"));
        // Only requires that the bad text is gone after the warning; what replaces it is not fixed
        // here.
        QVERIFY(edit(field.toLatin1().constData())->text() != QStringLiteral("abc"));
    }

    // 50 divided by a theoretical speed of 0 is a division by zero, whereas 0 by 0 in the next
    // test is an invalid operation. The two cases must keep their separate messages.
    void slipBeforeSpeedReportsDivisionByZero()
    {
        type("Edit5", "50");
        {
            ModalAnswerer answerer;
            action("Schlupf1")->trigger();
            QCOMPARE(answerer.boxes().size(), std::size_t{1});
            const auto& shown = answerer.boxes().front();
            QCOMPARE(shown.title, QStringLiteral("Velkaro V1.2"));
            QCOMPARE(shown.text, QStringLiteral("Floating point division by zero."));
            QCOMPARE(shown.icon, QMessageBox::Critical);
            QCOMPARE(shown.buttons, QStringList{"OK"});
        }
        // The error must leave the typed speed and the old result as they were.
        QCOMPARE(edit("Edit5")->text(), QStringLiteral("50"));
        QCOMPARE(box("StaticText5")->text(), QStringLiteral("0"));
        // The window goes on working.
        action("SpeedmitohneSchlupf1")->trigger();
        // The untouched zero fields still give a speed because zeros are replaced, as with the rpm
        // of 1000 in normalisesFields().
        QCOMPARE(captions(), QStringList({"14,48", "9", "7,82"}));
        action("Schlupf1")->trigger();
        // Computed from the unrounded 14.478 km/h: (14.478 - 50) / 14.478 is -245.35 percent. The
        // displayed 14,48 would give -245,30, so slip must not be derived from the caption.
        QCOMPARE(box("StaticText5")->text(), QStringLiteral("-245,35"));
    }

    void zeroByZeroIsInvalidOperation()
    {
        ModalAnswerer answerer;
        action("Schlupf1")->trigger();
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QCOMPARE(answerer.boxes().front().text, QStringLiteral("Invalid floating point operation."));
    }

    void hugePitchReportsInvalidOperation()
    {
        typeSpeedFields("19", "2", "5500", "6");
        // A valid calculation first, so the result boxes hold known values that the failing one
        // could overwrite.
        action("SpeedmitohneSchlupf1")->trigger();
        type("Edit4", "1E300");
        type("Edit3", "0");
        ModalAnswerer answerer;
        action("SpeedmitohneSchlupf1")->trigger();
        QCOMPARE(answerer.boxes().size(), std::size_t{1});
        QCOMPARE(answerer.boxes().front().text, QStringLiteral("Invalid floating point operation."));
        QCOMPARE(edit("Edit4")->text(), QStringLiteral("1E300"));
        // The gear ratio of 0 has already been replaced by 2 when the error occurs, so fields may
        // change although the calculation fails. The result boxes below must not.
        QCOMPARE(edit("Edit3")->text(), QStringLiteral("2"));
        QCOMPARE(captions(), QStringList({"74,85", "46,52", "40,42"}));
    }

    // The last character decides. The rows split by character code: those ending in "!", "%", ")"
    // or "." stay as they are, while digits, ":", "?" and letters, which come after the full stop,
    // get one added. That is why "Why?" becomes "Why?." and an empty text stays empty.
    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Floating point overflow"
                                << "Floating point overflow.";
        QTest::newRow("digit") << "Error 5"
                               << "Error 5.";
        QTest::newRow("question mark") << "Why?"
                                       << "Why?.";
        QTest::newRow("colon") << "Cause:"
                               << "Cause:.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation") << "Done!"
                                     << "Done!";
        QTest::newRow("parenthesis") << "(none)"
                                     << "(none)";
        QTest::newRow("percent") << "100%"
                                 << "100%";
        QTest::newRow("empty") << ""
                               << "";
    }

    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(velkaro::app::WithFullStop(message), shown);
    }

    void focusOrder()
    {
        // Starts with the field after Edit1 and ends with Edit1 itself, so the loop also proves
        // that Tab wraps around.
        const QStringList expected{"Edit2", "Edit3", "Edit4", "Edit5", "CheckBox1", "Button1", "Edit1"};
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit1"));
        for (const QString& name : expected) {
            // The focused widget is fetched anew for each key press, because the previous Tab
            // moved the focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), name);
            if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                QTRY_COMPARE(e->selectedText(), e->text());
        }
    }

    void accessKeys()
    {
        const auto menus = Form1->menuBar()->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), QStringLiteral("&Menu"));
        QCOMPARE(menus[1]->text(), QStringLiteral("&Action"));
        const QStringList menuItems{
            "&Load alignemt", "&Save alignment", "&Propeller-Info", "&About this tool", "&Version-history", "&Quit!"};
        const QStringList actionItems{"&Calculate new", "C&alculate slip", "&Plan propeller", "&Test log"};
        QStringList shown;
        for (QAction* a : menus[0]->menu()->actions())
            shown << a->text();
        QCOMPARE(shown, menuItems);
        shown.clear();
        for (QAction* a : menus[1]->menu()->actions())
            shown << a->text();
        QCOMPARE(shown, actionItems);
        QCOMPARE(menus[0]->menu()->objectName(), QStringLiteral("Menu1"));
        QCOMPARE(menus[1]->menu()->objectName(), QStringLiteral("Berechnen1"));
        // The commands are reached by the letters marked with & alone; a shortcut added to an
        // action would fail here.
        for (QAction* a : menus[0]->menu()->actions() + menus[1]->menu()->actions())
            QVERIFY(a->shortcut().isEmpty());
    }

    void accessKeyRunsTheCommand()
    {
        // Alt+A opens "Action", then "a" runs "Calculate slip": division by zero.
        ModalAnswerer answerer;
        QTest::keyClick(Form1, Qt::Key_A, Qt::AltModifier);
        QMenu* menu = Form1->findChild<QMenu*>(QStringLiteral("Berechnen1"));
        // The menu opens through the event loop, so the second key must wait until it is visible
        // or it would be sent to a closed menu.
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_A);
        QTRY_COMPARE(answerer.boxes().size(), std::size_t{1});
        // Nothing has been typed or calculated, so the command divides 0 by 0 and gives the same
        // message as zeroByZeroIsInvalidOperation().
        QCOMPARE(answerer.boxes().front().text, QStringLiteral("Invalid floating point operation."));
    }

    void linkOpensTheMakersAddress()
    {
        UrlCatcher catcher;
        // Diverts http addresses to the catcher, so the click doesn't start a browser on the
        // machine running the tests.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        QLabel* link = box("StaticText4");
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(link, Qt::LeftButton);
        // Removed before the comparison below, which may return early, so the handler doesn't
        // outlive the local catcher it points to.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("http://www.velkaro.example"))});
    }

    void accessibleNames()
    {
        const struct {
            const char* control;
            const char* name;
        } table[] = {{"Edit4", "Propeller pitch"},
                     {"Edit3", "Gear ratio"},
                     {"Edit1", "RPM"},
                     {"Edit2", "Slip"},
                     {"Edit5", "GPS speed in km/h"},
                     {"StaticText1", "km/h"},
                     {"StaticText2", "mph"},
                     {"StaticText3", "Knots"},
                     {"StaticText5", "% slip"}};
        for (const auto& row : table)
            QCOMPARE(Form1->findChild<QWidget*>(QString::fromLatin1(row.control))->accessibleName(),
                     QString::fromLatin1(row.name));
        // The number in a result box is read out with its name.
        typeSpeedFields("21", "1,87", "5500", "10");
        action("SpeedmitohneSchlupf1")->trigger();
        QCOMPARE(box("StaticText1")->accessibleDescription(), QStringLiteral("84,72"));
        // No slip has been calculated, so its description still matches the initial caption.
        QCOMPARE(box("StaticText5")->accessibleDescription(), QStringLiteral("0"));
    }

    void localeChangeSwitchesTheSeparator()
    {
        QCOMPARE(Form1->decimalSeparator(), ',');
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Changing the default locale doesn't inform the existing window, so the event is sent by
        // hand. sendEvent() delivers it before returning, which is why the separator can be
        // checked on the next line.
        QEvent change(QEvent::LocaleChange);
        QApplication::sendEvent(Form1, &change);
        QCOMPARE(Form1->decimalSeparator(), '.');
        // The same input as the "pitch 21" row, now with a full stop, so the results must be the
        // same numbers with the other separator.
        typeSpeedFields("21", "1.87", "5500", "10");
        action("SpeedmitohneSchlupf1")->trigger();
        QCOMPARE(captions(), QStringList({"84.72", "52.65", "45.75"}));
    }

    void quitClosesTheProgram()
    {
        // Leaves a changed field behind, to show that quitting closes the window without first
        // asking about it.
        type("Edit1", "4711");
        action("Ende1")->trigger();
        // The window is hidden here but must still exist, since Form1 is dereferenced; destroying
        // it is left to cleanup().
        QVERIFY(!Form1->isVisible());
    }
};

// The classes with Q_OBJECT are defined in a .cpp file, so their generated meta-object code has to
// be included after them, as the last line does.
VELKARO_WINDOW_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
