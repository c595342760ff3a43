#pragma once

// GPS tracks of a sea trial, read for the test log: GPX 1.0 and 1.1, NMEA
// 0183 logs and the CSV files of logging apps, each read as a stream.
//
//   auto read = ReadTrackFile("/home/anna/trial.gpx");
//   if (!read.track) { report(*read.failure); return; }   // exit code 1
//   for (const std::string& note : read.track->notes) warn(note);
//   Analysis found = Analyse(*read.track, {});            // runs.h
//
// A failure is one sentence in the GNU form "FILE:LINE: what is wrong", e.g.
//   "trial.gpx:812: the time goes back from 10:32:06Z to 10:32:05Z at point 401"
//   "trial.gpx:2: the file declares XML entities, which a track never has"
//   "trial.nmea: holds no RMC sentences with a fix"
// Notes are what was left out or is worth knowing, in the same form:
//   "trial.nmea:17: the checksum is wrong (sentence left out)"
//   "trial.gpx:3112: 45 s without points after 10:41:20Z"
//
// Memory is bounded: a line or an XML token is at most kMaxLineBytes /
// kMaxTokenBytes long and a track holds at most kMaxPoints points; beyond
// either the read fails with a message, so a 500 MB file costs at most the
// points it holds.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::track {

inline constexpr double kNoSpeed = std::numeric_limits<double>::quiet_NaN();

struct TrackPoint {
    std::int64_t timeMs = 0;     // UTC, milliseconds since 1970-01-01T00:00:00Z
    double latitude = 0;         // degrees, WGS-84, north positive
    double longitude = 0;        // degrees, east positive
    double speedMps = kNoSpeed;  // speed over ground as the file reports it, or NaN
    bool segmentStart = false;   // first point of a GPX track segment: never bridged
};

struct Track {
    std::vector<TrackPoint> points{};  // times strictly increasing
    std::vector<std::string> notes{};
    bool hasSpeed() const;  // every point carries a reported speed over ground
};

struct ReadOutcome {
    std::optional<Track> track{};  // set unless the read failed
    std::optional<std::string> failure{};
};

enum class Format { Gpx, Nmea, Csv };

inline constexpr std::size_t kMaxLineBytes = 4096;
inline constexpr std::size_t kMaxTokenBytes = 1 << 20;
inline constexpr std::size_t kMaxPoints = 4'000'000;
// A longer pause between points is a gap: noted, and no pass spans it.
inline constexpr std::int64_t kGapMs = 5000;

// Reads the file at `path`; the format is told from the first bytes. `name`
// is how messages name the file (the path as the user typed it by default).
ReadOutcome ReadTrackFile(const std::filesystem::path& path);
// Reads a stream of the given format, naming it `name` in messages.
ReadOutcome ReadTrack(std::istream& in, std::string_view name, Format format);
// The format the first bytes of a file show, or nullopt when they are binary
// (a NUL byte, or no text at all).
std::optional<Format> DetectFormat(std::string_view firstBytes);

// "2026-06-14T10:32:05.3Z": UTC with the tenth of a second, the form every
// time is printed in.
std::string WriteUtcTime(std::int64_t timeMs);
// ISO 8601 date and time, with 'T' or a space, optional fraction and an
// optional zone ('Z', +hh:mm, +hhmm, +hh); without a zone it is taken as UTC.
//   "2026-06-14T10:32:05.25Z" -> 1781433125250   "2026-06-14 12:32:05+02:00" -> 1781433125000
std::optional<std::int64_t> ReadUtcTime(std::string_view text);

}  // namespace velkaro::track
