/*
 * Reads a GPS track file and finds its runs on a worker thread, while the calling function waits
 * in event loops that keep the window painted. Cheap checks on the file come first and return a
 * failure before a thread or dialog exists. The worker then parses through CountingBuffer, which
 * shares two atomics with the caller: a byte count for the progress and a flag for the cancel. The
 * result itself has no lock: the worker fills it, and the caller looks at it only after waiting
 * for the thread to end.
 */
#include "trial_log/track_reading.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>

namespace velkaro::ui {

namespace {

// A read shorter than this shows no dialog at all.
constexpr int kReadShowAfterMs = 400;
// The dialog counts in thousandths rather than bytes, because its range is an int and a file size
// may not fit one.
constexpr int kReadProgressSteps = 1000;
// Also how much is read between two looks at the cancel flag. The block is a member of
// CountingBuffer, which lives on the worker's stack, so a larger value takes more of that stack.
constexpr std::size_t kBlockBytes = std::size_t{64} * 1024;
// Samples of the plot: more than a wide screen has pixels across.
constexpr std::size_t kProfileSamples = 4000;

// One watcher for the whole program, read on the worker thread without a lock: set it before a
// read starts, not during one.
TrackReadWatcher& Watcher()
{
    static TrackReadWatcher watcher;
    return watcher;
}

// The file as the reader sees it, a block at a time: it counts what has
// been read for the progress and ends early, as if the file ended, once
// the read is cancelled (what was read then is thrown away).
class CountingBuffer : public std::streambuf {
public:
    // Keeps references only, so the file, the counter and the flag must outlive the buffer.
    CountingBuffer(std::filebuf& file, std::atomic<std::int64_t>& read, const std::atomic<bool>& cancelled)
        : m_file(file), m_read(read), m_cancelled(cancelled)
    {
    }

protected:
    // The stream calls this when it has used up the current block. Each refill overwrites the
    // block, counts its bytes, tells the watcher and then hands the block over. A cancel set while
    // the watcher runs therefore still lets this block through and ends the input at the next
    // refill.
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (m_cancelled.load())
            return traits_type::eof();
        const std::streamsize got = m_file.sgetn(m_block.data(), static_cast<std::streamsize>(m_block.size()));
        if (got <= 0)
            return traits_type::eof();
        m_read += got;
        if (const TrackReadWatcher& watcher = Watcher())
            watcher(m_read.load());
        setg(m_block.data(), m_block.data(), m_block.data() + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::filebuf& m_file;
    std::atomic<std::int64_t>& m_read;
    const std::atomic<bool>& m_cancelled;
    std::array<char, kBlockBytes> m_block{};
};

TrackReading ReadFailed(const QString& message)
{
    TrackReading reading;
    reading.failure = message;
    return reading;
}

}  // namespace

void SetTrackReadWatcher(TrackReadWatcher watcher) { Watcher() = std::move(watcher); }

// Call it on the window's thread: it makes a dialog and runs event loops until the worker is done.
// The result is a failure, a cancelled reading with nothing else in it, or the analysed track.
TrackReading ReadTrackWithProgress(QWidget* parent, const QString& path, const track::HoleShotOptions& holeShot)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    // Opening a FIFO or a device would wait on it: only a plain file is read.
    const QFileInfo info(path);
    if (!info.exists())
        return ReadFailed(QStringLiteral("%1: the file does not exist").arg(shownPath));
    if (!info.isFile())
        return ReadFailed(QStringLiteral("%1: is not a regular file").arg(shownPath));
    QByteArray first;
    {
        // Opened here first so that Qt's own reason can go into the message, and so that the first
        // 4096 bytes settle the format before the worker starts. The file is closed again at the
        // end of this block.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return ReadFailed(QStringLiteral("%1: cannot be read (%2)").arg(shownPath, file.errorString()));
        first = file.read(4096);
    }
    if (first.isEmpty())
        return ReadFailed(QStringLiteral("%1: the file is empty").arg(shownPath));
    const std::optional<track::Format> format =
        track::DetectFormat(std::string_view(first.constData(), static_cast<std::size_t>(first.size())));
    if (!format)
        return ReadFailed(
            QStringLiteral("%1: the file holds binary data; a track is GPX, NMEA 0183 or CSV text").arg(shownPath));

    // At least 1, because the progress divides by it.
    const std::int64_t size = std::max<std::int64_t>(info.size(), 1);
    QProgressDialog dialog(
        QStringLiteral("Reading %1…").arg(shownPath), QStringLiteral("Cancel"), 0, kReadProgressSteps, parent);
    dialog.setObjectName(QStringLiteral("TrackReadProgress"));
    dialog.setWindowTitle(parent ? parent->windowTitle() : QString());
    dialog.setWindowModality(Qt::ApplicationModal);
    // The last byte is read before the analysis is done; without these two settings the dialog
    // would close or reset itself on reaching its maximum.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Shown by this function, not by the dialog's own timer.
    dialog.setMinimumDuration(1'000'000'000);
    std::atomic<bool> cancelled{false};
    std::atomic<std::int64_t> bytesRead{0};
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&cancelled] { cancelled = true; });
    QTimer ticker;
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, &dialog, [&] {
        // The count is capped at the size noted earlier, as the file may have grown since.
        // 3,000,000 of 12,000,000 bytes gives 250 of 1000.
        if (!dialog.wasCanceled())
            dialog.setValue(static_cast<int>(std::min(bytesRead.load(), size) * kReadProgressSteps / size));
    });

    TrackReading reading;
    const std::string name = shownPath.toStdString();
    // Built from UTF-16, so a file name with letters outside the local narrow encoding still
    // opens.
    const std::filesystem::path filePath(path.toStdU16String());
    std::unique_ptr<QThread> thread(QThread::create([&] {
        std::filebuf file;
        if (!file.open(filePath, std::ios::in | std::ios::binary)) {
            reading.failure = QStringLiteral("%1: cannot be read").arg(shownPath);
            return;
        }
        CountingBuffer counted(file, bytesRead, cancelled);
        std::istream in(&counted);
        track::ReadOutcome read = track::ReadTrack(in, name, *format);
        // A cancelled read looks like a shorter file to the parser, so its outcome, even a
        // failure, means nothing and is dropped before the analysis.
        if (cancelled.load())
            return;
        if (!read.track) {
            reading.failure = QString::fromStdString(read.failure.value_or(name + ": cannot be read"));
            return;
        }
        reading.notes = read.track->notes;
        reading.firstPointMs = read.track->points.empty() ? 0 : read.track->points.front().timeMs;
        reading.analysis = track::Analyse(*read.track, {.pass = {}, .pair = {}, .holeShot = holeShot});
        reading.profile = track::SpeedProfile(*read.track, kProfileSamples);
    }));

    // Until the dialog shows, the window takes no input but keeps painting.
    QEventLoop waiting;
    QEventLoop running;
    // Connected before the thread starts, so its end cannot be missed. The loops belong to the
    // calling thread, so the signal is queued and takes effect even if the worker finishes before
    // a loop runs.
    QObject::connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    QObject::connect(thread.get(), &QThread::finished, &running, &QEventLoop::quit);
    // The first loop ends with the thread or after this delay, whichever comes first; a quick read
    // never shows the dialog.
    QTimer::singleShot(kReadShowAfterMs, &waiting, &QEventLoop::quit);
    thread->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (!thread->isFinished()) {
        ticker.start();
        dialog.show();
        // This loop lets input through again, or the Cancel button could not be pressed.
        running.exec();
    }
    // The worker uses this function's locals by reference, so it must have ended before they are
    // read or destroyed.
    thread->wait();
    // Checked again here, because Cancel may be pressed during the analysis, after the worker's
    // own check.
    if (cancelled.load()) {
        TrackReading stopped;
        stopped.cancelled = true;
        return stopped;
    }
    return reading;
}

}  // namespace velkaro::ui
