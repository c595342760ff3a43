// GPX 1.0 and 1.1 with expat: each trkpt's lat, lon and time, and its speed
// in m/s from GPX 1.0's <speed> or any extension element named speed (Garmin
// TrackPointExtension v2, OsmAnd, Cluetrust gpxdata, ...).
//
// A track never needs a DTD: a DOCTYPE that declares any entity stops the
// read at the declaration, so neither an entity bomb nor an external entity
// is ever expanded; parameter entities and external DTDs are off; with a
// default handler set, expat passes references to internal entities through
// unexpanded. expat holds a whole token (a tag, a comment) in memory until
// it ends, so a token longer than kMaxTokenBytes stops the read as well.

#include <expat.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "readers.h"
#include "text.h"

namespace velkaro::track::detail {
namespace {

// The name after its last colon, so "gpxtpx:speed" gives "speed" and "trkpt" stays whole. The view
// points into expat's string and is used only during the callback.
std::string_view LocalName(const XML_Char* name)
{
    std::string_view text(name);
    const std::size_t colon = text.rfind(':');
    return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

// Follows the nesting of elements by depth and gathers one trkpt at a time for the sink. m_depth
// counts open elements, the root being 1, and m_pointDepth is the depth of the open trkpt, or 0
// outside one. In gpx/trk/trkseg/trkpt the point sits at depth 4 and its own time at 5, while a
// speed inside extensions lies deeper.
class GpxReader {
public:
    GpxReader(XML_Parser parser, PointSink& sink) : m_parser(parser), m_sink(sink) {}

    void start(const XML_Char* name, const XML_Char** attributes)
    {
        seen();
        ++m_depth;
        const std::string_view local = LocalName(name);
        if (m_depth == 1 && local != "gpx") {
            stop(line(), "the file is XML but not GPX: its first element is <" + std::string(name) + ">");
            return;
        }
        if (m_pointDepth == 0) {
            if (local == "trkseg") {
                m_sink.startSegment();
            } else if (local == "trkpt") {
                startPoint(attributes);
            }
            return;
        }
        // Only a direct child counts as the point's time, so a time inside an extension cannot
        // replace it. A speed counts at any depth, and the first one read wins.
        if (local == "time" && m_depth == m_pointDepth + 1) {
            m_collecting = Field::Time;
        } else if (local == "speed" && !m_speedFound) {
            m_collecting = Field::Speed;
        }
        m_text.clear();
    }

    void end(const XML_Char* name)
    {
        seen();
        if (m_collecting != Field::None) {
            endField();
        }
        // The depth test keeps an element nested in the point from closing it. It needs m_depth to
        // be still that of the element now ending, which is why the decrement comes last.
        if (m_pointDepth != 0 && m_depth == m_pointDepth && LocalName(name) == "trkpt") {
            endPoint();
            m_pointDepth = 0;
        }
        --m_depth;
    }

    void text(const XML_Char* data, int length)
    {
        seen();
        if (m_collecting != Field::None) {
            // expat may hand over one text in several pieces, so they are joined here. The bound
            // is checked before the append: 40 bytes held and 30 more make 70, over 64, so the
            // field turns TooLong and endField() stops the read at the end tag.
            if (m_text.size() + static_cast<std::size_t>(length) > 64) {
                m_text = "(too long)";
                m_collecting = Field::TooLong;
            } else {
                m_text.append(data, static_cast<std::size_t>(length));
            }
        }
    }

    void entityDeclared() { stop(line(), "the file declares XML entities, which a track never has; it was not read"); }

    // Where expat last reported anything: a token cannot grow past a bound.
    void seen() { m_lastEvent = XML_GetCurrentByteIndex(m_parser); }
    // The byte offset where the latest event began; ReadGpx() compares it with the bytes fed to
    // see how much expat is holding back.
    XML_Index lastEvent() const { return m_lastEvent; }
    bool stopped() const { return m_stopped; }
    std::int64_t line() const { return static_cast<std::int64_t>(XML_GetCurrentLineNumber(m_parser)); }
    bool sawRoot() const { return m_depth > 0 || m_rootSeen; }

    void stop(std::int64_t at, std::string_view why)
    {
        // Only the first reason reaches the sink. expat may still deliver a callback after
        // XML_StopParser, such as the end of an empty element, so the flag has to outlast the
        // call.
        if (!m_stopped) {
            m_sink.fail(at, why);
            m_stopped = true;
            XML_StopParser(m_parser, XML_FALSE);
        }
    }

private:
    enum class Field { None, Time, Speed, TooLong };

    void startPoint(const XML_Char** attributes)
    {
        m_rootSeen = true;
        m_pointDepth = m_depth;
        // Kept from the start tag, so whatever the sink is told about this point names the line
        // where it begins, not the line of its end tag.
        m_pointLine = line();
        // Point and flags are reset together, or a point without a time or speed would pass for
        // one that has the previous point's.
        m_point = TrackPoint{};
        m_hasTime = false;
        m_speedFound = false;
        std::optional<double> latitude;
        std::optional<double> longitude;
        // expat passes names and values in turn, ended by a null name, hence the step of two.
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
            const std::string_view attribute = LocalName(a[0]);
            if (attribute == "lat") {
                latitude = ReadDecimal(a[1]);
            } else if (attribute == "lon") {
                longitude = ReadDecimal(a[1]);
            }
        }
        if (!latitude || !longitude) {
            stop(m_pointLine, "the trkpt has no lat and lon numbers");
            return;
        }
        m_point.latitude = *latitude;
        m_point.longitude = *longitude;
    }

    void endField()
    {
        // Collecting is switched off before the text is read, so each early return below leaves
        // the state clean for the next element.
        const Field field = m_collecting;
        m_collecting = Field::None;
        if (field == Field::Time) {
            const auto time = ReadUtcTime(Trim(m_text));
            if (!time) {
                stop(line(), "the time \"" + m_text + "\" is not an ISO 8601 time");
                return;
            }
            m_point.timeMs = *time;
            m_hasTime = true;
        } else if (field == Field::Speed) {
            const auto speed = ReadDecimal(m_text);
            if (!speed) {
                stop(line(), "the speed \"" + m_text + "\" is not a number");
                return;
            }
            m_point.speedMps = *speed;
            m_speedFound = true;
        } else if (field == Field::TooLong) {
            stop(line(), "a time or speed is longer than any number");
        }
    }

    void endPoint()
    {
        // The sink's false means it wants no more points. The parser is then stopped without a
        // call to fail() from here, unlike in stop().
        const bool taken = m_hasTime ? m_sink.add(m_point, m_pointLine) : m_sink.addWithoutTime(m_pointLine);
        if (!taken && !m_stopped) {
            m_stopped = true;
            XML_StopParser(m_parser, XML_FALSE);
        }
    }

    XML_Parser m_parser;
    PointSink& m_sink;
    int m_depth = 0;
    int m_pointDepth = 0;
    std::int64_t m_pointLine = 0;
    TrackPoint m_point{};
    bool m_hasTime = false;
    bool m_speedFound = false;
    bool m_stopped = false;
    bool m_rootSeen = false;
    Field m_collecting = Field::None;
    std::string m_text{};
    XML_Index m_lastEvent = 0;
};

// `data` is the pointer given to XML_SetUserData, a GpxReader that lives in ReadGpx() for as long
// as the parser does.
GpxReader& Reader(void* data) { return *static_cast<GpxReader*>(data); }

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    Reader(data).start(name, attributes);
}
void XMLCALL OnEnd(void* data, const XML_Char* name) { Reader(data).end(name); }
void XMLCALL OnText(void* data, const XML_Char* text, int length) { Reader(data).text(text, length); }
// Whatever has no handler of its own, comments for example, still moves lastEvent() on, so a long
// run of them is not taken for one long token.
void XMLCALL OnOther(void* data, const XML_Char*, int) { Reader(data).seen(); }
void XMLCALL OnEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                      const XML_Char*, const XML_Char*)
{
    Reader(data).entityDeclared();
}

std::string Problem(XML_Error error, bool atEnd)
{
    // With no more input to come, these codes mean something was left open. An empty file also
    // ends up here, through XML_ERROR_NO_ELEMENTS. Before the end, a tag mismatch is a real one
    // and gets its own text below.
    if (atEnd && (error == XML_ERROR_UNCLOSED_TOKEN || error == XML_ERROR_NO_ELEMENTS ||
                  error == XML_ERROR_PARTIAL_CHAR || error == XML_ERROR_TAG_MISMATCH)) {
        return "the file ends before its XML is complete; it may have been cut off";
    }
    switch (error) {
    case XML_ERROR_UNDEFINED_ENTITY:
        return "the XML refers to an entity that is not defined";
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
        return "the XML's entities would expand far beyond the file; it was not read";
    case XML_ERROR_INVALID_TOKEN:
    case XML_ERROR_BAD_CHAR_REF:
        return "the file is not well-formed XML here (a character or binary data that XML does not allow)";
    case XML_ERROR_TAG_MISMATCH:
        return "an XML end tag does not match its start tag";
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING:
        return "the XML's encoding is unknown or does not match its text";
    default:
        return "the file is not well-formed XML here (expat error " + std::to_string(static_cast<int>(error)) + ")";
    }
}

}  // namespace

void ReadGpx(std::istream& in, PointSink& sink)
{
    // Null leaves the encoding to the document itself. This parser does no namespace processing,
    // so names arrive with their prefixes and LocalName() has to cut them off.
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        sink.fail(0, "there is not enough memory to read the file");
        return;
    }
    GpxReader reader(parser, sink);
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetDefaultHandler(parser, OnOther);
    XML_SetEntityDeclHandler(parser, OnEntity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    std::array<char, 65536> block{};
    XML_Index fed = 0;
    for (;;) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<int>(in.gcount());
        // Only an empty read is final, so expat gets one last call with no bytes to report
        // anything unfinished. A file of 100000 bytes is fed as 65536, 34464 and 0.
        const bool last = got == 0;
        fed += got;
        if (XML_Parse(parser, block.data(), got, last ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR) {
            const XML_Error error = XML_GetErrorCode(parser);
            // XML_StopParser makes XML_Parse return an error too. In that case the reader or the
            // sink has already dealt with the cause, and reporting it again would hide the real
            // reason.
            if (!reader.stopped() && error != XML_ERROR_ABORTED) {
                sink.fail(static_cast<std::int64_t>(XML_GetCurrentLineNumber(parser)), Problem(error, last));
            }
            break;
        }
        if (reader.stopped()) {
            break;
        }
        // Bytes fed since the latest event began: with 196608 fed and that event at 65000, 131608
        // are pending. Checked once per block, so a token can pass the bound by up to a block
        // before the read stops.
        if (fed - reader.lastEvent() > static_cast<XML_Index>(kMaxTokenBytes)) {
            sink.fail(reader.line(), "an XML token is longer than 1 MB; not a track");
            break;
        }
        if (last) {
            break;
        }
    }
    // Each way out of the loop is a break, so the parser is freed here whatever ended the read.
    XML_ParserFree(parser);
}

}  // namespace velkaro::track::detail
