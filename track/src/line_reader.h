#pragma once

// Lines of a text stream, read in blocks: a line longer than kMaxLineBytes
// or holding a NUL byte stops the read instead of growing a buffer, so a
// binary or endless file costs one block of memory.

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace velkaro::track::detail {

class LineReader {
public:
    explicit LineReader(std::istream& in) : m_in(in) {}

    // The next line without its line end, or nullopt at the end or on a
    // failure (see problem()).
    std::optional<std::string_view> next();
    std::int64_t lineNumber() const { return m_line; }
    // Set when the read stopped early: "line is longer than 4096 characters", ...
    const std::optional<std::string>& problem() const { return m_problem; }
    // The last line had no line end: the file may have been cut off.
    bool lastLineOpen() const { return m_lastLineOpen; }

private:
    bool fill();

    std::istream& m_in;
    std::array<char, 65536> m_block{};
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::string m_line_text{};
    std::int64_t m_line = 0;
    std::optional<std::string> m_problem{};
    bool m_lastLineOpen = false;
    bool m_atEnd = false;
};

}  // namespace velkaro::track::detail
