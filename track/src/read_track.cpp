/*
 * Works out which format a track file holds and hands its stream to the matching reader.
 * ReadTrackFile detects the format from the first 4096 bytes, rewinds and calls ReadTrack, which
 * gives the reader a fresh sink and returns what the sink makes of it. Problems come back as a
 * failure text in the outcome.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "file_input.h"
#include "point_sink.h"
#include "readers.h"
#include "text.h"
#include "velkaro/track/track.h"

namespace velkaro::track {

bool Track::hasSpeed() const
{
    // One point without a speed is enough for false, and so is a track without points.
    for (const TrackPoint& point : points) {
        if (std::isnan(point.speedMps)) {
            return false;
        }
    }
    return !points.empty();
}

std::optional<Format> DetectFormat(std::string_view firstBytes)
{
    std::size_t controls = 0;
    for (const char c : firstBytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            return std::nullopt;
        }
        controls += byte < 0x20 && c != '\n' && c != '\r' && c != '\t' ? 1 : 0;
    }
    // More than one control byte in twenty counts as binary: of 4096 bytes, 204 pass and 205 do
    // not.
    if (controls * 20 > firstBytes.size()) {
        return std::nullopt;
    }
    std::string_view text = firstBytes;
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    // With nothing but blanks the search gives npos; the minimum turns that into an empty text,
    // which ends up as CSV.
    text = text.substr(std::min(text.size(), text.find_first_not_of(" \t\r\n")));
    if (text.starts_with('<')) {
        return Format::Gpx;
    }
    // A log line may carry the logger's own time stamp before the sentence.
    const std::size_t lineEnd = text.find('\n');
    const std::string_view firstLine = text.substr(0, lineEnd);
    const std::size_t dollar = firstLine.find('$');
    // Six places after the '$' comes the comma that closes a five-character address, as in
    // "12:00:01 $GPRMC,". A '$' elsewhere in a CSV header does not match.
    if (text.starts_with('$') || text.starts_with('!') ||
        (dollar != std::string_view::npos && firstLine.size() > dollar + 6 && firstLine[dollar + 6] == ',')) {
        return Format::Nmea;
    }
    return Format::Csv;
}

ReadOutcome ReadTrack(std::istream& in, std::string_view name, Format format)
{
    detail::PointSink sink(name);
    switch (format) {
    case Format::Gpx:
        detail::ReadGpx(in, sink);
        // This text is used only if no point was taken and the reader reported no failure of its
        // own.
        return sink.finish("holds no track points (trkpt)");
    case Format::Nmea:
        detail::ReadNmea(in, sink);
        return sink.finish("holds no RMC sentences with a fix");
    case Format::Csv:
        detail::ReadCsv(in, sink);
        return sink.finish("holds no rows of points below its header");
    }
    return sink.finish("holds no points");
}

ReadOutcome ReadTrackFile(const std::filesystem::path& path)
{
    const std::string name = path.string();
    std::string problem;
    const auto in = detail::OpenInput(path, problem);
    if (!in) {
        return {.track = std::nullopt, .failure = detail::At(name, 0, problem)};
    }
    std::array<char, 4096> first{};
    in->read(first.data(), static_cast<std::streamsize>(first.size()));
    const auto got = static_cast<std::size_t>(in->gcount());
    if (got == 0) {
        return {.track = std::nullopt, .failure = detail::At(name, 0, "the file is empty")};
    }
    const auto format = DetectFormat(std::string_view(first.data(), got));
    if (!format) {
        return {.track = std::nullopt,
                .failure = detail::At(name, 0, "the file holds binary data; a track is GPX, NMEA 0183 or CSV text")};
    }
    // A file shorter than the buffer leaves the stream in a failed state, and seekg would fail
    // without this.
    in->clear();
    if (!in->seekg(0)) {
        return {.track = std::nullopt, .failure = detail::At(name, 0, "the file cannot be read from its start")};
    }
    return ReadTrack(*in, name, *format);
}

}  // namespace velkaro::track
