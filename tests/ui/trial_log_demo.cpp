// The program with a test log of 3 propellers x 4 two-way runs, for
// screenshots of the test log window and its report. Not a test: it makes
// the log in the data folder (XDG_DATA_HOME), starts the program, opens the
// test log on the page asked for, and stays until it is ended.
//   trial_log_demo PAGE [dark] [REPORT.pdf]
//   trial_log_demo log
// PAGE: 0 runs, 1 propellers, 2 comparison, 3 chart, 4 cruise, 5 hole
// shots. With REPORT.pdf it
// writes the report there and ends. "log" only makes the log, where the
// program looks for the user's log, and ends: tools/screenshot-trial-log.sh
// then photographs the real program with it.

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

#include "dark_palette.h"
#include "error_report.h"
#include "main_window.h"
#include "trial_log/trial_log_window.h"
#include "velkaro/log/trial_log.h"
#include "window_set.h"

namespace {

bool MakeDemoLog(const QString& path)
{
    using namespace velkaro::triallog;
    QFile::remove(path);
    OpenOutcome opened = TrialLog::Open(path.toStdString(), OpenMode::OpenOrCreate);
    if (!opened.log)
        return false;
    TrialLog& log = *opened.log;
    const auto setup = log.addSetup({.name = "Ski boat",
                                     .engine = "Mercury 4-stroke 150, 2014",
                                     .gearRatio = 1.92,
                                     .wotFrom = 5000,
                                     .wotTo = 5800,
                                     .notes = "Two aboard, half a tank",
                                     .tankLitres = 150});
    struct Prop {
        const char* label;
        const char* model;
        double pitch;
        bool cupped;
    };
    const Prop props[] = {{"A", "Enertia", 19, false}, {"B", "Tempest Plus", 21, true}, {"C", "Vengeance", 23, false}};
    // RPM, one way, other way (km/h) for each propeller.
    const double runs[3][4][3] = {
        {{5900, 71.2, 74.0}, {5800, 70.1, 72.9}, {5850, 70.8, 73.1}, {5750, 69.5, 72.2}},
        {{5600, 77.6, 80.9}, {5550, 76.8, 80.1}, {5500, 76.1, 79.2}, {5650, 78.3, 81.0}},
        {{5100, 74.9, 77.8}, {5000, 73.8, 77.0}, {4950, 72.6, 76.1}, {4900, 69.0, 79.5}},
    };
    for (int p = 0; p < 3; ++p) {
        const auto id = log.addPropeller({.label = props[p].label,
                                          .maker = "Mercury",
                                          .model = props[p].model,
                                          .diameter = 14.5,
                                          .pitch = props[p].pitch,
                                          .blades = 3,
                                          .cupped = props[p].cupped});
        if (!id || !setup)
            return false;
        for (int r = 0; r < 4; ++r) {
            char date[32];
            std::snprintf(date, sizeof date, "2026-06-14T%02d:%02d", 9 + p, 10 * r + 5);
            log.addRun({.dateTime = date,
                        .setupId = *setup.value,
                        .propellerId = *id.value,
                        .engineRpm = runs[p][r][0],
                        .speedOneWay = runs[p][r][1],
                        .speedOtherWay = runs[p][r][2],
                        .note = r == 3 ? "gusty, trim 2" : "calm, trim 1"});
        }
    }
    // A run started from the calculator (one way) and a run set aside, so
    // that the pictures show what the figures leave out.
    const auto oneWay = log.addRun({.dateTime = "2026-06-14T12:05",
                                    .setupId = *setup.value,
                                    .propellerId = 1,
                                    .engineRpm = 5820,
                                    .speedOneWay = 73.4,
                                    .note = "from the calculator"});
    const auto asideRun = log.addRun({.dateTime = "2026-06-14T12:15",
                                      .setupId = *setup.value,
                                      .propellerId = 2,
                                      .engineRpm = 5580,
                                      .speedOneWay = 82.4,
                                      .speedOtherWay = 84.0,
                                      .note = "tachometer slipped"});
    if (!oneWay || !asideRun || log.setRunSetAside(*asideRun.value, true))
        return false;
    // Cruise steps of each propeller, two aboard, and their hole shots, for
    // the Cruise page, "Which propeller" and the hole shots.
    const double cruise[3][4][4] = {
        {{3000, 38.5, 41.1, 13.2}, {3500, 47.0, 49.8, 17.5}, {4000, 55.2, 58.0, 23.0}, {4500, 61.9, 64.1, 29.5}},
        {{3000, 40.2, 42.6, 12.8}, {3500, 49.1, 52.0, 16.9}, {4000, 57.6, 60.4, 22.1}, {4500, 64.0, 67.2, 28.8}},
        {{3000, 43.0, 45.2, 14.6}, {3500, 51.5, 54.1, 19.6}, {4000, 59.8, 62.6, 26.0}, {4500, 66.1, 69.0, 33.4}},
    };
    const double toPlane[3][2] = {{3.1, 3.4}, {3.6, 3.3}, {4.4, 4.9}};
    for (int p = 0; p < 3; ++p) {
        for (int r = 0; r < 4; ++r) {
            char date[32];
            std::snprintf(date, sizeof date, "2026-06-15T%02d:%02d", 9 + p, 10 * r + 5);
            RunInput step{.dateTime = date,
                          .setupId = *setup.value,
                          .propellerId = p + 1,
                          .engineRpm = cruise[p][r][0],
                          .speedOneWay = cruise[p][r][1],
                          .speedOtherWay = cruise[p][r][2]};
            step.kind = RunKind::Cruise;
            step.fuelFlow = cruise[p][r][3];
            step.conditions = {.people = 2, .loadKg = 180, .mountingHole = 2, .windKmh = 8, .seaState = "calm"};
            if (!log.addRun(step))
                return false;
        }
        for (int h = 0; h < 2; ++h) {
            char date[32];
            std::snprintf(date, sizeof date, "2026-06-15T%02d:%02d", 12 + p, 10 * h + 5);
            HoleShot shot{.dateTime = date,
                          .setupId = *setup.value,
                          .propellerId = p + 1,
                          .secondsToPlane = toPlane[p][h],
                          .secondsToSpeed = toPlane[p][h] * 2.1,
                          .bowRise = h == 0 ? "moderate" : "high, view lost for a second"};
            shot.ventilated = p == 2 && h == 1;
            if (!log.addHoleShot(shot))
                return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    velkaro::app::SetUpApplication(application);
    const int page = argc > 1 ? std::atoi(argv[1]) : 3;
    const bool dark = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("dark");
    const QString report = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (dark)
        QApplication::setPalette(velkaro::testing_support::DarkPalette());
    if (!MakeDemoLog(velkaro::ui::TTrialLogForm::DefaultLogPath())) {
        std::fputs("cannot make the demo log\n", stderr);
        return 1;
    }
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("log"))
        return 0;
    velkaro::ui::CreateWindowSet();
    Form1->show();
    QTimer::singleShot(300, [page, report] {
        velkaro::ui::TTrialLogForm* log = Form1->testLog();
        log->ensureBuilt();
        log->findChild<QTabWidget*>(QStringLiteral("Pages"))->setCurrentIndex(page);
        if (!report.isEmpty()) {
            log->openLog(velkaro::ui::TTrialLogForm::DefaultLogPath(), false);
            const auto problem = log->writeReport(report);
            if (problem)
                std::fprintf(stderr, "%s\n", qPrintable(*problem));
            QApplication::exit(problem ? 1 : 0);
            return;
        }
        Form1->Testlog1Click();
    });
    return QApplication::exec();
}
