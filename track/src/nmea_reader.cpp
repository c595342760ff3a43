// NMEA 0183 logs: the position, time and speed over ground of each RMC
// sentence, with the km/h of a VTG sentence that follows it in the same fix.
// Any talker counts (GP, GN, GL, GA, BD, ...). A sentence with a missing or
// wrong checksum is left out with a note: serial lines drop characters, and
// one bad sentence should not cost the whole trial.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line_reader.h"
#include "readers.h"
#include "text.h"

namespace velkaro::track::detail {
namespace {

// A knot is 1852 m an hour, so 10 knots become 5.144 m/s.
constexpr double kKnotMps = 1852.0 / 3600.0;

// Splits at each comma and keeps empty fields, so a field's index stays its place in the sentence.
// Even an empty body gives one field, which is why sentence() may read fields[0] unchecked. The
// views point into `body` and must not outlive it.
std::vector<std::string_view> Fields(std::string_view body)
{
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = body.find(',', from);
        fields.push_back(body.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) {
            return fields;
        }
        from = comma + 1;
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

enum class Check { Good, Missing, Wrong };

// The sentence between '$' and '*', checked against its two hex digits.
Check Checked(std::string_view sentence, std::string_view& body)
{
    const std::size_t star = sentence.rfind('*');
    if (star == std::string_view::npos) {
        return Check::Missing;
    }
    // The caller cuts the sentence at its '$', so a star is at index 1 or later and star - 1
    // cannot wrap; "$*" gives an empty body.
    body = sentence.substr(1, star - 1);
    const std::string_view sum = Trim(sentence.substr(star + 1));
    if (sum.size() != 2 || HexDigit(sum[0]) < 0 || HexDigit(sum[1]) < 0) {
        return Check::Wrong;
    }
    unsigned computed = 0;
    for (const char c : body) {
        // Without the cast, a byte above 0x7F could be sign-extended and set bits that a two-digit
        // sum cannot match.
        computed ^= static_cast<unsigned char>(c);
    }
    return computed == static_cast<unsigned>(HexDigit(sum[0]) * 16 + HexDigit(sum[1])) ? Check::Good : Check::Wrong;
}

// "4807.038" with "N" -> 48.1173; degrees are the digits before the last two
// of the whole minutes.
std::optional<double> Angle(std::string_view value, std::string_view hemisphere, char positive, char negative,
                            int maxDegrees)
{
    const std::size_t dot = value.find('.');
    const std::size_t minutesAt = (dot == std::string_view::npos ? value.size() : dot);
    // Three characters before the point leave two for the minutes and at least one for the
    // degrees. "12311.12" with "W" splits into 123 and 11.12, giving -(123 + 11.12 / 60) =
    // -123.1853.
    if (minutesAt < 3 || hemisphere.size() != 1 || (hemisphere[0] != positive && hemisphere[0] != negative)) {
        return std::nullopt;
    }
    const auto degrees = ReadInteger(value.substr(0, minutesAt - 2));
    const auto minutes = ReadDecimal(value.substr(minutesAt - 2));
    // ReadDecimal drops a leading '+', so "48+7.5" would pass as 48 degrees 7.5 minutes without
    // the last test. "9030.0" still passes here as 90.5; the sink's range check refuses it.
    if (!degrees || !minutes || *degrees < 0 || *degrees > maxDegrees || *minutes < 0 || *minutes >= 60 ||
        value.substr(minutesAt - 2).front() == '+') {
        return std::nullopt;
    }
    const double angle = static_cast<double>(*degrees) + *minutes / 60.0;
    return hemisphere[0] == negative ? -angle : angle;
}

// hhmmss.sss and ddmmyy -> an ISO text ReadUtcTime takes.
std::optional<std::int64_t> RmcTime(std::string_view time, std::string_view date)
{
    if (time.size() < 6 || date.size() != 6) {
        return std::nullopt;
    }
    const auto yy = ReadInteger(date.substr(4, 2));
    // ReadInteger trims blanks and takes a minus sign, so "-5" would otherwise count as a year.
    if (!yy || date.substr(4, 2).find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // Years 80 to 99 become 1980 to 1999, and 00 to 79 become 2000 to 2079. "123519.25" with
    // "230394" gives "1994-03-23T12:35:19.25Z"; ReadUtcTime then checks the ranges.
    std::string iso = (*yy >= 80 ? "19" : "20") + std::string(date.substr(4, 2)) + '-' +
                      std::string(date.substr(2, 2)) + '-' + std::string(date.substr(0, 2)) + 'T' +
                      std::string(time.substr(0, 2)) + ':' + std::string(time.substr(2, 2)) + ':' +
                      std::string(time.substr(4));
    iso += 'Z';
    return ReadUtcTime(iso);
}

// Holds the newest RMC point back until the next RMC or the end of the log, so that a VTG can
// still replace its speed. A false from sentence() or flush() means the sink has refused and
// reading must stop.
class NmeaReader {
public:
    explicit NmeaReader(PointSink& sink) : m_sink(sink) {}

    bool sentence(std::string_view body, std::int64_t line)
    {
        const std::vector<std::string_view> fields = Fields(body);
        const std::string_view address = fields[0];
        // Two capitals for the talker and three characters for the type, as in "GPRMC"; other
        // addresses are skipped without a note.
        if (address.size() != 5 || address[0] < 'A' || address[0] > 'Z' || address[1] < 'A' || address[1] > 'Z') {
            return true;
        }
        if (address.substr(2) == "RMC") {
            return rmc(fields, line);
        }
        if (address.substr(2) == "VTG") {
            // A VTG cannot end the read: one that is short or unreadable leaves the RMC's own
            // speed in place.
            vtg(fields);
        }
        return true;
    }

    bool flush()
    {
        if (m_pending) {
            // The sink gets the line of the point's own RMC, not the line being read now, so its
            // messages point at the right sentence.
            const bool taken = m_sink.add(*m_pending, m_pendingLine);
            m_pending.reset();
            return taken;
        }
        return true;
    }

    bool sawRmc() const { return m_rmc; }

private:
    bool rmc(const std::vector<std::string_view>& fields, std::int64_t line)
    {
        // The earlier point goes out first, even if this RMC turns out to have no fix. That keeps
        // the points in file order and stops a later VTG from changing the older one.
        if (!flush()) {
            return false;
        }
        // The date in fields[9] is the last field read without a size check of its own.
        if (fields.size() < 10) {
            return m_sink.fail(
                line, "the RMC sentence has " + std::to_string(fields.size()) + " fields, fewer than the 10 it needs");
        }
        // Set before the fix is tested, so a log whose receiver never had a fix is not reported as
        // holding no RMC sentences.
        m_rmc = true;
        // 'V': the receiver had no fix; the mode field (NMEA 2.3) says so too.
        if (fields[2] != "A" || (fields.size() > 12 && !fields[12].empty() && fields[12].front() == 'N')) {
            return true;
        }
        if (fields[1].empty() || fields[9].empty()) {
            // A sentence that claims a fix but lacks its time or date ends the whole read, unlike
            // one without a fix, which is passed over.
            return m_sink.addWithoutTime(line);
        }
        const auto time = RmcTime(fields[1], fields[9]);
        if (!time) {
            return m_sink.fail(line,
                               "the RMC time \"" + std::string(fields[1]) + "\" or date \"" + std::string(fields[9]) +
                                   "\" is not a time");
        }
        const auto latitude = Angle(fields[3], fields[4], 'N', 'S', 90);
        const auto longitude = Angle(fields[5], fields[6], 'E', 'W', 180);
        if (!latitude || !longitude) {
            return m_sink.fail(line,
                               "the RMC position \"" + std::string(fields[3]) + "," + std::string(fields[4]) + "," +
                                   std::string(fields[5]) + "," + std::string(fields[6]) + "\" is not a position");
        }
        TrackPoint point{.timeMs = *time, .latitude = *latitude, .longitude = *longitude};
        // An empty speed is accepted, but text that is not a number ends the read. A negative
        // number passes here and is refused by the sink.
        if (!fields[7].empty()) {
            const auto knots = ReadDecimal(fields[7]);
            if (!knots) {
                return m_sink.fail(line, "the RMC speed \"" + std::string(fields[7]) + "\" is not a number");
            }
            point.speedMps = *knots * kKnotMps;
        }
        m_pending = point;
        m_pendingLine = line;
        return true;
    }

    // A VTG belongs to the RMC before it while no other RMC came between.
    void vtg(const std::vector<std::string_view>& fields)
    {
        if (!m_pending || fields.size() < 9) {
            return;
        }
        // The km/h pair comes first; the knots are looked at only when that pair is absent. "36.0"
        // with "K" gives 10 m/s.
        if (fields[8] == "K" && !fields[7].empty()) {
            if (const auto kmh = ReadDecimal(fields[7]); kmh && *kmh >= 0) {
                m_pending->speedMps = *kmh / 3.6;
            }
        } else if (fields[6] == "N" && !fields[5].empty()) {
            if (const auto knots = ReadDecimal(fields[5]); knots && *knots >= 0) {
                m_pending->speedMps = *knots * kKnotMps;
            }
        }
    }

    // Held by reference, so the sink must outlive the reader.
    PointSink& m_sink;
    std::optional<TrackPoint> m_pending{};
    std::int64_t m_pendingLine = 0;
    bool m_rmc = false;
};

}  // namespace

void ReadNmea(std::istream& in, PointSink& sink)
{
    LineReader lines(in);
    NmeaReader reader(sink);
    std::int64_t wrong = 0;
    while (const auto line = lines.next()) {
        // Text before the '$', such as a logger's time stamp, is ignored, and lines without a '$'
        // are skipped without a note.
        const std::size_t dollar = line->find('$');
        if (dollar == std::string_view::npos) {
            continue;
        }
        std::string_view body;
        const Check check = Checked(Trim(line->substr(dollar)), body);
        if (check != Check::Good) {
            // A bad sentence on an open last line gets its own note and is not counted in `wrong`.
            if (lines.lastLineOpen()) {
                sink.note(lines.lineNumber(), "the last sentence is cut off (left out)");
            } else if (++wrong <= 5) {
                sink.note(lines.lineNumber(),
                          check == Check::Missing ? "the sentence has no checksum (left out)"
                                                  : "the checksum is wrong (sentence left out)");
            }
            continue;
        }
        if (!reader.sentence(body, lines.lineNumber())) {
            return;
        }
    }
    if (lines.problem()) {
        sink.fail(lines.lineNumber(), *lines.problem());
        return;
    }
    // No further RMC follows to push out the last point, so without this call it would be lost.
    if (!reader.flush()) {
        return;
    }
    if (wrong > 5) {
        sink.note(0, std::to_string(wrong) + " sentences in all had a missing or wrong checksum");
    }
    if (!reader.sawRmc()) {
        sink.fail(0, "holds no RMC sentences; an NMEA log for passes needs them");
    }
}

}  // namespace velkaro::track::detail
