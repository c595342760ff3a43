#pragma once

// The date and time of a test log's run as the user types it: in the
// regional short form (14.06.2026 10:32 under German settings, 6/14/2026
// 10:32 under American ones) or in the stored ISO form (2026-06-14T10:32).
// The regional form is passed in; the core never looks at the locale.

#include <optional>
#include <string>
#include <string_view>

namespace velkaro {

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The locale's short date: the order of its parts and the character
// between them ("dd.MM.yy": DayMonthYear and '.').
struct RegionalDateForm {
    DateOrder order = DateOrder::YearMonthDay;
    char separator = '-';
};

// Exactly one of the two is set.
struct RunDateReading {
    std::optional<std::string> iso;      // "2026-06-14", "2026-06-14T10:32" or "2026-06-14T10:32:05"
    std::optional<std::string> problem;  // a sentence without its full stop
};

// Reads a run's date with an optional time of day after one or more spaces
// (ISO also takes a T): "H:MM" or "HH:MM:SS". A regional year of two digits
// is of this century. With DayMonthYear and '.':
//   "14.06.2026 10:32", "14.6.26 10:32", "2026-06-14 10:32" -> "2026-06-14T10:32"
//   "31.02.2026"  -> "There is no 31 February"
//   "29.02.2027"  -> "There is no 29 February in 2027"
//   "14.13.2026"  -> "There is no month 13"
//   "14.06.2026 24:00" -> "There is no time of day 24:00"
//   "soon"        -> "The date and time \"soon\" is not of the form
//                     14.06.2026 10:32 or 2026-06-14T10:32"
RunDateReading ReadRunDate(std::string_view text, const RegionalDateForm& form);

}  // namespace velkaro
