/*
 * Runs a CSV import on a worker thread while the calling function waits in an event loop, so the
 * window keeps painting. A progress dialog appears only if the import is still running after a
 * short delay. Progress travels to the dialog as queued calls, and Cancel travels back through an
 * atomic flag that the next progress call reads.
 */
#include "trial_log/import_progress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <utility>

namespace velkaro::ui {

namespace {

// An import shorter than this shows no dialog at all.
constexpr int kImportShowAfterMs = 400;
// The dialog counts in thousandths, which keeps its int range small however large the import's
// total is.
constexpr int kImportProgressSteps = 1000;

ImportStepWatcher& StepWatcher()
{
    static ImportStepWatcher watcher;
    return watcher;
}

}  // namespace

// The watcher is read during an import without a lock, so it has to be set before one starts.
void SetImportStepWatcher(ImportStepWatcher watcher) { StepWatcher() = std::move(watcher); }

triallog::ImportOutcome ImportWithProgress(QWidget* parent, const QString& label, const triallog::TrialLog& log,
                                           std::string_view text, char decimalSeparator,
                                           const triallog::ImportChoices& choices)
{
    // The worker gets a connection of its own, so the caller's is not used from a second thread.
    triallog::OpenOutcome own = log.anotherConnection();
    if (!own.log) {
        triallog::ImportOutcome failed;
        failed.failure = own.failure;
        return failed;
    }
    QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, kImportProgressSteps, parent);
    dialog.setObjectName(QStringLiteral("ImportProgress"));
    dialog.setWindowTitle(parent ? parent->windowTitle() : QString());
    dialog.setWindowModality(Qt::ApplicationModal);
    // Keeps the dialog from closing or resetting itself when the last step is reached before the
    // thread has ended.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Shown by this function, not by the dialog's own timer.
    dialog.setMinimumDuration(1'000'000'000);
    std::atomic<bool> cancelled{false};
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&cancelled] { cancelled = true; });

    const triallog::ImportProgress progress = [&](std::int64_t done, std::int64_t total) {
        // 250 of 2000 gives 125 of the 1000 steps; a total of 0 counts as done and avoids dividing
        // by zero.
        const int value = total > 0 ? static_cast<int>(done * kImportProgressSteps / total) : kImportProgressSteps;
        // The dialog lives on the window's thread: it is told, not touched.
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog, value] {
                if (!dialog.wasCanceled())
                    dialog.setValue(value);
            },
            Qt::QueuedConnection);
        if (const ImportStepWatcher& watcher = StepWatcher())
            watcher(done);
        return !cancelled.load();
    };
    triallog::ImportOutcome outcome;
    std::unique_ptr<QThread> thread(
        QThread::create([&] { outcome = own.log->importCsv(text, decimalSeparator, progress, choices); }));

    // Until the dialog shows, the window takes no input but keeps painting.
    QEventLoop waiting;
    QEventLoop running;
    QObject::connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    QObject::connect(thread.get(), &QThread::finished, &running, &QEventLoop::quit);
    QTimer::singleShot(kImportShowAfterMs, &waiting, &QEventLoop::quit);
    thread->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (!thread->isFinished()) {
        dialog.show();
        running.exec();
    }
    // The worker writes `outcome` and uses other locals by reference, so it must have ended before
    // this function returns.
    thread->wait();
    return outcome;
}

}  // namespace velkaro::ui
