// The test log's PDF report, written from a real log file: its pages
// painted on images by the code that paints the PDF, their texts read as
// painted, the pages looked at for what paper needs (white, dark text,
// nothing over the margins), and the PDF itself counted by its pages.
// With VELKARO_REPORT_PICTURES set to a folder, the pages are left there
// as PNG files to be looked at, and the PDFs beside them.

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dark_palette.h"
#include "trial_log/shown_rows.h"
#include "trial_log/trial_log_report.h"
#include "velkaro/log/trial_log.h"
#include "window_test.h"

using velkaro::SpeedUnit;
using velkaro::ui::ReportChoices;
using velkaro::ui::ReportPage;
namespace triallog = velkaro::triallog;

Q_DECLARE_METATYPE(SpeedUnit)

namespace {

// A4 at 150 dots per inch, and the report's margin around everything
// but the page number.
constexpr int kA4Width = 1240;
constexpr int kA4Height = 1754;
constexpr int kMargin = 90;

const QString kWarned = QStringLiteral("\u26A0");
const QString kOneWay = QStringLiteral("Measured in one direction only: current and wind are not cancelled out.");

// The date of run `i` of a made-up season: one every 10 minutes.
QString RunDate(int i)
{
    return QDateTime(QDate(2026, 5, 2), QTime(8, 0)).addSecs(600LL * i).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

struct MadeLog {
    std::unique_ptr<triallog::TrialLog> log;
    std::int64_t setup = 0;
};

// A label and a note with words longer than their columns.
const std::string kLongLabel(70, 'B');
const std::string kLongNote = "trim " + std::string(150, '2') + " and a long note about the wind and the load";

// A setup with propellers A (21 inches, not cupped) and B (19.5, cupped),
// `runs` runs taking turns; every seventh is one way only. Unless `clean`,
// B's fastest run is one of those, and a run of A is in mph. With
// `longWords`, B's label and the first run's note are longer than their
// columns.
MadeLog MakeLog(const QString& path, int runs, bool clean = false, bool longWords = false)
{
    MadeLog made;
    auto opened = triallog::TrialLog::Open(path.toStdString(), triallog::OpenMode::CreateNew);
    if (!opened.log)
        return made;
    triallog::TrialLog& log = *opened.log;
    const auto setup = log.addSetup({.name = "Ski boat",
                                     .engine = "Mercury 150",
                                     .gearRatio = 1.87,
                                     .wotFrom = 5000,
                                     .wotTo = 5800,
                                     .notes = "Two aboard"});
    const auto a = log.addPropeller(
        {.label = "A", .maker = "Mercury", .model = "Enertia", .diameter = 14.25, .pitch = 21, .blades = 3});
    const auto b = log.addPropeller({.label = longWords ? kLongLabel : "B", .pitch = 19.5, .cupped = true});
    if (!setup || !a || !b)
        return made;
    std::vector<triallog::RunInput> inputs;
    for (int i = 0; i < runs; ++i) {
        triallog::RunInput run{.dateTime = RunDate(i).replace(QLatin1Char(' '), QLatin1Char('T')).toStdString(),
                               .setupId = *setup.value,
                               .propellerId = i % 2 == 0 ? *a.value : *b.value,
                               .engineRpm = 5400.0 + 10 * (i % 20),
                               .speedOneWay = 70.0 + (i % 10),
                               .speedOtherWay = 72.0 + (i % 10),
                               .note = i % 5 == 0 ? "light load, trim 2" : ""};
        if (i % 7 == 3) {
            run.speedOtherWay.reset();
            if (!clean && i % 2 == 1)
                run.speedOneWay = 95;
        }
        if (longWords && i < 2)
            run.note = kLongNote;
        if (!clean && i == 0) {
            run.unit = SpeedUnit::Mph;
            run.speedOneWay = 50;
            run.speedOtherWay = 52;
        }
        inputs.push_back(run);
    }
    if (!inputs.empty() && !log.addRuns(inputs))
        return made;
    made.setup = *setup.value;
    made.log = std::move(opened.log);
    return made;
}

std::vector<ReportPage> PaintPages(const triallog::TrialLog& log, const ReportChoices& choices, double scale,
                                   const QString& pictureName = QString())
{
    std::vector<ReportPage> pages;
    const QString folder = qEnvironmentVariable("VELKARO_REPORT_PICTURES");
    const auto problem = velkaro::ui::PaintTrialLogReport(log, choices, scale, [&](const ReportPage& page) {
        if (!folder.isEmpty() && !pictureName.isEmpty())
            page.image.save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(pictureName).arg(page.number)));
        pages.push_back(page);
    });
    if (problem)
        qWarning("%s", qPrintable(*problem));
    return pages;
}

// PDF pages are the objects of type /Page (not /Pages).
int PdfPageCount(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// The runs' headings as painted: their first lines, then the second ones,
// the speeds' with the unit.
QStringList RunHeadings(const QString& unit)
{
    return {QStringLiteral("One way"),
            QStringLiteral("Other way"),
            QStringLiteral("Two-way"),
            QStringLiteral("Date and time"),
            QStringLiteral("Propeller"),
            QStringLiteral("RPM"),
            unit,
            unit,
            unit,
            QStringLiteral("Slip %"),
            QStringLiteral("Status")};
}

bool IsWhite(QRgb pixel) { return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250; }

// The first pixel that is not white inside `area`, as "x,y"; empty when all are.
QString Inked(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!IsWhite(image.pixel(x, y)))
                return QStringLiteral("%1,%2").arg(x).arg(y);
    return {};
}

}  // namespace

class TrialLogReportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;

    QString logPath() const { return m_folder->filePath(QStringLiteral("report.velkarolog")); }

private slots:
    void initTestCase() { velkaro::testing_support::StartWindowTest(*qApp); }
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        QApplication::setPalette(QPalette());
    }
    void cleanup() { QApplication::setPalette(QPalette()); }

    // The PDF has as many pages as its runs need: at 10 pt and above, no
    // page of A4 holds more than 46 runs, one line each.
    void pdfPageCount_data()
    {
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("leastPages");
        QTest::addColumn<int>("mostPages");
        QTest::newRow("no runs: one page") << 0 << 1 << 1;
        QTest::newRow("1 run: one or two pages") << 1 << 1 << 2;
        QTest::newRow("120 runs: at least 3 pages") << 120 << 3 << 12;
        QTest::newRow("400 runs: at least 9 pages") << 400 << 9 << 40;
    }
    void pdfPageCount()
    {
        QFETCH(int, runs);
        QFETCH(int, leastPages);
        QFETCH(int, mostPages);
        const MadeLog made = MakeLog(logPath(), runs);
        QVERIFY(made.log);
        const QString path = m_folder->filePath(QStringLiteral("Ski boat.pdf"));
        const ReportChoices choices{made.setup, SpeedUnit::Kmh, {}, false, ','};
        const auto problem = velkaro::ui::WriteTrialLogReport(*made.log, choices, path);
        QVERIFY2(!problem, qPrintable(problem.value_or(QString())));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const int pages = PdfPageCount(pdf.readAll());
        QVERIFY2(pages >= leastPages && pages <= mostPages, qPrintable(QString::number(pages)));
    }

    // Every page says which of how many it is, the images as many as the
    // PDF's pages; every run's date is there once; the propellers' pitch
    // and cup; the speeds in the report's unit with its separator.
    void pageTexts_data()
    {
        QTest::addColumn<int>("runs");
        QTest::newRow("2 runs") << 2;
        QTest::newRow("120 runs") << 120;
    }
    void pageTexts()
    {
        QFETCH(int, runs);
        const MadeLog made = MakeLog(logPath(), runs);
        QVERIFY(made.log);
        const ReportChoices choices{made.setup, SpeedUnit::Kmh, {}, false, ','};
        const std::vector<ReportPage> pages = PaintPages(*made.log, choices, 1);
        QVERIFY(!pages.empty());
        const int count = static_cast<int>(pages.size());
        QStringList all;
        for (int i = 0; i < count; ++i) {
            const ReportPage& page = pages[static_cast<std::size_t>(i)];
            QCOMPARE(page.number, i + 1);
            QCOMPARE(page.count, count);
            QVERIFY2(page.texts.contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(count)),
                     qPrintable(page.texts.join(QLatin1Char('|'))));
            all << page.texts;
        }
        const QString pdf = m_folder->filePath(QStringLiteral("report.pdf"));
        QVERIFY(!velkaro::ui::WriteTrialLogReport(*made.log, choices, pdf));
        if (const QString folder = qEnvironmentVariable("VELKARO_REPORT_PICTURES"); !folder.isEmpty())
            QFile::copy(pdf, QDir(folder).filePath(QStringLiteral("report-%1-runs.pdf").arg(runs)));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(PdfPageCount(file.readAll()), count);
        for (int i = 0; i < runs; ++i)
            QVERIFY2(all.count(RunDate(i)) == 1, qPrintable(RunDate(i)));
        const QStringList& first = pages.front().texts;
        for (const char* text : {"Pitch (in)", "21", "19,5", "14,25", "not cupped", "cupped", "Mercury Enertia"})
            QVERIFY2(first.contains(QString::fromUtf8(text)), text);
        QCOMPARE(all.mid(all.indexOf(QStringLiteral("One way")), 11), RunHeadings(QStringLiteral("(km/h)")));
        // A unit is not broken at its slash.
        QVERIFY(!all.contains(QStringLiteral("(km/")) && !all.contains(QStringLiteral("speed (km/")));
        // Run 0 was typed in mph, 50 and 52: 80,45 and 83,668 km/h, the
        // two-way 82,06 km/h.
        const auto at = all.indexOf(RunDate(0));
        QVERIFY(at >= 0);
        QCOMPARE(all.mid(at, 5),
                 QStringList({RunDate(0),
                              QStringLiteral("A"),
                              QStringLiteral("5400"),
                              QStringLiteral("80,45"),
                              QStringLiteral("83,67")}));
        QCOMPARE(all[at + 5], QStringLiteral("82,06"));
    }

    // Beyond top speed: the answer for each purpose, the cruise steps with
    // their economy (worked by hand: 51 km/h on 16 l/h is 3,1875 km/l, and
    // 100 l go 318,75 km), the hole shots, and a note that the loads differ
    // (one full-throttle run with four aboard, the others without a load).
    void cruiseAndHoleShotsReported_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 2") << 2.0;
    }
    void cruiseAndHoleShotsReported()
    {
        QFETCH(double, scale);
        MadeLog made = MakeLog(logPath(), 4, true);
        QVERIFY(made.log);
        triallog::TrialLog& log = *made.log;
        triallog::BoatSetup setup = *log.setup(made.setup).value;
        setup.tankLitres = 100;
        QVERIFY(!log.updateSetup(setup));
        const auto step = [&](double rpm, double kmh, double flow) {
            return triallog::RunInput{.dateTime = "2026-05-03T09:00",
                                      .setupId = made.setup,
                                      .propellerId = 1,
                                      .engineRpm = rpm,
                                      .speedOneWay = kmh,
                                      .speedOtherWay = kmh,
                                      .kind = triallog::RunKind::Cruise,
                                      .fuelFlow = flow,
                                      .conditions = {.people = 4}};
        };
        triallog::RunInput loaded = step(5500, 74, 40);
        loaded.kind = triallog::RunKind::FullThrottle;
        QVERIFY(log.addRuns({step(3000, 30, 10), step(3990, 50, 15), step(4010, 52, 17), loaded}));
        for (const double plane : {3.2, 3.6})
            QVERIFY(log.addHoleShot({.dateTime = "2026-05-03T10:00",
                                     .setupId = made.setup,
                                     .propellerId = 1,
                                     .secondsToPlane = plane,
                                     .secondsToSpeed = 6.1}));
        const ReportChoices choices{made.setup, SpeedUnit::Kmh, {}, false, ','};
        QStringList all;
        for (const ReportPage& page : PaintPages(log, choices, scale, QStringLiteral("cruise")))
            all << page.texts;
        const QString words = all.join(QLatin1Char(' '));
        for (const QString& wanted :
             {QStringLiteral("Which propeller"),
              QStringLiteral("Hole shot: first A (3,40 s to plane on average, best 3,20 s)."),
              QStringLiteral("Missing: no hole-shot times for B."),
              QStringLiteral("A: best economy 3,19 km/l at 4000 RPM, 51,00 km/h; a full tank of 100 l goes 318,75 km "
                             "there."),
              QStringLiteral("The counted runs were made with different loads"),
              QStringLiteral("cruise step")})
            QVERIFY2(words.contains(wanted), qPrintable(wanted + QStringLiteral(" | ") + words));
        // The chart draws every full-throttle run and says where the cruise
        // steps are.
        const velkaro::ui::SetupChart chart = velkaro::ui::ChartOfSetup(
            log, made.setup, SpeedUnit::Kmh, [](const auto& failure) { return failure.has_value(); });
        QCOMPARE(chart.note, QStringLiteral("3 cruise steps are not drawn: they are in the cruise figures."));
        const auto row = all.indexOf(QStringLiteral("3000"));
        QVERIFY2(row > 0, qPrintable(words));
        QCOMPARE(all.mid(row - 1, 6),
                 QStringList({QStringLiteral("A"),
                              QStringLiteral("3000"),
                              QStringLiteral("30,00"),
                              QStringLiteral("10,00"),
                              QStringLiteral("3,00"),
                              QStringLiteral("1")}));
        const auto shots = all.indexOf(QStringLiteral("Hole shots"));
        QVERIFY(shots > 0);
        const auto a = all.indexOf(QStringLiteral("A"), shots);
        QCOMPARE(all.mid(a, 6),
                 QStringList({QStringLiteral("A"),
                              QStringLiteral("2"),
                              QStringLiteral("3,20"),
                              QStringLiteral("3,40"),
                              QStringLiteral("6,10"),
                              QStringLiteral("6,10")}));
    }

    // A run with a warning is marked, its warning there in full; a one-way
    // run's speed is no propeller's best.
    void warnedRunsMarked_data()
    {
        QTest::addColumn<bool>("clean");
        QTest::newRow("B's best one way only") << false;
        QTest::newRow("every best two-way") << true;
    }
    void warnedRunsMarked()
    {
        QFETCH(bool, clean);
        const MadeLog made = MakeLog(logPath(), 14, clean);
        QVERIFY(made.log);
        const std::vector<ReportPage> pages = PaintPages(*made.log, {made.setup, SpeedUnit::Knots, {}, false, '.'}, 1);
        QStringList all;
        for (const ReportPage& page : pages)
            all << page.texts;
        const QString joined = all.join(QLatin1Char(' '));
        // Runs 3 and 10 were one way only: the mark, then the date.
        for (const int warned : {3, 10}) {
            const auto at = all.indexOf(RunDate(warned));
            QVERIFY2(at > 0, qPrintable(RunDate(warned)));
            QCOMPARE(all[at - 1], kWarned);
        }
        QVERIFY2(all[all.indexOf(RunDate(2)) - 1] != kWarned, "a clean run is marked");
        QCOMPARE(joined.count(kOneWay), 2);
        QCOMPARE(all.mid(all.indexOf(QStringLiteral("One way")), 11), RunHeadings(QStringLiteral("(knots)")));
        // B's best: 95 km/h one way, 51.30 knots; A's: run 0 in mph, 82.06
        // km/h, 44.31 knots. Clean, A's best is 79 km/h (42.66 knots) and
        // B's 80 (43.20).
        const QString footnote = kWarned + QStringLiteral(" has a warning: see the runs.");
        if (clean) {
            QVERIFY(!all.contains(footnote));
            QVERIFY(all.contains(QStringLiteral("42.66")));
            QVERIFY2(all.contains(QStringLiteral("43.20")), qPrintable(joined));
            return;
        }
        // B's one-way 95 km/h is no figure: its best is its clean 43.20.
        QVERIFY2(!all.contains(QStringLiteral("51.30 ") + kWarned), qPrintable(joined));
        QVERIFY(all.contains(QStringLiteral("43.20")));
        QVERIFY(all.contains(QStringLiteral("44.31")));
        QVERIFY(!all.contains(footnote));
    }

    // The pages as paper shows them, whatever the desktop's palette: white,
    // the text dark, nothing over the margins (the page number has its
    // band at the foot), and the text at least 9 pt.
    void pagesOnPaper_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("longWords");
        QTest::newRow("scale 1") << 1.0 << false << false;
        QTest::newRow("scale 2") << 2.0 << false << false;
        QTest::newRow("dark palette") << 1.0 << true << false;
        QTest::newRow("words longer than their columns") << 1.0 << false << true;
    }
    void pagesOnPaper()
    {
        QFETCH(double, scale);
        QFETCH(bool, dark);
        QFETCH(bool, longWords);
        if (dark)
            QApplication::setPalette(velkaro::testing_support::DarkPalette());
        const MadeLog made = MakeLog(logPath(), 60, false, longWords);
        QVERIFY(made.log);
        const QString name =
            QStringLiteral("report-x%1%2%3")
                .arg(scale)
                .arg(dark ? QStringLiteral("-dark") : QString(), longWords ? QStringLiteral("-long") : QString());
        const std::vector<ReportPage> pages =
            PaintPages(*made.log, {made.setup, SpeedUnit::Mph, {}, false, '.'}, scale, name);
        QVERIFY(pages.size() >= 2);
        if (longWords) {
            // The long word of the note, wrapped inside, every digit there.
            QString painted;
            for (const ReportPage& page : pages)
                painted += page.texts.join(QString());
            QVERIFY(painted.contains(QString::fromStdString(std::string(150, '2'))));
        }
        const auto s = [scale](int v) { return static_cast<int>(v * scale); };
        for (const ReportPage& page : pages) {
            const QImage& image = page.image;
            QCOMPARE(image.size(), QSize(s(kA4Width), s(kA4Height)));
            const QString where = QStringLiteral(" on page %1").arg(page.number);
            QVERIFY2(Inked(image, QRect(0, 0, image.width(), s(kMargin) - 2)).isEmpty(), qPrintable(where));
            QVERIFY2(Inked(image, QRect(0, 0, s(kMargin) - 2, image.height())).isEmpty(), qPrintable(where));
            const QRect right(s(kA4Width - kMargin) + 2, 0, s(kMargin) - 2, image.height());
            QVERIFY2(Inked(image, right).isEmpty(), qPrintable(Inked(image, right) + where));
            const QRect foot(0, s(kA4Height - kMargin) + 2, image.width(), s(kMargin) - 2);
            QVERIFY2(Inked(image, foot).isEmpty(), qPrintable(Inked(image, foot) + where));
            // Dark text: the darkest pixel of the page is near black.
            int darkest = 255;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
            QVERIFY2(darkest < 60, qPrintable(QString::number(darkest) + where));
        }
    }
};

VELKARO_WINDOW_TEST_MAIN(TrialLogReportTest)
#include "trial_log_report_test.moc"
