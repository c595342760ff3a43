/*
 * Turns an analysis into CSV text in one string: the header, then all passes, all pairs and all
 * hole shots, each in the order the analysis holds them. Every measured figure goes through one
 * formatter, whose output does not depend on the locale.
 */
#include "passes_report.h"

#include <array>
#include <charconv>
#include <cmath>

namespace velkaro::cli {

std::string Decimal(double value, int decimals)
{
    std::array<char, 64> text{};
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    std::string result(text.data(), written.ptr);
    // Drops the sign when only zeros remain: -0.004 to 2 places gives "-0.00" and becomes "0.00",
    // while "-0.01" keeps it.
    if (result.starts_with('-') && result.find_first_not_of("-0.") == std::string::npos) {
        result.erase(0, 1);
    }
    return result;
}

std::string PassesCsv(const track::Analysis& analysis)
{
    std::string out = "kind,field1,field2,field3,field4,field5\n";
    for (const track::Pass& pass : analysis.passes) {
        out += "pass," + std::to_string(pass.number) + "," + track::WriteUtcTime(pass.startMs) + "," +
               track::WriteUtcTime(pass.endMs) + "," + Decimal(pass.headingDegrees, 1) + "," +
               Decimal(pass.speedKmh, 2) + "\n";
    }
    for (const track::PassPair& pair : analysis.pairs) {
        out += "pair," + std::to_string(pair.first) + "," + std::to_string(pair.second) + "," +
               Decimal(pair.twoWayKmh, 2) + "," + Decimal(pair.currentKmh, 2) + "\n";
    }
    for (const track::HoleShot& shot : analysis.holeShots) {
        // A hole shot's start can fall between milliseconds, so it is rounded to a whole one
        // first.
        out += "holeshot," + track::WriteUtcTime(std::llround(shot.startMs)) + "," + Decimal(shot.secondsToPlane, 2) +
               "," + (shot.secondsToTarget ? Decimal(*shot.secondsToTarget, 2) : std::string()) + "\n";
    }
    return out;
}

}  // namespace velkaro::cli
