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

std::optional<Digits> TakeDigits(std::string_view text, std::size_t& at, std::size_t most)
{
    Digits digits;
    while (at < text.size() && IsDigit(text[at]) && digits.length < most) {
        digits.value = digits.value * 10 + (text[at] - '0');
        ++digits.length;
        ++at;
    }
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
        const auto part = TakeDigits(text, at, 4);
        if (!part)
            return std::nullopt;
        parts[i] = *part;
    }
    return parts;
}

std::string TwoDigits(int value)
{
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
    if (regional != "2026-06-14 10:32")
        message += regional + " or ";
    return Problem(message + "2026-06-14T10:32");
}

}  // namespace

RunDateReading ReadRunDate(std::string_view text, const RegionalDateForm& form)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);

    // ISO first: four digits and a '-' cannot start a regional date with the
    // year last, and a regional form with the year first reads the same.
    const bool iso = text.size() > 4 && IsDigit(text[0]) && IsDigit(text[1]) && IsDigit(text[2]) && IsDigit(text[3]) &&
                     text[4] == '-';
    std::size_t at = 0;
    const auto parts = TakeDateParts(text, at, iso ? '-' : form.separator);
    if (!parts)
        return NotOfTheForm(text, form);
    const DateOrder order = iso ? DateOrder::YearMonthDay : form.order;
    Digits year;
    Digits month;
    Digits day;
    switch (order) {
    case DateOrder::DayMonthYear:
        day = (*parts)[0];
        month = (*parts)[1];
        year = (*parts)[2];
        break;
    case DateOrder::MonthDayYear:
        month = (*parts)[0];
        day = (*parts)[1];
        year = (*parts)[2];
        break;
    case DateOrder::YearMonthDay:
        year = (*parts)[0];
        month = (*parts)[1];
        day = (*parts)[2];
        break;
    }
    if (year.length == 2)
        year.value += 2000;
    else if (year.length != 4)
        return NotOfTheForm(text, form);
    if (month.length > 2 || day.length > 2)
        return NotOfTheForm(text, form);

    // The time of day, after spaces (or the ISO form's T).
    std::optional<std::string> time;
    std::string_view typedTime;
    if (at < text.size()) {
        const std::size_t gap = at;
        if (iso && text[at] == 'T')
            ++at;
        else
            while (at < text.size() && text[at] == ' ')
                ++at;
        if (at == gap)
            return NotOfTheForm(text, form);
        const std::size_t timeStart = at;
        std::vector<Digits> pieces;
        for (;;) {
            const auto piece = TakeDigits(text, at, 2);
            if (!piece || (!pieces.empty() && piece->length != 2))
                return NotOfTheForm(text, form);
            pieces.push_back(*piece);
            if (at == text.size() || pieces.size() == 3)
                break;
            if (text[at] != ':')
                return NotOfTheForm(text, form);
            ++at;
        }
        if (at != text.size() || pieces.size() < 2)
            return NotOfTheForm(text, form);
        typedTime = text.substr(timeStart);
        if (pieces[0].value > 23 || pieces[1].value > 59 || (pieces.size() == 3 && pieces[2].value > 59))
            return Problem("There is no time of day " + std::string(typedTime));
        time = TwoDigits(pieces[0].value) + ":" + TwoDigits(pieces[1].value);
        if (pieces.size() == 3)
            *time += ":" + TwoDigits(pieces[2].value);
    }

    if (month.value < 1 || month.value > 12)
        return Problem("There is no month " + std::to_string(month.value));
    const std::string monthName = kMonthNames[static_cast<std::size_t>(month.value - 1)];
    if (day.value < 1 || day.value > DaysInMonth(year.value, month.value)) {
        const bool leapDay = month.value == 2 && day.value == 29;
        return Problem("There is no " + std::to_string(day.value) + " " + monthName +
                       (leapDay ? " in " + std::to_string(year.value) : std::string()));
    }
    std::string stored = FourDigits(year.value) + "-" + TwoDigits(month.value) + "-" + TwoDigits(day.value);
    if (time)
        stored += "T" + *time;
    return {stored, std::nullopt};
}

}  // namespace velkaro
