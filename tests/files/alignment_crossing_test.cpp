// Alignment files cross between Linux and Windows byte for byte: each build
// writes exactly the committed bytes below and reads them back as the same
// records. The Linux build and the Windows build (under Wine) both run it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#include "case_name.h"
#include "example_alignment.h"
#include "velkaro/files/alignment_file.h"

namespace {

namespace fs = std::filesystem;
using velkaro::files::AlignmentRecords;
using velkaro::files::ReadAlignmentFile;
using velkaro::files::WriteAlignmentFile;
using namespace std::string_literals;

struct CrossingCase {
    const char* name;
    AlignmentRecords records;
    std::string bytes;  // the file as both platforms write it
};

std::ostream& operator<<(std::ostream& os, const CrossingCase& c) { return os << c.name; }

// clang-format off
const CrossingCase kCrossingCases[] = {
    {"Example_of_33_bytes", {"5500", "10", "1,87", "21", "0"},
     std::string(velkaro::testing_support::kExampleAlignment)},
    {"Empty_fields", {"", "", "", "", ""},
     "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"s},
    // Windows-1252 bytes as stored: degree sign, euro sign, a-umlaut; no
    // newline conversion on either side.
    {"Code_page_bytes_and_line_ends", {"21\xb0", "\x80" "5", "\xe4", "1\r\n2", "a\nb"},
     "\x03\x00\x00\x00" "21\xb0" "\x02\x00\x00\x00" "\x80" "5" "\x01\x00\x00\x00" "\xe4"
     "\x04\x00\x00\x00" "1\r\n2" "\x03\x00\x00\x00" "a\nb"s},
    {"Record_of_300_bytes", {std::string(300, '7'), "10", "1,87", "21", "0"},
     "\x2c\x01\x00\x00"s + std::string(300, '7') + "\x02\x00\x00\x00" "10" "\x04\x00\x00\x00" "1,87"
     "\x02\x00\x00\x00" "21" "\x01\x00\x00\x00" "0"s},
    {"Text_with_a_zero_byte", {"55\0" "00"s, "10", "1,87", "21", "0"},
     "\x05\x00\x00\x00" "55\0" "00" "\x02\x00\x00\x00" "10" "\x04\x00\x00\x00" "1,87" "\x02\x00\x00\x00" "21"
     "\x01\x00\x00\x00" "0"s},
};
// clang-format on

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CrossingTest : public testing::TestWithParam<CrossingCase> {
protected:
    void SetUp() override
    {
        // Its own folder: ctest runs the cases side by side, and other
        // builds on the machine may run the same ones.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_folder =
            fs::temp_directory_path() / ("velkaro-crossing-" + name + "-" + std::to_string(std::random_device()()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    fs::path m_folder;
};

TEST_P(CrossingTest, WritesTheCommittedBytes)
{
    const CrossingCase& c = GetParam();
    const fs::path file = m_folder / "boat.pmd";
    ASSERT_FALSE(WriteAlignmentFile(file, c.records).has_value());
    EXPECT_EQ(Contents(file), c.bytes);
}

TEST_P(CrossingTest, ReadsTheCommittedBytes)
{
    const CrossingCase& c = GetParam();
    const fs::path file = m_folder / "boat.pmd";
    std::ofstream(file, std::ios::binary) << c.bytes;
    const auto outcome = ReadAlignmentFile(file);
    ASSERT_TRUE(outcome.records.has_value()) << outcome.failure->message;
    EXPECT_EQ(*outcome.records, c.records);
}

INSTANTIATE_TEST_SUITE_P(Table, CrossingTest, testing::ValuesIn(kCrossingCases), velkaro::testing_support::CaseName());

}  // namespace
