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

#include "log_fill.h"
#include "trial_log/trial_log_window.h"
#include "velkaro/log/trial_log.h"

namespace {

constexpr int kPropellers = 50;
// A log of `runs` runs of one setup over the propellers, made by the
// store's own filler.
bool MakeLog(const std::string& path, int runs)
{
    using namespace velkaro::triallog;
    OpenOutcome opened = TrialLog::Open(path, OpenMode::CreateNew);
    if (!opened.log) {
        std::fprintf(stderr, "%s\n", opened.failure->message.c_str());
        return false;
    }
    return velkaro::triallog::FillLog(*opened.log, runs, kPropellers).has_value();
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
    auto* window = new velkaro::ui::TTrialLogForm;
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
    auto opened = velkaro::triallog::TrialLog::Open(path.toStdString(), velkaro::triallog::OpenMode::OpenExisting);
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
    if (!MakeLog(small.toStdString(), 100) || !MakeLog(large.toStdString(), 100000))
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
