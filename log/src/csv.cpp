/*
 * Splits separated text into records in one forward pass, quotes single fields for writing, and
 * tests bytes for valid UTF-8. The parser keeps one position and one line count that its methods
 * share: run calls record until the text is used up, and record hands a field that opens with a
 * quote to quoted. Faults are collected beside the good records instead of being thrown, so one
 * bad line does not end the parse.
 */
#include "csv.h"

namespace velkaro::triallog::csv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Serves a single parse, since run moves the result out. It only views the text, which must
// outlive it.
class Reader {
public:
    Reader(std::string_view text, char separator) : m_text(text), m_separator(separator) {}

    Parsed run()
    {
        if (m_text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            m_pos = kByteOrderMark.size();
        while (m_pos < m_text.size())
            record();
        return std::move(m_parsed);
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Needs a position before the end of the text; callers test atEnd first.
    char peek() const { return m_text[m_pos]; }
    bool atLineEnd() const { return !atEnd() && (peek() == '\n' || peek() == '\r'); }

    // Steps over one line end (CRLF, LF or CR).
    void lineEnd()
    {
        // CRLF moves two characters but counts as one line.
        if (peek() == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    // After a fault: the rest of the physical line is dropped.
    void skipLine()
    {
        // Quotes are not looked at here, so the skip stops at the first line end even if that lies
        // inside a quoted field.
        while (!atEnd() && !atLineEnd())
            ++m_pos;
        if (!atEnd())
            lineEnd();
    }

    // Reads one record and stores it only once it is complete, so a return on a fault drops its
    // earlier fields too. The starting line is taken first because a quoted field may move m_line
    // on.
    void record()
    {
        Record record{m_line, {}};
        for (;;) {
            std::string field;
            if (!atEnd() && peek() == '"') {
                if (!quoted(field, record.line))
                    return;
            } else {
                while (!atEnd() && peek() != m_separator && !atLineEnd()) {
                    if (peek() == '"') {
                        fault(record.line, "a quote in a field that is not quoted");
                        return;
                    }
                    field += peek();
                    ++m_pos;
                }
            }
            record.fields.push_back(std::move(field));
            if (atEnd())
                break;
            if (peek() == m_separator) {
                // After a separator another field always follows, even an empty one: "a;" split at
                // ';' gives "a" and "".
                ++m_pos;
                continue;
            }
            if (atLineEnd()) {
                lineEnd();
                break;
            }
            fault(record.line, "a quoted field must end at a separator or at the end of the line");
            return;
        }
        // A line holding only "" counts as blank as well, because just the resulting text is seen;
        // a lone separator gives two empty fields and is kept.
        if (record.fields.size() == 1 && record.fields.front().empty())
            return;  // a blank line
        m_parsed.records.push_back(std::move(record));
    }

    // Starts on the opening quote and, on success, leaves the position just after the closing one.
    // It fails only at the end of the text, so there is no line left to skip.
    bool quoted(std::string& field, std::int64_t recordLine)
    {
        ++m_pos;
        for (;;) {
            if (atEnd()) {
                m_parsed.problems.push_back({recordLine, "a quoted field is not closed"});
                return false;
            }
            const char c = peek();
            if (c == '"') {
                // A doubled quote stands for one: "a""b" yields a"b.
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                    field += '"';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return true;
            }
            // A line end inside the field belongs to it, as it is written.
            if (c == '\n' || (c == '\r' && !(m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n')))
                ++m_line;
            // Both characters of a CRLF are kept, but only its LF has raised the line count.
            field += c;
            ++m_pos;
        }
    }

    void fault(std::int64_t recordLine, const char* reason)
    {
        m_parsed.problems.push_back({recordLine, reason});
        skipLine();
    }

    std::string_view m_text;
    char m_separator;
    std::size_t m_pos = 0;
    std::int64_t m_line = 1;
    Parsed m_parsed;
};

}  // namespace

Parsed Parse(std::string_view text, char separator) { return Reader(text, separator).run(); }

std::string Field(std::string_view text, char separator)
{
    // The separator in use decides: "1,5" stays bare with ';' and is quoted with ','.
    if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The first byte gives the sequence's length and top bits, and each following byte adds six: E2 82
// AC builds 0x2, 0x82, then 0x20AC.
bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            point = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            point = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            point = c & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes would be
        // read.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values beyond Unicode are not text.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by length: C0 80 decodes to 0 in two bytes, below 0x80, and is
        // refused.
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

}  // namespace velkaro::triallog::csv
