/*
 * Reads a typed date, with or without a time of day, and gives back either the stored text, such
 * as "2026-06-14T10:32", or a sentence saying what is wrong. The trimmed text is taken from left
 * to right through one shared position, `at`: first the date, in the ISO or the regional order,
 * then the gap and the time. Form is settled before meaning, so whether the day exists in the
 * calendar is asked only once the whole text has been taken apart.
 */
#include "velkaro/core/run_date.h"

#include <array>
#include <vector>

namespace velkaro {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {"January",
                                                     "February",
                                                     "March",
                                                     "April",
                                                     "May",
                                                     "June",
                                                     "July",
                                                     "August",
                                                     "September",
                                                     "October",
                                                     "November",
                                                     "December"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, since it indexes the table unchecked; ImpossibleDate tests it first.
int DaysInMonth(int year, int month)
{
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && Leap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// A run of 1 to `most` digits; its value and length.
struct Digits {
    int value = 0;
    std::size_t length = 0;
};

// On success `at` stands just past the run. On failure it may already have moved, so callers give
// up instead of trying again from it.
std::optional<Digits> TakeDigits(std::string_view text, std::size_t& at, std::size_t most)
{
    Digits digits;
    while (at < text.size() && IsDigit(text[at]) && digits.length < most) {
        digits.value = digits.value * 10 + (text[at] - '0');
        ++digits.length;
        ++at;
    }
    // A digit still standing here means the run is longer than `most`: "12345" with 4 is refused,
    // not split into 1234 and 5.
    if (digits.length == 0 || (at < text.size() && IsDigit(text[at])))
        return std::nullopt;
    return digits;
}

// Three numbers with `separator` between them, from `at` on.
std::optional<std::array<Digits, 3>> TakeDateParts(std::string_view text, std::size_t& at, char separator)
{
    std::array<Digits, 3> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != separator)
                return std::nullopt;
            ++at;
        }
        // Up to 4 digits for each part, because the place of the year is not known here; TakeDate
        // checks the lengths afterwards.
        const auto part = TakeDigits(text, at, 4);
        if (!part)
            return std::nullopt;
        parts[i] = *part;
    }
    return parts;
}

std::string TwoDigits(int value)
{
    // The tens lose their hundreds through % 10, which FourDigits relies on: for 2026 it joins
    // TwoDigits(20) and TwoDigits(2026), "20" and "26".
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string FourDigits(int value) { return TwoDigits(value / 100) + TwoDigits(value); }

// 14 June 2026 10:32 written in the regional form.
std::string RegionalExample(const RegionalDateForm& form)
{
    const std::string s(1, form.separator);
    switch (form.order) {
    case DateOrder::DayMonthYear:
        return "14" + s + "06" + s + "2026 10:32";
    case DateOrder::MonthDayYear:
        return "06" + s + "14" + s + "2026 10:32";
    case DateOrder::YearMonthDay:
        break;
    }
    return "2026" + s + "06" + s + "14 10:32";
}

RunDateReading Problem(std::string message) { return {std::nullopt, std::move(message)}; }

RunDateReading NotOfTheForm(std::string_view text, const RegionalDateForm& form)
{
    std::string message = "The date and time \"" + std::string(text) + "\" is not of the form ";
    const std::string regional = RegionalExample(form);
    // A year-first form with '-' differs from the ISO example only by its T, so one example is
    // enough.
    if (regional != "2026-06-14 10:32")
        message += regional + " or ";
    return Problem(message + "2026-06-14T10:32");
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Four digits and a '-' cannot start a regional date with the year last,
// and a regional form with the year first reads the same.
bool LooksIso(std::string_view text)
{
    return text.size() > 4 && IsDigit(text[0]) && IsDigit(text[1]) && IsDigit(text[2]) && IsDigit(text[3]) &&
           text[4] == '-';
}

// Numbers as typed, apart from the century; month and day can still be out of range until
// ImpossibleDate has looked at them.
struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};

// The date at the start of `text` in `order`, up to `at`; nullopt when it
// is not of the form.
std::optional<Date> TakeDate(std::string_view text, std::size_t& at, DateOrder order, char separator)
{
    const auto parts = TakeDateParts(text, at, separator);
    if (!parts)
        return std::nullopt;
    // Each row gives the places of year, month and day among the parts. The number of the
    // DateOrder value picks the row, so rows and enumerators must keep the same sequence. For
    // "14.06.2026" the row {2, 1, 0} takes the year from the third part.
    constexpr std::array<std::array<std::size_t, 3>, 3> kYearMonthDayAt = {{{2, 1, 0}, {2, 0, 1}, {0, 1, 2}}};
    const auto& where = kYearMonthDayAt[static_cast<std::size_t>(order)];
    const Digits year = (*parts)[where[0]];
    const Digits month = (*parts)[where[1]];
    const Digits day = (*parts)[where[2]];
    // The length decides, not the value: "26" becomes 2026, "0026" stays year 26 and "026" is
    // refused.
    if ((year.length != 2 && year.length != 4) || month.length > 2 || day.length > 2)
        return std::nullopt;
    return Date{year.length == 2 ? year.value + 2000 : year.value, month.value, day.value};
}

// The time of day from `at` to the end: "H:MM" or "HH:MM:SS". The stored
// form, a problem, or nullopt when it is not of the form.
std::optional<RunDateReading> TakeTime(std::string_view text, std::size_t at)
{
    const std::string_view typed = text.substr(at);
    std::vector<Digits> pieces;
    for (;;) {
        const auto piece = TakeDigits(text, at, 2);
        // Only the hour may have a single digit: "9:05" passes, "9:5" does not.
        if (!piece || (!pieces.empty() && piece->length != 2))
            return std::nullopt;
        pieces.push_back(*piece);
        if (at == text.size() || pieces.size() == 3)
            break;
        if (text[at] != ':')
            return std::nullopt;
        ++at;
    }
    if (at != text.size() || pieces.size() < 2)
        return std::nullopt;
    const bool seconds = pieces.size() == 3;
    if (pieces[0].value > 23 || pieces[1].value > 59 || (seconds && pieces[2].value > 59))
        return Problem("There is no time of day " + std::string(typed));
    std::string time = TwoDigits(pieces[0].value) + ":" + TwoDigits(pieces[1].value);
    if (seconds)
        time += ":" + TwoDigits(pieces[2].value);
    return RunDateReading{time, std::nullopt};
}

std::optional<std::string> ImpossibleDate(const Date& date)
{
    if (date.month < 1 || date.month > 12)
        return "There is no month " + std::to_string(date.month);
    if (date.day >= 1 && date.day <= DaysInMonth(date.year, date.month))
        return std::nullopt;
    const std::string monthName = kMonthNames[static_cast<std::size_t>(date.month - 1)];
    // Only 29 February depends on the year, so only there is it named: "There is no 29 February in
    // 2026", but "There is no 31 June".
    const bool leapDay = date.month == 2 && date.day == 29;
    return "There is no " + std::to_string(date.day) + " " + monthName +
           (leapDay ? " in " + std::to_string(date.year) : std::string());
}

}  // namespace

RunDateReading ReadRunDate(std::string_view typed, const RegionalDateForm& form)
{
    const std::string_view text = Trimmed(typed);
    // Text that looks ISO is read as such whatever the regional form is, so with day-first dates
    // set "2026-06-14" still works.
    const bool iso = LooksIso(text);
    std::size_t at = 0;
    const std::optional<Date> date =
        TakeDate(text, at, iso ? DateOrder::YearMonthDay : form.order, iso ? '-' : form.separator);
    if (!date)
        return NotOfTheForm(text, form);

    // The time of day, after spaces (or the ISO form's T).
    std::optional<std::string> time;
    if (at < text.size()) {
        const std::size_t gap = at;
        if (iso && text[at] == 'T')
            ++at;
        else
            while (at < text.size() && text[at] == ' ')
                ++at;
        // Without a gap there is no time to read: "2026-06-14x" leaves `at` where it was and is
        // refused by form.
        const std::optional<RunDateReading> read = at > gap ? TakeTime(text, at) : std::nullopt;
        if (!read)
            return NotOfTheForm(text, form);
        // A bad time is reported before a bad date: "2026-06-31 25:00" names only the time.
        if (read->problem)
            return *read;
        time = read->iso;
    }

    if (auto impossible = ImpossibleDate(*date))
        return Problem(std::move(*impossible));
    // Short input is filled out: "1.6.26 9:05", day first, is stored as "2026-06-01T09:05".
    std::string stored = FourDigits(date->year) + "-" + TwoDigits(date->month) + "-" + TwoDigits(date->day);
    if (time)
        stored += "T" + *time;
    return {stored, std::nullopt};
}

}  // namespace velkaro
