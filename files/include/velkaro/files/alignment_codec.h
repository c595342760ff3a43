#pragma once

// The alignment file: five records, one per input field Edit1 to Edit5, each
// a 32-bit signed little-endian byte count followed by that many bytes of
// text (Windows-1252), with no header and nothing after the fifth record.
// Example: "5500", "10", "1,87", "21", "0" is 33 bytes:
//   04 00 00 00 '5500' 02 00 00 00 '10' 04 00 00 00 '1,87' 02 00 00 00 '21' 01 00 00 00 '0'

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkaro::files {

inline constexpr std::size_t kAlignmentRecordCount = 5;

// No field of the calculator comes near this; a longer record is taken as a
// damaged file rather than allocated.
inline constexpr std::int32_t kMaxRecordLength = 1 << 20;

// The five texts as stored, in record order (Edit1 first).
using AlignmentRecords = std::array<std::string, kAlignmentRecordCount>;

std::string EncodeAlignment(const AlignmentRecords& records);

enum class DecodeProblem {
    None,
    Truncated,  // ends inside a length or inside a text
    NegativeLength,
    LengthTooLarge,  // over kMaxRecordLength
};

struct DecodeResult {
    std::optional<AlignmentRecords> records;  // all five, or none
    DecodeProblem problem = DecodeProblem::None;
    std::size_t badRecord = 0;  // 1-based, when a problem is reported
};

// Checks the whole file before giving anything back. Bytes after the fifth
// record are ignored.
DecodeResult DecodeAlignment(std::string_view bytes);

// "record 3 is cut short", for the error report.
std::string DescribeProblem(const DecodeResult& result);

}  // namespace velkaro::files
