/*
 * Turns a fixed set of text records into one byte string and back. Each record is a four-byte
 * length, lowest byte first, followed by its text, so the decoder walks one position forward
 * through the input. It stops at the first bad record and returns that record's number, counted
 * from one, for DescribeProblem to put into words.
 */
#include "velkaro/files/alignment_codec.h"

namespace velkaro::files {

namespace {

constexpr std::size_t kLengthBytes = 4;

void AppendLength(std::string& out, std::uint32_t n)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((n >> shift) & 0xFF);
}

// The caller must pass at least four bytes. Going through unsigned char keeps bytes above 0x7F
// from spreading sign bits; 00 01 00 00 gives 256.
std::int32_t ReadLength(std::string_view bytes)
{
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < kLengthBytes; ++k)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])) << (8 * k);
    return static_cast<std::int32_t>(n);
}

}  // namespace

std::string EncodeAlignment(const AlignmentRecords& records)
{
    std::string out;
    for (const std::string& text : records) {
        AppendLength(out, static_cast<std::uint32_t>(text.size()));
        out += text;
    }
    return out;
}

DecodeResult DecodeAlignment(std::string_view bytes)
{
    AlignmentRecords records;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < kAlignmentRecordCount; ++i) {
        const auto fail = [i](DecodeProblem problem) { return DecodeResult{std::nullopt, problem, i + 1}; };
        // pos never passes the end, so this subtraction cannot wrap.
        if (bytes.size() - pos < kLengthBytes)
            return fail(DecodeProblem::Truncated);
        const std::int32_t length = ReadLength(bytes.substr(pos, kLengthBytes));
        pos += kLengthBytes;
        // FF FF FF FF reads as -1; this must be caught before the cast to an unsigned size.
        if (length < 0)
            return fail(DecodeProblem::NegativeLength);
        if (length > kMaxRecordLength)
            return fail(DecodeProblem::LengthTooLarge);
        const auto n = static_cast<std::size_t>(length);
        if (bytes.size() - pos < n)
            return fail(DecodeProblem::Truncated);
        records[i] = std::string(bytes.substr(pos, n));
        pos += n;
    }
    return DecodeResult{std::move(records), DecodeProblem::None, 0};
}

std::string DescribeProblem(const DecodeResult& result)
{
    const std::string record = "record " + std::to_string(result.badRecord);
    switch (result.problem) {
    case DecodeProblem::None:
        return {};
    case DecodeProblem::Truncated:
        return record + " is cut short";
    case DecodeProblem::NegativeLength:
        return record + " has a negative length";
    case DecodeProblem::LengthTooLarge:
        return record + " is longer than 1 MiB";
    }
    return record + " is damaged";
}

}  // namespace velkaro::files
