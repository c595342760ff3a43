/*
 * Drives the main window through a seeded random sequence of field edits, menu commands, locale
 * switches and save-and-load rounds. One generator supplies every draw, so the seed and the step
 * count fix the sequence of actions. The text helpers feed the edit fields, `choose` supplies the
 * file dialog's answer, and the session loop checks the four result boxes after each step. The
 * German locale is set before the program starts, because the separator bookkeeping begins with
 * commas.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <random>

#include "error_report.h"
#include "main_window.h"
#include "modal_answerer.h"
#include "velkaro/core/number_text.h"
#include "window_set.h"
#include "window_test.h"

using velkaro::testing_support::ModalAnswerer;

// A session of random typing and commands on the real main window, with
// every box answered automatically. After each step the result boxes must
// still hold numbers, and a saved alignment must load back unchanged.
// `make test` runs a short session that still takes every kind of step many
// times; `make soak` runs long ones with other seeds
// (VELKARO_SESSION_STEPS, VELKARO_SESSION_SEED).
class RandomSessionTest : public QObject {
    Q_OBJECT

private:
    // Without a seed in the environment the constant is used, so a plain run repeats the same
    // draws. Adding, removing or reordering a draw changes everything that follows it for a given
    // seed.
    std::mt19937 m_random{
        qEnvironmentVariableIsSet("VELKARO_SESSION_SEED")
            ? static_cast<std::mt19937::result_type>(qEnvironmentVariableIntValue("VELKARO_SESSION_SEED"))
            : 20261215u};

    // Gives 0 to n - 1, both ends included; n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    QString randomText()
    {
        // clang-format off
        static const char* const pieces[] = {
            "0", "1", "19", "21", "5500", "1,87", "1.87", "2", ",", ".", "-", "+", "E", "e", " ",
            "1E300", "1E-400", "1E308", "9E307", "-1E300", "abc", "km", "\t", "\u00e4", "1,8,7", "999999999999999",
            "0,00001", "12345678901234567890", "E499", "E-499", "1,79769313486232E308"};
        // clang-format on
        QString text;
        // Zero to four pieces, so about one text in five is empty. Joined pieces also make forms
        // not in the table: "1,87" then "E499" gives "1,87E499".
        const int count = pick(5);
        for (int i = 0; i < count; ++i)
            text += QString::fromUtf8(pieces[pick(static_cast<int>(std::size(pieces)))]);
        return text;
    }

    // Looked up by object name at each call; the result is null for an unknown name, and callers
    // use it unchecked.
    QLineEdit* edit(int number) { return Form1->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(number)); }
    QLabel* box(const char* name) { return Form1->findChild<QLabel*>(QString::fromLatin1(name)); }
    void trigger(const char* name) { Form1->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

    QStringList fields() { return velkaro::testing_support::AlignmentFields(Form1); }

    static ModalAnswerer::FileDialogAction choose(const QString& path)
    {
        // The path is captured by value, so the returned action stays valid after the caller's
        // string is gone.
        return [path](QFileDialog* dialog) {
            dialog->selectFile(path);
            // `accept` is protected in QFileDialog, so it is called by name through the
            // meta-object; the direct connection closes the dialog before this returns.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        };
    }

private slots:
    void initTestCase() { velkaro::testing_support::StartWindowTest(*qApp); }

    void session()
    {
        const int steps = qEnvironmentVariableIsSet("VELKARO_SESSION_STEPS")
                              ? qEnvironmentVariableIntValue("VELKARO_SESSION_STEPS")
                              : 400;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("session.pmd"));

        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(velkaro::testing_support::StartTheProgram());

        const std::array<const char*, 4> boxes = {"StaticText1", "StaticText2", "StaticText3", "StaticText5"};
        // The separator each box's text was written with.
        std::array<char, 4> writtenWith = {',', ',', ',', ','};
        ModalAnswerer answerer;
        int commands = 0;
        // How often each kind of step ran: typing, Calculate new, Calculate
        // slip, the cup box, a locale switch, save-scramble-load.
        std::array<int, 6> kinds{};

        for (int step = 0; step < steps; ++step) {
            std::array<QString, 4> before;
            for (std::size_t b = 0; b < boxes.size(); ++b)
                before[b] = box(boxes[b])->text();

            // Typing and saving are drawn twice as often as the others.
            constexpr std::size_t kKindOfDraw[8] = {0, 0, 1, 2, 3, 4, 5, 5};
            // Draws 0 and 1 type, 6 and 7 fall to `default` with nothing drawn for them by name.
            // In 400 steps a single-draw kind is expected about 50 times and a doubled one about
            // 100, well above the minimum of 400 / 40 = 10 checked at the end.
            const int kind = pick(8);
            ++kinds[kKindOfDraw[kind]];
            switch (kind) {
            case 0:
            case 1:
                edit(1 + pick(5))->setText(randomText());
                break;
            case 2:
                trigger("SpeedmitohneSchlupf1");
                ++commands;
                break;
            case 3:
                trigger("Schlupf1");
                ++commands;
                break;
            case 4:
                Form1->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->toggle();
                break;
            case 5: {
                QLocale::setDefault(pick(2) ? QLocale(QLocale::German, QLocale::Germany)
                                            : QLocale(QLocale::English, QLocale::UnitedStates));
                // Changing the default locale does not notify existing widgets, so the event is
                // sent by hand. The draw may pick the locale already in force.
                QEvent change(QEvent::LocaleChange);
                QApplication::sendEvent(Form1, &change);
                break;
            }
            default: {
                const QStringList saved = fields();
                // Set before the trigger, so the answer is in place when the dialog opens.
                answerer.onFileDialog(choose(file));
                trigger("Speichern1");
                for (int i = 1; i <= 5; ++i)
                    edit(i)->setText(randomText());
                answerer.onFileDialog(choose(file));
                trigger("Laden1");
                commands += 2;
                QCOMPARE(fields(), saved);
                break;
            }
            }

            for (std::size_t b = 0; b < boxes.size(); ++b) {
                const QString text = box(boxes[b])->text();
                // A box left alone keeps its old separator: "84,72" written under German must
                // still be read with a comma after a switch to English.
                if (text != before[b])
                    writtenWith[b] = Form1->decimalSeparator();
                QVERIFY2(velkaro::ReadNumber(text.toStdString(), writtenWith[b]).has_value(),
                         qPrintable(QStringLiteral("step %1: %2 shows '%3'").arg(step).arg(boxes[b], text)));
            }
        }
        qInfo("%d steps, %d commands, %zu boxes answered", steps, commands, answerer.boxes().size());
        QVERIFY(answerer.boxes().size() > 0);
        // A short session is only worth running if it still does everything.
        for (std::size_t k = 0; k < kinds.size(); ++k)
            QVERIFY2(kinds[k] >= steps / 40,
                     qPrintable(QStringLiteral("step kind %1 ran %2 times").arg(k).arg(kinds[k])));
        for (const auto& shown : answerer.boxes()) {
            const bool known = shown.title == QLatin1String("Warning") ||
                               shown.text == QLatin1String("Floating point division by zero.") ||
                               shown.text == QLatin1String("Invalid floating point operation.") ||
                               shown.text == QLatin1String("Floating point overflow.");
            QVERIFY2(known, qPrintable(shown.text));
        }
        velkaro::ui::DestroyWindowSet();
        QLocale::setDefault(QLocale::c());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output has to be included after it.
VELKARO_WINDOW_TEST_MAIN(RandomSessionTest)
#include "random_session_test.moc"
