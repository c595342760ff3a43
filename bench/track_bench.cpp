// GPS tracks: a 2-hour sea trial at 10 Hz (72,000 points) read from a GPX
// file and its passes found, against the 300 ms a user may wait; and the
// memory a 100 MB GPX costs to read, as the peak resident size (VmHWM) of a
// process that reads it against one that only starts (both this program,
// started again with --read or --idle, writing its figure to a file).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "trial_simulator.h"
#include "velkaro/track/runs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace velkaro::track;

// This process's peak resident kilobytes since it started.
long OwnPeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Peak resident kilobytes of this program started again with `mode`.
long PeakKilobytes(const std::string& mode, const fs::path& file, const fs::path& figure)
{
    std::vector<std::string> words{"track_bench", mode, file.string(), figure.string()};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    long kilobytes = -1;
    std::ifstream(figure) >> kilobytes;
    return kilobytes;
}

// A GPX of at least `bytes`: a long run of points at 10 Hz as a logger
// writes them (elevation, time and the speed extension), so the file's size
// and the number of points are what a real one has.
void WriteLongGpx(const fs::path& path, std::uintmax_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\" "
           "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\">\n <trk>\n  <trkseg>\n";
    const std::int64_t start = 1781431200000;
    std::uintmax_t written = 0;
    for (std::int64_t k = 0; written < bytes; ++k) {
        const std::string point =
            "   <trkpt lat=\"" + testing::Fixed(59.9 + static_cast<double>(k % 100000) * 1e-6, 7) + "\" lon=\"" +
            testing::Fixed(10.7 + static_cast<double>(k % 70000) * 1e-6, 7) + "\">\n    <ele>1.2</ele>\n    <time>" +
            WriteUtcTime(start + k * 100) + "</time>\n    <extensions><gpxtpx:TrackPointExtension><gpxtpx:speed>" +
            testing::Fixed(10 + static_cast<double>(k % 50) * 0.01, 2) +
            "</gpxtpx:speed></gpxtpx:TrackPointExtension></extensions>\n   </trkpt>\n";
        out << point;
        written += point.size();
    }
    out << "  </trkseg>\n </trk>\n</gpx>\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && (std::string(argv[1]) == "--read" || std::string(argv[1]) == "--idle")) {
        if (std::string(argv[1]) == "--read") {
            const ReadOutcome read = ReadTrackFile(argv[2]);
            if (!read.track || read.track->points.empty())
                return 1;
        }
        std::ofstream(argv[3]) << OwnPeakKilobytes();
        return 0;
    }

    const fs::path folder = fs::temp_directory_path() / "velkaro-track-bench";
    fs::create_directories(folder);

    // Two hours: 35 pairs of passes at speeds from 20 to 70 km/h.
    testing::TrialPlan plan{.format = Format::Gpx, .hz = 10, .speedOverGround = false, .waterKmh = {}};
    for (int i = 0; i < 35; ++i)
        plan.waterKmh.push_back(20 + (i * 7) % 50);
    const testing::Trial trial = testing::SimulateTrial(plan);
    const fs::path twoHours = folder / "two-hours.gpx";
    std::ofstream(twoHours, std::ios::binary) << trial.text;
    std::vector<double> ms;
    std::size_t points = 0;
    std::size_t passes = 0;
    for (int i = 0; i < 7; ++i) {
        const auto from = std::chrono::steady_clock::now();
        const ReadOutcome read = ReadTrackFile(twoHours);
        const Analysis found = Analyse(*read.track, {});
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
        points = read.track->points.size();
        passes = found.passes.size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("track: %zu points (%.0f min at 10 Hz, %.1f MB GPX) read and %zu passes found: median %.0f ms, "
                "best %.0f ms (target 300 ms)\n",
                points,
                static_cast<double>(points) / 600,
                static_cast<double>(fs::file_size(twoHours)) / 1e6,
                passes,
                ms[ms.size() / 2],
                ms.front());

    const fs::path large = folder / "100-mb.gpx";
    WriteLongGpx(large, 100'000'000);
    const long idle = PeakKilobytes("--idle", large, folder / "figure");
    const auto from = std::chrono::steady_clock::now();
    const long reading = PeakKilobytes("--read", large, folder / "figure");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    std::printf("track: a %.0f MB GPX read in %.1f s with a peak of %.1f MB, %.1f MB above an idle start "
                "(target 50 MB)\n",
                static_cast<double>(fs::file_size(large)) / 1e6,
                seconds,
                static_cast<double>(reading) / 1024,
                static_cast<double>(reading - idle) / 1024);
    fs::remove_all(folder);
    return reading > 0 && idle > 0 ? 0 : 1;
}
