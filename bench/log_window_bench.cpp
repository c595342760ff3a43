// The test log window opening a season's log: from the window's creation to
// its first painted frame, with a log of 100,000 runs over 50 propellers
// against one of 100 runs, measured in one run of this program, the two
// interleaved after a warm-up; medians, and their ratio.
//   log_window_bench [PAIRS]

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_log_window.h"
#include "velkaro/log/test_log.h"

namespace {

constexpr int kPropellers = 50;
constexpr int kBatch = 5000;

// A log of `runs` runs of one setup, spread over the propellers and a
// season's days, written in large transactions.
bool FillLog(const std::string& path, int runs)
{
    using namespace velkaro::testlog;
    OpenOutcome opened = TestLog::Open(path, OpenMode::CreateNew);
    if (!opened.log) {
        std::fprintf(stderr, "%s\n", opened.failure->message.c_str());
        return false;
    }
    TestLog& log = *opened.log;
    const auto setup =
        log.addSetup({.name = "Ski boat", .engine = "Outboard 150", .gearRatio = 1.87, .wotFrom = 5000, .wotTo = 5800});
    if (!setup)
        return false;
    std::vector<RowId> propellers;
    for (int p = 0; p < kPropellers; ++p) {
        const auto id = log.addPropeller(
            {.label = "P" + std::to_string(p + 1), .diameter = 14, .pitch = 17.0 + p % 10, .blades = 3 + p % 2});
        if (!id)
            return false;
        propellers.push_back(*id.value);
    }
    std::vector<RunInput> batch;
    for (int r = 0; r < runs; ++r) {
        char date[32];
        std::snprintf(date, sizeof date, "2026-%02d-%02dT%02d:%02d", 4 + r % 6, 1 + r % 28, 8 + r % 10, r % 60);
        batch.push_back({.dateTime = date,
                         .setupId = *setup.value,
                         .propellerId = propellers[static_cast<std::size_t>(r % kPropellers)],
                         .engineRpm = 4800.0 + (r * 37) % 1200,
                         .speedOneWay = 70.0 + (r * 13) % 200 / 10.0,
                         .speedOtherWay = 72.0 + (r * 7) % 200 / 10.0});
        if (batch.size() == kBatch || r + 1 == runs) {
            if (const auto added = log.addRuns(batch); !added) {
                std::fprintf(stderr, "%s\n", added.failure->message.c_str());
                return false;
            }
            batch.clear();
        }
    }
    return true;
}

class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Milliseconds from making the window to its first painted frame.
double OpenToFirstPaint(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    auto* window = new velkaro::ui::TTestLogForm;
    FirstPaint probe;
    window->installEventFilter(&probe);
    window->openLog(path, false);
    window->show();
    while (!probe.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    delete window;
    QCoreApplication::processEvents();
    return ms;
}

// The store's share: opening the log and its first page of runs.
double OpenAndFirstPage(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    auto opened = velkaro::testlog::TestLog::Open(path.toStdString(), velkaro::testlog::OpenMode::OpenExisting);
    if (opened.log) {
        const auto setups = opened.log->setups();
        if (setups.value && !setups.value->empty())
            (void)opened.log->runs(setups.value->front().id, 0, 200);
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 9;

    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small.velkarolog"));
    const QString large = folder.filePath(QStringLiteral("large.velkarolog"));
    QElapsedTimer filling;
    filling.start();
    if (!FillLog(small.toStdString(), 100) || !FillLog(large.toStdString(), 100000))
        return 1;
    std::printf("logs filled in %.1f s\n", static_cast<double>(filling.elapsed()) / 1000);

    OpenToFirstPaint(small);
    OpenToFirstPaint(large);
    std::vector<double> smallTimes;
    std::vector<double> largeTimes;
    for (int i = 0; i < pairs; ++i) {
        smallTimes.push_back(OpenToFirstPaint(small));
        largeTimes.push_back(OpenToFirstPaint(large));
    }
    std::vector<double> smallStore;
    std::vector<double> largeStore;
    for (int i = 0; i < pairs; ++i) {
        smallStore.push_back(OpenAndFirstPage(small));
        largeStore.push_back(OpenAndFirstPage(large));
    }
    std::printf("of which the log opened with its first page of runs: %.1f ms and %.1f ms\n",
                Median(smallStore),
                Median(largeStore));
    const double s = Median(smallTimes);
    const double l = Median(largeTimes);
    std::printf("window to first frame: 100 runs %.1f ms, 100,000 runs %.1f ms, ratio %.2f (limit 1.5)\n", s, l, l / s);
    return l / s <= 1.5 ? 0 : 2;
}
