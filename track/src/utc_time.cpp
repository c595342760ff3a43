/*
 * Converts between ISO 8601 text and milliseconds since 1970 in UTC. Reading checks the fixed
 * layout and the ranges, turns the date into a day count and subtracts the zone offset. Writing
 * rounds to tenths of a second, splits off the days and turns them back into a date. Both
 * directions use integer arithmetic only.
 */
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velkaro/track/track.h"

namespace velkaro::track {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil): exact integer arithmetic, no time zone library.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day at the end of the year and out of the
    // way of the month sum.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so years below zero are shifted first to round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // The -3 is meant to wrap: added to an unsigned month from 3 up, it gives month - 3. March 1
    // gives day 0 and April 1 gives (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? static_cast<unsigned>(-3) : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// The inverse of DaysFromCivil, with the same years from March.
Civil CivilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing. The last day of an era, 146096, gives 145999 / 365
    // = 399 and so stays in its final year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the year that began in March, so they belong to the next calendar
    // year.
    return {y + (m <= 2 ? 1 : 0), m, d};
}

// Takes digits only, no sign or blank. After a false, `value` may hold part of a number and must
// not be used.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

unsigned DaysInMonth(std::int64_t year, unsigned month)
{
    static constexpr std::array<unsigned, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12, or the index leaves the table; ReadUtcTime tests that first.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// "Z", "+02:00", "+0200", "+02" -> offset in minutes; nullopt when not a zone.
std::optional<int> ReadZone(std::string_view zone)
{
    if (zone == "Z" || zone == "z") {
        return 0;
    }
    if (zone.empty() || (zone[0] != '+' && zone[0] != '-')) {
        return std::nullopt;
    }
    int hours = 0;
    int minutes = 0;
    if (!Digits(zone, 1, 2, hours)) {
        return std::nullopt;
    }
    // Digits has already shown that three characters are there, so this cannot throw.
    std::string_view rest = zone.substr(3);
    if (!rest.empty() && rest[0] == ':') {
        rest.remove_prefix(1);
    }
    if (!rest.empty() && (rest.size() != 2 || !Digits(rest, 0, 2, minutes))) {
        return std::nullopt;
    }
    if (hours > 14 || minutes > 59) {
        return std::nullopt;
    }
    const int offset = hours * 60 + minutes;
    // The sign covers hours and minutes together: "-03:30" gives -210.
    return zone[0] == '-' ? -offset : offset;
}

}  // namespace

std::optional<std::int64_t> ReadUtcTime(std::string_view text)
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The length is tested before the first direct index; the later positions rely on it.
    if (!Digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != ' ') ||
        !Digits(text, 11, 2, hour) || text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' ||
        !Digits(text, 17, 2, second)) {
        return std::nullopt;
    }
    // Second 60 is let through for leap seconds.
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::size_t at = 19;
    std::int64_t millis = 0;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        ++at;
        std::int64_t scale = 100;
        const std::size_t digitsFrom = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            millis += (text[at] - '0') * scale;
            // The scale reaches 0 after three digits, so further ones are read but add nothing:
            // ".25" gives 250 and ".9999" gives 999.
            scale /= 10;
            ++at;
        }
        if (at == digitsFrom) {
            return std::nullopt;
        }
    }
    // Text without a zone is taken as UTC. With "+02:00", 12:00 becomes 10:00 UTC.
    const std::optional<int> offset = at == text.size() ? std::optional<int>(0) : ReadZone(text.substr(at));
    if (!offset) {
        return std::nullopt;
    }
    // A leap second is held on the last millisecond of its minute.
    const std::int64_t seconds = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                                 std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + (second == 60 ? 59 : second) -
                                 std::int64_t{*offset} * 60;
    // 23:59:60.5 gives 23:59:59.999, whatever its fraction.
    return seconds * 1000 + (second == 60 ? 999 : millis);
}

std::string WriteUtcTime(std::int64_t timeMs)
{
    // Rounded to the tenth of a second first, so 59.96 s writes as the next minute.
    const std::int64_t tenths = timeMs >= 0 ? (timeMs + 50) / 100 : -((-timeMs + 49) / 100);
    std::int64_t days = tenths / 864000;
    std::int64_t rest = tenths % 864000;
    // The remainder takes the sign of the time, so before 1970 a day is borrowed: -1 tenth becomes
    // day -1 with 863999 tenths.
    if (rest < 0) {
        rest += 864000;
        --days;
    }
    const Civil civil = CivilFromDays(days);
    std::array<char, 32> text{};
    // Fills from the right with leading zeros. It needs a value of 0 or more, and digits beyond
    // the width are dropped.
    auto put = [&text](std::size_t at, std::int64_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            text[at + width - 1 - i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    put(0, civil.year, 4);
    text[4] = '-';
    put(5, civil.month, 2);
    text[7] = '-';
    put(8, civil.day, 2);
    text[10] = 'T';
    put(11, rest / 36000, 2);
    text[13] = ':';
    put(14, rest / 600 % 60, 2);
    text[16] = ':';
    put(17, rest / 10 % 60, 2);
    text[19] = '.';
    put(20, rest % 10, 1);
    text[21] = 'Z';
    // The length is given because the array is longer than the 22 characters written.
    return {text.data(), 22};
}

}  // namespace velkaro::track
