#pragma once

// The memory a benchmark's reader costs, as the peak resident size (VmHWM)
// of this program started again to read against it started again to do
// nothing; and a GPX as long as asked, as a logger writes one.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "trial_simulator.h"
#include "velkaro/track/track.h"

extern char** environ;

namespace velkaro::bench {

// This process's peak resident kilobytes since it started.
inline long OwnPeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Peak resident kilobytes of this program started again as
// `name MODE FILE FIGURE`, which writes its own figure to FIGURE.
inline long PeakKilobytes(const std::string& name, const std::string& mode, const std::filesystem::path& file,
                          const std::filesystem::path& figure)
{
    std::vector<std::string> words{name, mode, file.string(), figure.string()};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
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
inline void WriteLongGpx(const std::filesystem::path& path, std::uintmax_t bytes)
{
    namespace testing = velkaro::track::testing;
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
            velkaro::track::WriteUtcTime(start + k * 100) +
            "</time>\n    <extensions><gpxtpx:TrackPointExtension><gpxtpx:speed>" +
            testing::Fixed(10 + static_cast<double>(k % 50) * 0.01, 2) +
            "</gpxtpx:speed></gpxtpx:TrackPointExtension></extensions>\n   </trkpt>\n";
        out << point;
        written += point.size();
    }
    out << "  </trkseg>\n </trk>\n</gpx>\n";
}

// Writes a 100 MB GPX in `folder`, has this program (`name`) read it and
// start idle, prints the figures after `what` ("track: ") and removes the
// folder; false when a figure could not be had.
inline bool MeasureLargeGpx(const std::string& name, const char* what, const char* idleWords,
                            const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    const fs::path large = folder / "100-mb.gpx";
    WriteLongGpx(large, 100'000'000);
    const long idle = PeakKilobytes(name, "--idle", large, folder / "figure");
    const auto from = std::chrono::steady_clock::now();
    const long reading = PeakKilobytes(name, "--read", large, folder / "figure");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    std::printf("%sa %.0f MB GPX read in %.1f s with a peak of %.1f MB, %.1f MB above %s (target 50 MB)\n",
                what,
                static_cast<double>(fs::file_size(large)) / 1e6,
                seconds,
                static_cast<double>(reading) / 1024,
                static_cast<double>(reading - idle) / 1024,
                idleWords);
    fs::remove_all(folder);
    return reading > 0 && idle > 0;
}

}  // namespace velkaro::bench
