/*
 * Checks the conversion between UTF-8 and Windows code page 1252 in both directions: a table of
 * chosen strings goes to the code page and, where nothing is lost, back again, and a separate test
 * sends all 256 byte values through UTF-8 and back.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <string>

#include "velkaro/files/code_page.h"

namespace {

using velkaro::files::Cp1252ToUtf8;
using velkaro::files::Utf8ToCp1252;

struct CodePageCase {
    const char* name;
    std::string utf8;
    std::string cp1252;
    bool roundTrips;  // false where a character has no place in the code page
};

// GoogleTest prints a failing parameter through this, so the report shows the row's name instead
// of a dump of the struct.
std::ostream& operator<<(std::ostream& os, const CodePageCase& c) { return os << c.name; }

class CodePageTest : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageTest, Converts)
{
    const CodePageCase& c = GetParam();
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    // A lossy row ends here: U+1F6A4 became "?", and from "?" the way back cannot give the
    // character again.
    if (c.roundTrips) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CodePageTest,
    testing::Values(CodePageCase{"Ascii_number", "1,87", "1,87", true},
                    CodePageCase{"Latin1_umlauts", "Gr\u00f6\u00dfe", "Gr\xF6\xDF" "e", true},
                    CodePageCase{"Euro_sign", "\u20ac", "\x80", true},
                    CodePageCase{"Curly_quotes", "\u201e\u201c", "\x84\x93", true},
                    CodePageCase{"Undefined_byte_as_control", "\u0081", "\x81", true},
                    CodePageCase{"Not_in_code_page", "\u0141\u00f3d\u017a", "?\xF3" "d?", false},
                    CodePageCase{"Outside_basic_plane", "\U0001F6A4", "?", false},
                    CodePageCase{"Invalid_lead_byte", "\xFF" "1", "?1", false},
                    CodePageCase{"Cut_sequence", "1\xC3", "1?", false}),
    velkaro::testing_support::CaseName());
// clang-format on

TEST(CodePage, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    // The counter is an int, since a char could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

}  // namespace
