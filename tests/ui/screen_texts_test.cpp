// Every text of the six windows and the propeller planner, as its pixels show it: whole (no edge cuts
// into a letter, a descender or a decimal separator), inside its control's
// client area, and readable against what is behind it, in a light and in a
// dark palette. Run once as designed and once at QT_SCALE_FACTOR=2.
//
// How a text's pixels are found: the control is grabbed with the text and
// with an empty text; the pixels that differ are its ink. The same text drawn
// freely in the same font gives the ink it should have; a cut shows as a
// smaller box.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>
#include <functional>

#include "about_window.h"
#include "dark_palette.h"
#include "engine_list_window.h"
#include "history_window.h"
#include "main_window.h"
#include "pictures_window.h"
#include "planner_window.h"
#include "propeller_info_window.h"
#include "text_box.h"
#include "velkaro/core/number_text.h"
#include "window_set.h"
#include "window_test.h"

namespace {

// One text shown by one control: how to put a text there, where it may draw.
struct Subject {
    QWidget* widget = nullptr;                 // what is grabbed
    std::function<void(const QString&)> show;  // puts a text in place ("" for none)
    QString original;                          // what it showed before the test
    std::function<QRect()> clientArea;         // in `widget` coordinates
    bool scrollsSideways = false;              // a field scrolls a long text: only its height counts

    void restore() const { show(original); }
};

QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

int Difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Ink: pixels that differ by at least a quarter of the strongest difference,
// so faint edge pixels, whose rounding depends on the colours, do not count.
struct Ink {
    QRect box;  // in device pixels
    int pixels = 0;
    QPoint strongest;  // where text and background differ most
    QRgb text = 0;     // the colours there
    QRgb background = 0;
};

Ink InkBetween(const QImage& with, const QImage& without)
{
    Ink ink;
    int strongest = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const int d = Difference(with.pixel(x, y), without.pixel(x, y));
            if (d > strongest) {
                strongest = d;
                ink.strongest = {x, y};
            }
        }
    ink.text = with.pixel(ink.strongest);
    ink.background = without.pixel(ink.strongest);
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (strongest > 0 && 4 * Difference(with.pixel(x, y), without.pixel(x, y)) >= strongest) {
                ink.box |= QRect(x, y, 1, 1);
                ++ink.pixels;
            }
    return ink;
}

// A button's text, and a label's that names a field's access key, draws "&"
// as the line under the next letter (or not at all, as the style says).
int MnemonicFlags(QWidget* control)
{
    auto* label = qobject_cast<QLabel*>(control);
    if (!(label && label->buddy()) && !qobject_cast<QAbstractButton*>(control))
        return 0;
    return control->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, control)
               ? Qt::TextShowMnemonic
               : Qt::TextShowMnemonic | Qt::TextHideMnemonic;
}

// The ink the text has when nothing cuts it: drawn in the same font and the
// same two colours, since how faint edge pixels blend depends on them.
QRect FreeInk(const QFont& font, const QString& text, qreal ratio, QRgb textColour, QRgb background,
              int mnemonicFlags = 0, qreal down = 0)
{
    const QFontMetrics metrics(font);
    const int margin = metrics.height();
    QImage image(QSize(metrics.horizontalAdvance(text) + 2 * margin, 3 * margin) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    QImage blank = image;
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(textColour));
        if (mnemonicFlags)
            painter.drawText(
                QRectF(QPointF(margin, margin + down), QSizeF(metrics.horizontalAdvance(text), 2 * margin)),
                mnemonicFlags | Qt::AlignLeft | Qt::AlignTop,
                text);
        else
            painter.drawText(QPointF(margin, margin + metrics.ascent()), text);
    }
    return InkBetween(image, blank).box;
}

double Luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double ContrastRatio(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRect DeviceRect(const QRect& logical, qreal ratio)
{
    return {QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
            QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio))};
}

Subject SubjectFor(QWidget* control)
{
    Subject s;
    s.widget = control;
    if (auto* box = qobject_cast<velkaro::ui::ResultBox*>(control)) {
        s.show = [box](const QString& t) { box->showNumber(t); };
        s.original = box->text();
        s.clientArea = [box] { return box->contentsRect(); };
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        s.show = [label](const QString& t) { label->setText(t); };
        s.original = label->text();
        s.clientArea = [label] { return label->contentsRect(); };
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        s.show = [button](const QString& t) { button->setText(t); };
        s.original = button->text();
        s.clientArea = [button] {
            QStyleOptionButton option;
            option.initFrom(button);
            const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
            return button->style()->subElementRect(
                check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
        };
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // From its start, where the sign and the separator are.
        s.show = [edit](const QString& t) {
            edit->setText(t);
            edit->setCursorPosition(0);
        };
        s.original = edit->text();
        s.clientArea = [edit] {
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
            return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        };
        s.scrollsSideways = true;
    }
    return s;
}

// A line of a list, in place: the line is emptied for the blank grab.
Subject SubjectForLine(QListWidget* list, QListWidgetItem* item)
{
    Subject s;
    s.widget = list->viewport();
    s.show = [list, item](const QString& t) {
        item->setText(t);
        list->scrollToItem(item);
    };
    s.original = item->text();
    s.clientArea = [list, item] { return list->visualItemRect(item) & list->viewport()->rect(); };
    return s;
}

// The first line of a multi-line box, shown alone; tabs only move text
// sideways.
Subject SubjectForFirstLine(QPlainTextEdit* memo)
{
    Subject s;
    s.widget = memo->viewport();
    s.show = [memo](const QString& t) { memo->setPlainText(t); };
    s.original = memo->toPlainText();
    s.clientArea = [memo] { return memo->viewport()->rect(); };
    s.scrollsSideways = true;
    return s;
}

QList<QWidget*> Windows() { return {Form1, Form2, Form3, Form4, Form5, Form6, Form1->planner()}; }

// A window's own controls; the secondary windows are children of the main
// window, but not its controls.
QList<QWidget*> ControlsOf(QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && !w->objectName().isEmpty())
            controls << w;
    return controls;
}

QWidget* ControlOf(QWidget* window, const QString& name)
{
    for (QWidget* w : ControlsOf(window))
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// The longest numbers the result boxes can show under a separator, written
// by the program's own writer.
QStringList LongestResults(char separator)
{
    QStringList texts;
    for (const double value : {-1.05727499999989E15, -9.22337203685478E16, -999999999999.99, 0.01})
        texts << QString::fromStdString(velkaro::WriteNumber(value, separator));
    return texts;
}

// Every text a control can show that is worth drawing: its own, and for the
// result boxes and fields the longest numbers under both separators.
QStringList TextsFor(QWidget* control)
{
    QStringList texts{SubjectFor(control).original};
    if (qobject_cast<velkaro::ui::ResultBox*>(control) || qobject_cast<QLineEdit*>(control))
        texts << LongestResults(',') << LongestResults('.') << QStringLiteral("INF");
    // The planner's result, its lines that say what is wrong and the
    // suggested pitch, with their longest texts.
    if (control->window() == static_cast<QWidget*>(Form1->planner())) {
        if (control->objectName() == QLatin1String("StaticText1"))
            texts << QStringLiteral("no solution");
        else if (control->objectName() == QLatin1String("Label12"))
            texts << QStringLiteral("No solution: the speed must be above the cup bonus of 2,27 knots.")
                  << QStringLiteral("No solution: the numbers are out of range; check the propeller pitch.")
                  << QStringLiteral("Type the four values you know; the one chosen under Solve for is worked out as "
                                    "you type.")
                  << QStringLiteral("Propeller pitch: the regional decimal separator is a comma; type 21,5.");
        else if (control->objectName() == QLatin1String("Label19"))
            texts << QStringLiteral("WOT from: type a value. WOT to: not a number; type digits only, such as 5800.");
        else if (control->objectName() == QLatin1String("Label28"))
            texts << QStringLiteral(
                "Suggested pitch: 22 in: 5436 RPM, nearest the middle of 5000-5800, outside the range");
    }
    return texts;
}

// The one text the design draws below the usual contrast: red on the button
// face, as the about window has always shown its warning.
bool DesignedInRed(QWidget* control)
{
    return control->objectName() == QLatin1String("Label20") && control->window() == static_cast<QWidget*>(Form2);
}

}  // namespace

class ScreenTextsTest : public QObject {
    Q_OBJECT

private:
    // Rows of (subject, text) over every text control of every window.
    void addRows()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        const QList<QWidget*> windows = Windows();
        for (int w = 0; w < windows.size(); ++w) {
            QWidget* window = windows[w];
            const auto addRow = [&](const QString& control, int line, const QString& text) {
                const QString name = QStringLiteral("%1/%2 %3").arg(window->objectName(), control, text);
                QTest::newRow(qPrintable(name)) << w << control << line << text;
            };
            for (QWidget* control : ControlsOf(window)) {
                if (auto* list = qobject_cast<QListWidget*>(control)) {
                    for (int i = 0; i < list->count(); ++i)
                        if (!list->item(i)->text().trimmed().isEmpty())
                            addRow(control->objectName(), i, list->item(i)->text());
                } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
                    addRow(control->objectName(), 0, memo->document()->firstBlock().text());
                } else if (SubjectFor(control).show) {
                    for (const QString& text : TextsFor(control))
                        if (!text.trimmed().isEmpty())
                            addRow(control->objectName(), -1, text);
                }
            }
        }
    }

    Subject subject(int window, const QString& control, int line)
    {
        QWidget* w = ControlOf(Windows()[window], control);
        if (auto* list = qobject_cast<QListWidget*>(w))
            return SubjectForLine(list, list->item(line));
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            return SubjectForFirstLine(memo);
        return SubjectFor(w);
    }

    // Grabs with and without the text; the font is the one the text is
    // drawn in (a result box condenses a long number).
    static Ink InkOf(const Subject& s, const QString& text, QFont* font = nullptr, QRect* client = nullptr)
    {
        s.show(text);
        const QImage with = Grab(s.widget);
        if (font)
            *font = s.widget->font();
        if (client)
            *client = DeviceRect(s.clientArea(), s.widget->devicePixelRatioF());
        s.show(QStringLiteral(""));
        const QImage without = Grab(s.widget);
        s.restore();
        return InkBetween(with, without);
    }

private slots:
    void initTestCase()
    {
        velkaro::testing_support::StartWindowTest(*qApp);
        velkaro::ui::CreateWindowSet();
        // The planner with the worked example and an RPM range, so that its
        // table and marks are filled.
        velkaro::ui::TPlannerForm* planner = Form1->planner();
        planner->takeFromCalculator({"21", "1,87", "5500", "10"}, false, "0", ',');
        planner->findChild<QLineEdit*>(QStringLiteral("Edit6"))->setText(QStringLiteral("5000"));
        planner->findChild<QLineEdit*>(QStringLiteral("Edit7"))->setText(QStringLiteral("5800"));
        // Shown once, so each window has done what it does at first show.
        for (QWidget* w : Windows()) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        for (QWidget* w : Windows())
            w->hide();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // No blinking cursor in any grab.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
    }

    void cleanupTestCase() { velkaro::ui::DestroyWindowSet(); }

    void textIsWholeAndInside_data() { addRows(); }

    void textIsWholeAndInside()
    {
        QFETCH(int, window);
        QFETCH(QString, control);
        QFETCH(int, line);
        QFETCH(QString, text);
        const Subject s = subject(window, control, line);
        QFont font;
        QRect client;
        const Ink ink = InkOf(s, text, &font, &client);
        QVERIFY2(ink.pixels > 0, "no pixels drawn");
        QRect free = FreeInk(font,
                             text,
                             s.widget->devicePixelRatioF(),
                             ink.text,
                             ink.background,
                             MnemonicFlags(ControlOf(Windows()[window], control)));
        // Where the line under an access key falls on the device's pixels
        // depends on where the text does: drawn a fraction of a pixel lower,
        // it may take a row more below letters without descenders.
        if (const int flags = MnemonicFlags(ControlOf(Windows()[window], control));
            flags && ink.box.height() != free.height()) {
            const qreal ratio = s.widget->devicePixelRatioF();
            for (const qreal down : {0.25, 0.5, 0.75}) {
                const QRect lower = FreeInk(font, text, ratio, ink.text, ink.background, flags, down / ratio);
                if (ink.box.height() == lower.height()) {
                    free = lower;
                    break;
                }
            }
        }
        QVERIFY2(client.contains(ink.box),
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4 leaves the client area %5,%6 %7x%8")
                                .arg(ink.box.x())
                                .arg(ink.box.y())
                                .arg(ink.box.width())
                                .arg(ink.box.height())
                                .arg(client.x())
                                .arg(client.y())
                                .arg(client.width())
                                .arg(client.height())));
        // A field scrolls a text wider than itself; what it shows of it is
        // then only held to the client area.
        const bool wholeTextShown = !s.scrollsSideways || free.width() <= client.width();
        if (wholeTextShown)
            QVERIFY2(ink.box.height() == free.height(),
                     qPrintable(QStringLiteral("%1 rows drawn of %2 (rows %3 to %4 of the client's %5 to %6)")
                                    .arg(ink.box.height())
                                    .arg(free.height())
                                    .arg(ink.box.top())
                                    .arg(ink.box.bottom())
                                    .arg(client.top())
                                    .arg(client.bottom())));
        if (!s.scrollsSideways)
            QVERIFY2(std::abs(ink.box.width() - free.width()) <= 1,
                     qPrintable(QStringLiteral("%1 columns drawn of %2").arg(ink.box.width()).arg(free.width())));
    }

    // The digits of a result box sit at the top of the box as the design
    // draws them, which also puts their middle within 2 px of the box's.
    void resultDigitsSitInTheMiddle()
    {
        for (const char* name : {"StaticText1", "StaticText2", "StaticText3", "StaticText5"}) {
            auto* box = Form1->findChild<velkaro::ui::ResultBox*>(QString::fromLatin1(name));
            const qreal ratio = box->devicePixelRatioF();
            QRect inner;
            const Ink ink = InkOf(SubjectFor(box), QStringLiteral("84,72"), nullptr, &inner);
            const double inkMiddle = ink.box.top() + ink.box.height() / 2.0;
            const double innerMiddle = inner.top() + inner.height() / 2.0;
            QVERIFY2(std::abs(inkMiddle - innerMiddle) <= 2 * ratio,
                     qPrintable(
                         QStringLiteral("%1: digits' middle %2, box's %3").arg(name).arg(inkMiddle).arg(innerMiddle)));
        }
    }

    void textIsReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }

    void textIsReadable()
    {
        QFETCH(bool, dark);
        const QPalette kept = QApplication::palette();
        if (dark)
            QApplication::setPalette(velkaro::testing_support::DarkPalette());
        QStringList unreadable;
        for (QWidget* window : Windows())
            for (QWidget* control : ControlsOf(window)) {
                const Subject s = SubjectFor(control);
                if (!s.show || s.original.trimmed().isEmpty() || DesignedInRed(control))
                    continue;
                s.show(s.original);
                const QImage with = Grab(s.widget);
                s.show(QStringLiteral(""));
                const QImage without = Grab(s.widget);
                s.restore();
                const Ink ink = InkBetween(with, without);
                const double ratio = ContrastRatio(ink.text, ink.background);
                if (ratio < 4.5)
                    unreadable << QStringLiteral("%1/%2 %3:1")
                                      .arg(window->objectName(), control->objectName())
                                      .arg(ratio, 0, 'f', 2);
            }
        QApplication::setPalette(kept);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral(", "))));
    }
};

VELKARO_WINDOW_TEST_MAIN(ScreenTextsTest)
#include "screen_texts_test.moc"
