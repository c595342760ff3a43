/*
 * Checks the alignment codec in memory, without touching a file. Five text records are each stored
 * as a four-byte length, lowest byte first, followed by that many bytes. CodecTest runs one table
 * of records and bytes in both directions, and the remaining tests feed DecodeAlignment damaged,
 * oversized or overlong input. A failed decode must give no records at all, only the problem and
 * the number of the bad record, counted from 1.
 */
#include <gtest/gtest.h>

#include "case_name.h"
#include "example_alignment.h"

#include <string>

#include "velkaro/files/alignment_codec.h"

namespace {

using velkaro::files::AlignmentRecords;
using velkaro::files::DecodeAlignment;
using velkaro::files::DecodeProblem;
using velkaro::files::EncodeAlignment;

using namespace std::string_literals;

const std::string kExample33(velkaro::testing_support::kExampleAlignment);

// One pair of records and their stored form, used for encoding and decoding alike. A text of 300
// bytes has the length 0x012C, stored as 2C 01 00 00, and an empty text is four zero bytes.
struct CodecCase {
    const char* name;
    AlignmentRecords records;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& os, const CodecCase& c) { return os << c.name; }

class CodecTest : public testing::TestWithParam<CodecCase> {};

TEST_P(CodecTest, EncodesByteForByte) { EXPECT_EQ(EncodeAlignment(GetParam().records), GetParam().bytes); }

TEST_P(CodecTest, DecodesToTheSameRecords)
{
    const auto result = DecodeAlignment(GetParam().bytes);
    // Stops before the dereference below, which needs records to be present.
    ASSERT_TRUE(result.records);
    EXPECT_EQ(*result.records, GetParam().records);
    EXPECT_EQ(result.problem, DecodeProblem::None);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CodecTest,
    testing::Values(
        CodecCase{"Example_33_bytes", {"5500", "10", "1,87", "21", "0"}, kExample33},
        CodecCase{"Fresh_start_25_bytes",
                  {"0", "0", "0", "0", "0"},
                  "\x01\x00\x00\x00" "0" "\x01\x00\x00\x00" "0" "\x01\x00\x00\x00" "0" "\x01\x00\x00\x00" "0"
                  "\x01\x00\x00\x00" "0"s},
        CodecCase{"After_calculate_new_with_zeros",
                  {"1000", "0", "2", "19", "0"},
                  "\x04\x00\x00\x00" "1000" "\x01\x00\x00\x00" "0" "\x01\x00\x00\x00" "2" "\x02\x00\x00\x00" "19"
                  "\x01\x00\x00\x00" "0"s},
        CodecCase{"Empty_field_is_zero_length",
                  {"5500", "", "1,87", "21", "0"},
                  "\x04\x00\x00\x00" "5500" "\x00\x00\x00\x00" "\x04\x00\x00\x00" "1,87" "\x02\x00\x00\x00" "21"
                  "\x01\x00\x00\x00" "0"s},
        CodecCase{"Code_page_bytes_kept", {"\x80", "\xE4\xF6", "", "", "\xFF"},
                  "\x01\x00\x00\x00\x80" "\x02\x00\x00\x00\xE4\xF6" "\x00\x00\x00\x00" "\x00\x00\x00\x00"
                  "\x01\x00\x00\x00\xFF"s},
        CodecCase{"Length_over_255_uses_second_byte", {std::string(300, '7'), "", "", "", ""},
                  "\x2C\x01\x00\x00"s + std::string(300, '7') + std::string(16, '\0')}),
    velkaro::testing_support::CaseName());
// clang-format on

TEST(DecodeAlignment, IgnoresBytesAfterTheFifthRecord)
{
    const auto result = DecodeAlignment(kExample33 + "trailing junk");
    ASSERT_TRUE(result.records);
    // The last record must end at its own length and not take in the bytes that follow.
    EXPECT_EQ((*result.records)[4], "0");
}

// Every cut of the example, at every byte, is rejected as a whole.
TEST(DecodeAlignment, RejectsEveryTruncation)
{
    // Record boundaries of the example: 0, 8, 14, 22, 28, 33.
    const std::size_t recordStarts[] = {0, 8, 14, 22, 28, 33};
    // Stops at 32 bytes, as all 33 would be the complete example.
    for (std::size_t size = 0; size < kExample33.size(); ++size) {
        const auto result = DecodeAlignment(std::string_view(kExample33).substr(0, size));
        EXPECT_FALSE(result.records) << size;
        EXPECT_EQ(result.problem, DecodeProblem::Truncated) << size;
        std::size_t record = 1;
        // Finds the first record that ends beyond the cut. With 7 bytes that is record 1; with 8,
        // record 1 is whole and record 2 is the one cut short, though none of it is there. The
        // last entry, 33, always ends the search.
        while (recordStarts[record] <= size)
            ++record;
        EXPECT_EQ(result.badRecord, record) << size;
    }
}

// Input that must be refused, with the expected reason. The length is judged before the bytes
// behind it: FF FF FF 7F with nothing after it is too large, not cut short. The case of 0x100001
// bytes does supply them all, so only the limit can refuse it.
struct BadLengthCase {
    const char* name;
    std::string bytes;
    DecodeProblem problem;
    std::size_t badRecord;
    // The exact wording DescribeProblem must give, including the record number.
    const char* description;
};

std::ostream& operator<<(std::ostream& os, const BadLengthCase& c) { return os << c.name; }

class BadLengthTest : public testing::TestWithParam<BadLengthCase> {};

TEST_P(BadLengthTest, IsRejectedWhole)
{
    const BadLengthCase& c = GetParam();
    const auto result = DecodeAlignment(c.bytes);
    EXPECT_FALSE(result.records);
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_EQ(result.badRecord, c.badRecord);
    EXPECT_EQ(velkaro::files::DescribeProblem(result), c.description);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, BadLengthTest,
    testing::Values(
        BadLengthCase{"Negative_first", "\xFF\xFF\xFF\xFF" "abcd"s, DecodeProblem::NegativeLength, 1,
                      "record 1 has a negative length"},
        BadLengthCase{"Most_negative", "\x01\x00\x00\x00" "1" "\x00\x00\x00\x80"s, DecodeProblem::NegativeLength, 2,
                      "record 2 has a negative length"},
        BadLengthCase{"Beyond_the_end", "\x01\x00\x00\x00" "1" "\x01\x00\x00\x00" "1" "\x10\x00\x00\x00" "short"s,
                      DecodeProblem::Truncated, 3, "record 3 is cut short"},
        BadLengthCase{"Over_one_mebibyte", "\x01\x00\x10\x00"s + std::string(0x100001, 'x'),
                      DecodeProblem::LengthTooLarge, 1, "record 1 is longer than 1 MiB"},
        BadLengthCase{"Largest_positive", "\xFF\xFF\xFF\x7F"s, DecodeProblem::LengthTooLarge, 1,
                      "record 1 is longer than 1 MiB"},
        BadLengthCase{"Empty_file", "", DecodeProblem::Truncated, 1, "record 1 is cut short"}),
    velkaro::testing_support::CaseName());
// clang-format on

TEST(DecodeAlignment, AcceptsARecordOfExactlyOneMebibyte)
{
    // 00 00 10 00 is 0x100000, or 1,048,576, the largest length accepted. The s suffix keeps the
    // zero bytes, at which a plain C string would end.
    std::string bytes = "\x00\x00\x10\x00"s + std::string(1 << 20, 'x');
    // Four empty records make up the five that a decode needs.
    for (int i = 0; i < 4; ++i)
        bytes += "\x00\x00\x00\x00"s;
    const auto result = DecodeAlignment(bytes);
    ASSERT_TRUE(result.records);
    EXPECT_EQ((*result.records)[0].size(), std::size_t{1} << 20);
}

}  // namespace
