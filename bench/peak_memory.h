#pragma once

// The memory a benchmark's reader costs, as the peak resident size (VmHWM)
// of this program started again to read against it started again to do
// nothing; and a GPX as long as asked, as a logger writes one.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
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

}  // namespace velkaro::bench
