/*
 * Replays seeded random calculator sessions and compares the digest of their texts with a recorded
 * one, after checking that enough warnings and failures occurred for the digest to cover them.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "case_name.h"
#include "session_digest.h"

namespace {

using velkaro::testing_support::CaseName;
using velkaro::testing_support::SessionDigest;
using velkaro::testing_support::SessionGenerator;

struct DigestCase {
    const char* name;
    std::uint64_t seed;
    std::uint64_t sessions;
    std::uint64_t digest;  // taken from the x87 hardware
};

void PrintTo(const DigestCase& c, std::ostream* out) { *out << c.name; }

class SessionDigestTest : public testing::TestWithParam<DigestCase> {};

TEST_P(SessionDigestTest, ReproducesTheExtendedHardware)
{
    const DigestCase& c = GetParam();
    SessionGenerator generator(c.seed);
    SessionDigest out;
    // One generator and one digest run through all sessions, so a single differing character or
    // extra draw changes the final value.
    for (std::uint64_t i = 0; i < c.sessions; ++i)
        generator.runSession(out);
    // The mix must still reach the warnings and the failures.
    EXPECT_GT(out.warnings, c.sessions / 100);
    // With 20000 sessions this asks for at least 21 failures.
    EXPECT_GT(out.failures, c.sessions / 1000);
    EXPECT_EQ(out.digest, c.digest) << std::hex << "digest 0x" << out.digest << std::dec << " over " << out.commands
                                    << " commands, " << out.warnings << " warnings, " << out.failures << " failures";
}

const DigestCase kCases[] = {
    {"seed1_20000", 1, 20000, 0xb6f12b62ffb069a7},
    {"seed2_200000", 2, 200000, 0xd8dcd2de3a890079},
};

INSTANTIATE_TEST_SUITE_P(Sessions, SessionDigestTest, testing::ValuesIn(kCases), CaseName());

}  // namespace
