/*
 * Cuts a stream into lines: next() copies from the block that fill() last read until it meets
 * '\n', so a line may span blocks. The view it returns points into m_line_text and holds only
 * until the next call. Once a problem is set, later calls return nullopt.
 */
#include "line_reader.h"

#include <algorithm>
#include <cstring>

#include "velkaro/track/track.h"

namespace velkaro::track::detail {

bool LineReader::fill()
{
    if (m_atEnd) {
        return false;
    }
    m_in.read(m_block.data(), static_cast<std::streamsize>(m_block.size()));
    m_begin = 0;
    m_end = static_cast<std::size_t>(m_in.gcount());
    if (m_end == 0) {
        m_atEnd = true;
        return false;
    }
    return true;
}

std::optional<std::string_view> LineReader::next()
{
    if (m_problem) {
        return std::nullopt;
    }
    m_line_text.clear();
    bool any = false;
    for (;;) {
        if (m_begin == m_end && !fill()) {
            // Input "a\n" ends here without an extra empty line, while for "a\nb" the "b" is
            // returned and marked open.
            if (!any) {
                return std::nullopt;
            }
            m_lastLineOpen = true;
            break;
        }
        any = true;
        const char* from = m_block.data() + m_begin;
        const std::size_t available = m_end - m_begin;
        const auto* newline = static_cast<const char*>(std::memchr(from, '\n', available));
        const std::size_t take = newline != nullptr ? static_cast<std::size_t>(newline - from) : available;
        // Tested before the append, so m_line_text never outgrows the limit; a '\r' counts towards
        // it.
        if (m_line_text.size() + take > kMaxLineBytes) {
            ++m_line;
            m_problem = "the line is longer than " + std::to_string(kMaxLineBytes) + " characters; not a track";
            return std::nullopt;
        }
        m_line_text.append(from, take);
        m_begin += take;
        if (newline != nullptr) {
            ++m_begin;
            break;
        }
    }
    ++m_line;
    if (m_line_text.find('\0') != std::string::npos) {
        m_problem = "the line holds binary data; not a track";
        return std::nullopt;
    }
    std::string_view line = m_line_text;
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace velkaro::track::detail
