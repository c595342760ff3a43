// GPS tracks: a 2-hour sea trial at 10 Hz (72,000 points) read from a GPX
// file and its passes found, against the 300 ms a user may wait; and the
// memory a 100 MB GPX costs to read, as the peak resident size (VmHWM) of a
// process that reads it against one that only starts (both this program,
// started again with --read or --idle, writing its figure to a file).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "peak_memory.h"
#include "trial_simulator.h"
#include "velkaro/track/runs.h"

namespace {

namespace fs = std::filesystem;
using namespace velkaro::track;
using velkaro::bench::OwnPeakKilobytes;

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

    return velkaro::bench::MeasureLargeGpx("track_bench", "track: ", "an idle start", folder) ? 0 : 1;
}
