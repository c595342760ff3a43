#pragma once

// RFC 4180 text: fields split by a separator, quoted with '"' where they hold
// the separator, a quote or a line end; records end with CRLF (LF alone and
// CR alone are taken too).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::triallog::csv {

struct Record {
    std::int64_t line = 0;  // the line the record starts on, from 1
    std::vector<std::string> fields{};
};

struct Problem {
    std::int64_t line = 0;
    std::string reason{};
};

struct Parsed {
    std::vector<Record> records{};  // blank lines left out
    std::vector<Problem> problems{};
};

// A leading UTF-8 byte order mark is skipped. A record with a fault is
// reported and left out; the parser goes on at the next line.
Parsed Parse(std::string_view text, char separator);

// One field as written: quoted only where it must be. "light load; trim 2"
// with ';' -> "\"light load; trim 2\"".
std::string Field(std::string_view text, char separator);

bool IsUtf8(std::string_view text);

}  // namespace velkaro::triallog::csv
