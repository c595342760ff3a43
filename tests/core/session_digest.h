#pragma once

// Random calculator sessions, the same on every platform: field texts from
// raw std::mt19937_64 output (whose sequence the standard fixes) without
// distributions, printf or the locale, run through "Calculate new" and
// "Calculate slip" on one long-lived state each. Every text a session shows
// (fields, captions, warnings, failures) goes into one FNV-1a digest.
//
// The expected digests were taken from the x87 hardware's 80-bit extended
// arithmetic; every platform must reproduce them digit for digit.

#include <cstdint>
#include <random>
#include <string>

#include "velkaro/core/calculation.h"

namespace velkaro::testing_support {

struct SessionDigest {
    std::uint64_t digest = 0xcbf29ce484222325ULL;
    std::uint64_t commands = 0;
    std::uint64_t warnings = 0;
    std::uint64_t failures = 0;

    void add(const std::string& text)
    {
        for (const char c : text) {
            digest ^= static_cast<unsigned char>(c);
            digest *= 0x100000001b3ULL;
        }
        digest ^= 0xFF;  // ends the text, so "1" + "23" differs from "12" + "3"
        digest *= 0x100000001b3ULL;
    }
};

class SessionGenerator {
public:
    explicit SessionGenerator(std::uint64_t seed) : m_random(seed) {}

    std::uint64_t below(std::uint64_t n) { return m_random() % n; }

    std::string digits(std::uint64_t value)
    {
        std::string s;
        do {
            s.insert(s.begin(), static_cast<char>('0' + value % 10));
            value /= 10;
        } while (value != 0);
        return s;
    }

    // A number as a boater types it: whole part in [low, high], up to
    // `decimals` fraction digits.
    std::string everyday(std::uint64_t low, std::uint64_t high, int decimals, char separator)
    {
        std::string s = digits(low + below(high - low + 1));
        const auto fraction = static_cast<int>(below(static_cast<std::uint64_t>(decimals) + 1));
        if (fraction > 0) {
            s += separator;
            for (int i = 0; i < fraction; ++i)
                s += static_cast<char>('0' + below(10));
        }
        return s;
    }

    // Anything else a field may hold: extremes, signs, exponents, mistakes.
    std::string unusual(char separator)
    {
        // clang-format off
        static const char* const kPieces[] = {
            "0", "1E300", "-1E300", "1E308", "1,79769313486232E308", "1E-300", "1E-320", "4,9E-324", "9E18",
            "9,2233720368547758E16", "-0", "abc", "", " ", "1e5", "E", "-", ",", "123456789012345678901234567890",
            "0,000000000000001", "999999999999999", "2,5E-5", "-12,5", "1E15", "0,5", "1,5", "2,675", "0,125",
        };
        // clang-format on
        std::string s = kPieces[below(std::size(kPieces))];
        for (char& c : s)
            if (c == ',')
                c = separator;
        if (below(4) == 0) {
            // One draw per statement: the operands of + have no fixed order.
            s = below(2) ? "-" : "";
            s += everyday(0, 100000, 6, separator);
            s += below(2) ? "E-" : "E";
            s += digits(below(330));
        }
        return s;
    }

    std::string field(std::uint64_t low, std::uint64_t high, int decimals, char separator)
    {
        return below(10) == 0 ? unusual(separator) : everyday(low, high, decimals, separator);
    }

    void runSession(SessionDigest& out)
    {
        CalculationState state;
        const char separator = below(2) ? ',' : '.';
        const auto commands = 1 + below(5);
        for (std::uint64_t c = 0; c < commands; ++c) {
            ++out.commands;
            if (below(3) != 0) {
                const SpeedFields fields{field(8, 30, 2, separator),
                                         field(1, 3, 2, separator),
                                         field(1000, 7000, 0, separator),
                                         field(0, 40, 1, separator)};
                const SpeedOutcome o = CalculateSpeed(state, fields, below(2) == 0, separator);
                if (o.warning) {
                    ++out.warnings;
                    out.add(*o.warning);
                }
                out.add(o.fields.pitch);
                out.add(o.fields.gearRatio);
                out.add(o.fields.engineRpm);
                out.add(o.fields.slipPercent);
                if (o.failure) {
                    ++out.failures;
                    out.add(o.failure->what());
                } else {
                    out.add(o.captions->kmh);
                    out.add(o.captions->mph);
                    out.add(o.captions->knots);
                }
            } else {
                const SlipOutcome o = CalculateSlip(state, field(20, 150, 2, separator), separator);
                if (o.warning) {
                    ++out.warnings;
                    out.add(*o.warning);
                }
                if (o.failure) {
                    ++out.failures;
                    out.add(o.failure->what());
                } else {
                    out.add(*o.measuredSpeed);
                    out.add(*o.slipCaption);
                }
            }
        }
    }

private:
    std::mt19937_64 m_random;
};

}  // namespace velkaro::testing_support
