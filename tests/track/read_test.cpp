// The three readers on real files in a temporary folder: good files of each
// kind and every kind of bad input, each row with the exact message or
// notes the user sees ({file} stands for the file's path).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "velkaro/track/track.h"

namespace velkaro::track {
namespace {

namespace fs = std::filesystem;

// One row of the table: a file to write and what reading it must give. A row with a failure text
// is judged by that text alone, so its points, notes and first-point values are not looked at.
// Fields a row leaves out keep the defaults here, and for a row that succeeds those defaults are
// expectations too: no notes given means the reader must give none.
struct ReadCase {
    std::string name{};
    std::string fileName{};
    std::string content{};
    std::string failure{};             // empty: the read succeeds
    std::vector<std::string> notes{};  // for a read that succeeds
    // The exact number of points the track must hold. A row that succeeds needs at least 1,
    // because the test goes on to look at the first point.
    std::size_t points = 0;
    // In metres per second, so rows turn other units into it: 5,5 knots is written 5.5 * 1852 /
    // 3600, and 18.72 km/h is 18.72 / 3.6.
    double firstSpeedMps = kNoSpeed;  // NaN: no speed
    std::int64_t firstMs = 0;
    double firstLatitude = 0;
    double firstLongitude = 0;
};

// Puts the real path in place of every {file} mark, since the folder's name is not known until the
// test runs. Text without the mark comes back unchanged.
std::string Replace(std::string text, const std::string& file)
{
    // The search starts again after the path just put in, so a path that itself held "{file}"
    // could not make the loop run forever.
    for (std::size_t at = text.find("{file}"); at != std::string::npos; at = text.find("{file}", at)) {
        // 6 is the length of "{file}"; the two must change together.
        text.replace(at, 6, file);
        at += file.size();
    }
    return text;
}

// A name no other run of these tests on this machine uses at the same time.
std::string Unique() { return std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()); }

// Gives each row a folder of its own, made before the test body and removed after it, so rows can
// run side by side and use the same file name, as two of them do with cut-off or repeated data of
// different kinds.
class ReadTest : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override
    {
        // Unique() gives a new value at each call, so the path is built once here and kept in
        // m_folder; building it again elsewhere would name another folder. The row's name becomes
        // part of the path and so must be fit for a folder name.
        m_folder = fs::temp_directory_path() / ("velkaro-track-" + Unique() + "-" + GetParam().name);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    // Runs even when an ASSERT has ended the test body early, so a failing row leaves no folder
    // behind.
    void TearDown() override { fs::remove_all(m_folder); }
    fs::path m_folder;
};

const std::string kGpxHead = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">\n<trk><trkseg>\n";

// One track point on one line, closed by its own line end so that line numbers go up by one per
// point. The time goes in as given, so a row can pass one that is not valid. The default position
// is the 59.9, 10.7 that the rows expect back.
std::string Point(const std::string& time, const std::string& lat = "59.9", const std::string& lon = "10.7")
{
    return "<trkpt lat=\"" + lat + "\" lon=\"" + lon + "\"><time>" + time + "</time></trkpt>\n";
}

// Wraps a body as an NMEA sentence with a correct checksum: the XOR of all characters between "$"
// and "*", as two hex digits. For the body "GP" that is 0x47 ^ 0x50 = 0x17, giving "$GP*17". Rows
// that need a wrong checksum change the text afterwards or write the sentence out by hand.
std::string Sentence(const std::string& body)
{
    unsigned sum = 0;
    for (const char c : body) {
        // Without the cast a character above 127 could turn negative where char is signed, and its
        // high bits would push the index into hex below past its 16 digits. With it, sum stays
        // within 0 to 255.
        sum ^= static_cast<unsigned char>(c);
    }
    const char* hex = "0123456789ABCDEF";
    // The chain starts with a std::string, so each hex digit is appended as a character; adding
    // one to a bare literal such as "*" would move a pointer instead.
    return "$" + body + "*" + hex[sum >> 4] + hex[sum & 15] + "\r\n";
}

// An RMC sentence at the same position as Point gives: 5954.0000 is 59 degrees 54 minutes, 59 +
// 54/60 = 59.9, and 01042.0000 is 10 + 42/60 = 10.7. The speed is 10.0 knots and the date 14 June
// 2026, so the time "100000.00" falls on k10h. Status "A" is a valid fix and "V" is none.
std::string Rmc(const std::string& talker, const std::string& time, const std::string& status = "A")
{
    return Sentence(talker + "RMC," + time + "," + status + ",5954.0000,N,01042.0000,E,10.0,35.0,140626,,,A");
}

// In milliseconds since 1970, like every time here. The row with 12:00:00.5+02:00 expects k10h +
// 500, as the zone takes two hours off.
constexpr std::int64_t k10h = 1781431200000;  // 2026-06-14T10:00:00Z

// Names become test names, so they must be unique and hold only letters, digits and underscores.
// Line numbers in messages follow from the content: in nmea_binary_after_good_lines one sentence
// and 5000 empty lines put the bad line at 5002. In the mixed-talker row, replace(22, 1, "9")
// turns latitude 5954 into 5959 after the checksum was made, so it no longer fits; five of its six
// RMC sentences remain. Content with zero bytes needs std::string with a length, since a plain
// literal would end at the first one.
const ReadCase kCases[] = {
    // Good files.
    {.name = "gpx10_speed_element",
     .fileName = "a.gpx",
     .content = "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\"><trk><trkseg>\n"
                "<trkpt lat=\"59.5\" lon=\"-10.25\"><ele>1</ele><time>2026-06-14T10:00:00Z</time>"
                "<speed>12.5</speed></trkpt>\n"
                "<trkpt lat=\"59.5001\" lon=\"-10.25\"><time>2026-06-14T10:00:01Z</time><speed>12.5</speed></trkpt>\n"
                "</trkseg></trk></gpx>\n",
     .points = 2,
     .firstSpeedMps = 12.5,
     .firstMs = k10h,
     .firstLatitude = 59.5,
     .firstLongitude = -10.25},
    {.name = "gpx11_garmin_extension_speed",
     .fileName = "b.gpx",
     .content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
                "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\"><trk><trkseg>\n"
                "<trkpt lat=\"59.9\" lon=\"10.7\"><time>2026-06-14T12:00:00.5+02:00</time><extensions>"
                "<gpxtpx:TrackPointExtension><gpxtpx:speed>3.25</gpxtpx:speed></gpxtpx:TrackPointExtension>"
                "</extensions></trkpt>\n</trkseg></trk></gpx>\n",
     .points = 1,
     .firstSpeedMps = 3.25,
     .firstMs = k10h + 500,
     .firstLatitude = 59.9,
     .firstLongitude = 10.7},
    {.name = "gpx_doctype_without_entities_is_read",
     .fileName = "c.gpx",
     .content = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx>\n<gpx><trk><trkseg>\n" + Point("2026-06-14T10:00:00Z") +
                "</trkseg></trk></gpx>\n",
     .points = 1,
     .firstMs = k10h,
     .firstLatitude = 59.9,
     .firstLongitude = 10.7},
    {.name = "gpx_gap_is_noted",
     .fileName = "gap.gpx",
     .content = kGpxHead + Point("2026-06-14T10:00:00Z") + Point("2026-06-14T10:00:45Z") + "</trkseg></trk></gpx>\n",
     .notes = {"{file}:5: 45 s without points after 2026-06-14T10:00:00.0Z"},
     .points = 2,
     .firstMs = k10h,
     .firstLatitude = 59.9,
     .firstLongitude = 10.7},
    {.name = "nmea_any_talker_vtg_kmh_and_bad_checksum",
     .fileName = "log.nmea",
     .content = Rmc("GP", "100000.00") + "$GPVTG,35.0,T,,M,10.0,N,18.72,K,A*00\r\n" +
                Sentence("GPVTG,35.0,T,,M,10.0,N,18.72,K,A") + Rmc("GL", "100001.00") + Rmc("GA", "100002.00") +
                Rmc("BD", "100003.00") + Rmc("GN", "100004.00").replace(22, 1, "9") + Rmc("GN", "100005.00"),
     .notes = {"{file}:2: the checksum is wrong (sentence left out)",
               "{file}:7: the checksum is wrong (sentence left out)"},
     .points = 5,
     .firstSpeedMps = 18.72 / 3.6,
     .firstMs = k10h,
     .firstLatitude = 59.9,
     .firstLongitude = 10.7},
    {.name = "nmea_cut_off_last_sentence",
     .fileName = "cut.nmea",
     .content = Rmc("GP", "100000.00") + Rmc("GP", "100001.00").substr(0, 30),
     .notes = {"{file}:2: the last sentence is cut off (left out)"},
     .points = 1,
     .firstSpeedMps = 10.0 * 1852 / 3600,
     .firstMs = k10h,
     .firstLatitude = 59.9,
     .firstLongitude = 10.7},
    {.name = "csv_semicolon_decimal_comma_knots",
     .fileName = "app.csv",
     .content = "\xEF\xBB\xBF"
                "Nr;Date;Time;Latitude;Longitude;Speed (knots)\r\n1;2026-06-14;10:00:00;59,9;10,7;5,5\r\n",
     .points = 1,
     .firstSpeedMps = 5.5 * 1852 / 3600,
     .firstMs = k10h,
     .firstLatitude = 59.9,
     .firstLongitude = 10.7},
    {.name = "csv_unix_milliseconds_quoted_mps",
     .fileName = "phone.csv",
     .content = "\"lng\",\"lat\",\"timestamp\",\"speed\"\n\"10.7\",\"59.9\",\"1781431200000\",\"4.5\"\n",
     .points = 1,
     .firstSpeedMps = 4.5,
     .firstMs = k10h,
     .firstLatitude = 59.9,
     .firstLongitude = 10.7},
    {.name = "csv_cut_off_last_row",
     .fileName = "cut.csv",
     .content = "time,lat,lon\n2026-06-14T10:00:00Z,59.9,10.7\n2026-06-14T10:00:01Z,59.9",
     .notes = {"{file}:3: the last row has no line end, so it may be cut off (left out)"},
     .points = 1,
     .firstMs = k10h,
     .firstLatitude = 59.9,
     .firstLongitude = 10.7},
    // Bad files.
    {.name = "gpx_cut_off",
     .fileName = "cut.gpx",
     .content = kGpxHead + Point("2026-06-14T10:00:00Z") + "<trkpt lat=\"59.9\" lo",
     .failure = "{file}:5: the file ends before its XML is complete; it may have been cut off"},
    {.name = "gpx_time_goes_back",
     .fileName = "back.gpx",
     .content = kGpxHead + Point("2026-06-14T10:00:01Z") + Point("2026-06-14T10:00:00.5Z"),
     .failure = "{file}:5: the time goes back from 2026-06-14T10:00:01.0Z to 2026-06-14T10:00:00.5Z at point 2"},
    {.name = "gpx_time_repeats",
     .fileName = "same.gpx",
     .content = kGpxHead + Point("2026-06-14T10:00:01Z") + Point("2026-06-14T10:00:01Z"),
     .failure = "{file}:5: the time 2026-06-14T10:00:01.0Z repeats the previous point's at point 2"},
    {.name = "gpx_point_without_time",
     .fileName = "notime.gpx",
     .content = kGpxHead + Point("2026-06-14T10:00:01Z") + "<trkpt lat=\"59.9\" lon=\"10.7\"><ele>1</ele></trkpt>\n",
     .failure = "{file}:5: point 2 has no time; passes need the time of every point"},
    {.name = "gpx_time_not_iso",
     .fileName = "badtime.gpx",
     .content = kGpxHead + Point("14.06.2026 10:00"),
     .failure = "{file}:4: the time \"14.06.2026 10:00\" is not an ISO 8601 time"},
    {.name = "gpx_latitude_out_of_range",
     .fileName = "lat.gpx",
     .content = kGpxHead + Point("2026-06-14T10:00:01Z", "91"),
     .failure = "{file}:4: the position is outside -90..90 degrees latitude or -180..180 longitude at point 1"},
    {.name = "gpx_entity_bomb",
     .fileName = "bomb.gpx",
     .content = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n <!ENTITY a \"aaaaaaaaaa\">\n"
                " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                "]>\n<gpx><trk><name>&c;</name></trk></gpx>\n",
     .failure = "{file}:3: the file declares XML entities, which a track never has; it was not read"},
    {.name = "gpx_external_entity",
     .fileName = "xxe.gpx",
     .content = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [ <!ENTITY x SYSTEM \"file:///etc/passwd\"> ]>\n"
                "<gpx><trk><name>&x;</name></trk></gpx>\n",
     .failure = "{file}:2: the file declares XML entities, which a track never has; it was not read"},
    {.name = "gpx_external_dtd_not_fetched",
     .fileName = "dtd.gpx",
     .content = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx SYSTEM \"http://example.invalid/gpx.dtd\">\n"
                "<gpx><trk><name>&x;</name></trk></gpx>\n",
     .failure = "{file}: holds no track points (trkpt)"},
    {.name = "gpx_token_longer_than_a_megabyte",
     .fileName = "long.gpx",
     .content = kGpxHead + "<!--" + std::string(1200000, 'x') + "-->\n",
     .failure = "{file}:4: an XML token is longer than 1 MB; not a track"},
    {.name = "xml_that_is_not_gpx",
     .fileName = "page.gpx",
     .content = "<html><body>a</body></html>\n",
     .failure = "{file}:1: the file is XML but not GPX: its first element is <html>"},
    {.name = "gpx_without_points",
     .fileName = "empty.gpx",
     .content = kGpxHead + "</trkseg></trk></gpx>\n",
     .failure = "{file}: holds no track points (trkpt)"},
    {.name = "binary_file",
     .fileName = "photo.gpx",
     .content = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(100, '\0'),
     .failure = "{file}: the file holds binary data; a track is GPX, NMEA 0183 or CSV text"},
    {.name = "empty_file", .fileName = "nothing.csv", .content = "", .failure = "{file}: the file is empty"},
    {.name = "nmea_time_goes_back",
     .fileName = "back.nmea",
     .content = Rmc("GP", "100001.00") + Rmc("GP", "100000.00"),
     .failure = "{file}:2: the time goes back from 2026-06-14T10:00:01.0Z to 2026-06-14T10:00:00.0Z at point 2"},
    {.name = "nmea_without_fix",
     .fileName = "nofix.nmea",
     .content = Rmc("GP", "100000.00", "V") + Rmc("GP", "100001.00", "V"),
     .failure = "{file}: holds no RMC sentences with a fix"},
    {.name = "nmea_without_rmc",
     .fileName = "gga.nmea",
     .content = "$GPGGA,100000.00,,,,,0,00,,,M,,M,,*66\r\n",
     .failure = "{file}: holds no RMC sentences; an NMEA log for passes needs them"},
    {.name = "nmea_binary_after_good_lines",
     .fileName = "noise.nmea",
     .content = Rmc("GP", "100000.00") + std::string(5000, '\n') + std::string("\0\x01\x02\n", 4),
     .failure = "{file}:5002: the line holds binary data; not a track"},
    {.name = "nmea_endless_line",
     .fileName = "endless.nmea",
     .content = Rmc("GP", "100000.00") + std::string(70000, 'A'),
     .failure = "{file}:2: the line is longer than 4096 characters; not a track"},
    {.name = "csv_without_position_columns",
     .fileName = "cols.csv",
     .content = "time,speed\n2026-06-14T10:00:00Z,3\n",
     .failure = "{file}:1: the header names no time, latitude and longitude columns (looked for \"time\", \"lat\", "
                "\"lon\" or \"lng\" in its names)"},
    {.name = "csv_row_without_time",
     .fileName = "notime.csv",
     .content = "time,lat,lon\n2026-06-14T10:00:00Z,59.9,10.7\n,59.9,10.7\n",
     .failure = "{file}:3: point 2 has no time; passes need the time of every point"},
    {.name = "csv_time_repeats",
     .fileName = "same.csv",
     .content = "time,lat,lon\n2026-06-14T10:00:00Z,59.9,10.7\n2026-06-14T10:00:00Z,59.9,10.7\n",
     .failure = "{file}:3: the time 2026-06-14T10:00:00.0Z repeats the previous point's at point 2"},
    {.name = "csv_speed_not_a_number",
     .fileName = "speed.csv",
     .content = "time,lat,lon,speed\n2026-06-14T10:00:00Z,59.9,10.7,fast\n",
     .failure = "{file}:2: the speed \"fast\" is not a number"},
    {.name = "csv_time_before_gps",
     .fileName = "epoch.csv",
     .content = "time,lat,lon\n12,59.9,10.7\n",
     .failure = "{file}:2: the time is not between 1980 and 2100 at point 1"},
};

// Writes the row's content to a file, reads it back through ReadTrackFile, then follows one of two
// paths: the exact failure message, or the notes, the point count and the first point.
TEST_P(ReadTest, ReadsOrSaysWhatIsWrong)
{
    const ReadCase& row = GetParam();
    const fs::path path = m_folder / row.fileName;
    {
        // The inner block closes the stream, and so flushes it, before the reader opens the file.
        // Binary mode keeps line ends and other bytes as the row gives them, where Windows would
        // otherwise write "\n" as "\r\n".
        std::ofstream out(path, std::ios::binary);
        out << row.content;
    }
    const ReadOutcome read = ReadTrackFile(path);
    const std::string file = path.string();
    if (!row.failure.empty()) {
        // Ends the test if a track came back after all, before the failure text is used.
        ASSERT_FALSE(read.track);
        EXPECT_EQ(*read.failure, Replace(row.failure, file));
        return;
    }
    // The failure is read only when this check fails, which is when there is no track.
    ASSERT_TRUE(read.track) << *read.failure;
    std::vector<std::string> notes;
    for (const std::string& note : row.notes) {
        notes.push_back(Replace(note, file));
    }
    // Compares the whole list, so a missing, extra or reordered note fails the row.
    EXPECT_EQ(read.track->notes, notes);
    // Has to stop the test on a mismatch: front() on an empty list is undefined.
    ASSERT_EQ(read.track->points.size(), row.points);
    // Later points are checked by their number alone; a row that cares about a value must put it
    // in the first point.
    const TrackPoint& first = read.track->points.front();
    EXPECT_EQ(first.timeMs, row.firstMs);
    // The slack is for degrees worked out from minutes, where 59 + 54/60 may differ from 59.9 in
    // the last bits. It is far below a millimetre on the ground.
    EXPECT_NEAR(first.latitude, row.firstLatitude, 1e-12);
    EXPECT_NEAR(first.longitude, row.firstLongitude, 1e-12);
    // NaN equals nothing, not even itself, so a missing speed needs its own check.
    if (std::isnan(row.firstSpeedMps)) {
        EXPECT_TRUE(std::isnan(first.speedMps));
    } else {
        // Allows a few units in the last place, so the reader may convert knots or km/h in another
        // order of steps than the row does.
        EXPECT_DOUBLE_EQ(first.speedMps, row.firstSpeedMps);
    }
}

// CaseName takes each row's name member, so a failure shows up as
// Files/ReadTest.ReadsOrSaysWhatIsWrong/gpx_cut_off rather than under a number.
INSTANTIATE_TEST_SUITE_P(Files, ReadTest, ::testing::ValuesIn(kCases), testing_support::CaseName{});

// What is not a regular file is refused before any read could wait on it.
TEST(ReadTrackFile, RefusesWhatIsNotARegularFile)
{
    const fs::path folder = fs::temp_directory_path() / ("velkaro-track-special-" + Unique());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // A folder exists but is no regular file, so its message differs from that of the missing file
    // below.
    EXPECT_EQ(*ReadTrackFile(folder).failure, folder.string() + ": is not a regular file");
    EXPECT_EQ(*ReadTrackFile(folder / "missing.gpx").failure,
              (folder / "missing.gpx").string() + ": the file does not exist");
#ifndef _WIN32
    // Named pipes made with mkfifo belong to POSIX, so Windows leaves this part out. The .gpx name
    // shows that the refusal goes by the kind of file and not by its ending.
    const fs::path fifo = folder / "pipe.gpx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nothing ever writes to this pipe, so an ordinary open for reading would wait forever and
    // hang the test.
    EXPECT_EQ(*ReadTrackFile(fifo).failure, fifo.string() + ": is not a regular file");
#endif
    // Done by hand, as this test has no fixture to remove its folder.
    fs::remove_all(folder);
}

// Times as the files write them, and as every time is printed.
TEST(UtcTime, ReadsZonesAndWritesTenths)
{
    // The fraction counts as part of a second, not as a number of milliseconds: .25 is 250 ms.
    EXPECT_EQ(ReadUtcTime("2026-06-14T10:32:05.25Z"), 1781433125250);
    // The offset is taken off to get UTC: 12:32:05 at +02:00 is 10:32:05, as is 08:02:05 at -02:30
    // on the next line, which also leaves out the colon.
    EXPECT_EQ(ReadUtcTime("2026-06-14 12:32:05+02:00"), 1781433125000);
    EXPECT_EQ(ReadUtcTime("2026-06-14T08:02:05-0230"), 1781433125000);
    EXPECT_EQ(ReadUtcTime("2024-02-29T00:00:00Z"), 1709164800000);
    // 2026 is no leap year, so the day is refused and not carried over to 1 March; the row above
    // shows it accepted in 2024.
    EXPECT_EQ(ReadUtcTime("2026-02-29T00:00:00Z"), std::nullopt);
    // A decimal point needs digits after it, and in the next row the seconds may not be left out.
    EXPECT_EQ(ReadUtcTime("2026-06-14T10:32:05.Z"), std::nullopt);
    EXPECT_EQ(ReadUtcTime("2026-06-14T10:32"), std::nullopt);
    // Half a tenth rounds up: 5.25 s is written 5.3, where rounding to even would give 5.2.
    EXPECT_EQ(WriteUtcTime(1781433125250), "2026-06-14T10:32:05.3Z");
    // 10:32:59.96 rounds to 60.0 s, which must carry into the minute. Rounding after the time is
    // split into fields would print 10:32:60.0.
    EXPECT_EQ(WriteUtcTime(1781433179960), "2026-06-14T10:33:00.0Z");
}

}  // namespace
}  // namespace velkaro::track
