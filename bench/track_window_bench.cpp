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

    return velkaro::bench::MeasureLargeGpx("track_window_bench",
                                           "track window: ",
                                           "the window idle",
                                           fs::temp_directory_path() / "velkaro-track-window-bench")
               ? 0
               : 1;
}
