// "Import GPS track…" reading a 100 MB GPX: the window's reader (the file
// read on its own thread, the passes and hole shots found, the plot's
// profile made) against the 50 MB a user may spare beside the program, as
// the peak resident size (VmHWM) of this program opening a window and
// reading the file against it opening the window and reading nothing
// (each started again with --read or --idle, writing its figure to a
// file); and how long the read took from the window's side.
//   track_window_bench

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "peak_memory.h"
#include "trial_log/track_reading.h"

namespace {

namespace fs = std::filesystem;

int Child(int argc, char** argv, bool read)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Test log"));
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
    if (read) {
        const velkaro::ui::TrackReading reading =
            velkaro::ui::ReadTrackWithProgress(&window, QString::fromLocal8Bit(argv[2]));
        if (reading.failure || reading.cancelled || reading.profile.empty())
            return 1;
    }
    std::ofstream(argv[3]) << velkaro::bench::OwnPeakKilobytes();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && (std::string(argv[1]) == "--read" || std::string(argv[1]) == "--idle"))
        return Child(argc, argv, std::string(argv[1]) == "--read");

    const fs::path folder = fs::temp_directory_path() / "velkaro-track-window-bench";
    fs::create_directories(folder);
    const fs::path large = folder / "100-mb.gpx";
    velkaro::bench::WriteLongGpx(large, 100'000'000);
    const long idle = velkaro::bench::PeakKilobytes("track_window_bench", "--idle", large, folder / "figure");
    const auto from = std::chrono::steady_clock::now();
    const long reading = velkaro::bench::PeakKilobytes("track_window_bench", "--read", large, folder / "figure");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    std::printf("track window: a %.0f MB GPX read in %.1f s with a peak of %.1f MB, %.1f MB above the window "
                "idle (target 50 MB)\n",
                static_cast<double>(fs::file_size(large)) / 1e6,
                seconds,
                static_cast<double>(reading) / 1024,
                static_cast<double>(reading - idle) / 1024);
    fs::remove_all(folder);
    return reading > 0 && idle > 0 ? 0 : 1;
}
