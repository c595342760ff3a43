/*
 * Runs ReadRunDate over a table of typed texts and regional forms and checks both halves of its
 * answer: the ISO text to store, or the sentence that refuses the input. Each row carries one
 * expected outcome, and the test picks its branch by it. A taken text must come back without a
 * problem and a refused one without an ISO text, so a reading that filled both would fail.
 * Refusals are compared word for word, so rewording a message means changing its rows.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <ostream>
#include <string>

#include "velkaro/core/run_date.h"

namespace {

using velkaro::DateOrder;
using velkaro::ReadRunDate;
using velkaro::RegionalDateForm;
using velkaro::RunDateReading;

// Order and separator must both fit the text: 14.06.2026 is taken under this form and refused
// under kAmerican.
constexpr RegionalDateForm kGerman{DateOrder::DayMonthYear, '.'};
constexpr RegionalDateForm kAmerican{DateOrder::MonthDayYear, '/'};
constexpr RegionalDateForm kIsoLike{DateOrder::YearMonthDay, '-'};
// Same order as kIsoLike, but 2026/06/14 is not ISO, so it takes this form to read it.
constexpr RegionalDateForm kSwedish{DateOrder::YearMonthDay, '/'};

// A row sets exactly one of stored and problem. The test looks at stored alone to choose its
// branch, so a problem given beside it would be ignored, and a row with neither would have no text
// to compare.
struct DateCase {
    const char* name;
    const char* typed;
    RegionalDateForm form;
    const char* stored;   // nullptr when refused
    const char* problem;  // nullptr when taken
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// DateCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DateCase& c, std::ostream* out) { *out << c.name; }

class RunDateTable : public testing::TestWithParam<DateCase> {};

TEST_P(RunDateTable, ReadsOrSaysWhy)
{
    const DateCase& c = GetParam();
    const RunDateReading reading = ReadRunDate(c.typed, c.form);
    if (c.stored) {
        // Has to be fatal, because the next check dereferences iso. The refusal text is streamed
        // only on failure and shows why a good date was turned down.
        ASSERT_TRUE(reading.iso) << *reading.problem;
        EXPECT_EQ(*reading.iso, c.stored);
        EXPECT_FALSE(reading.problem);
    } else {
        // On failure this shows what an impossible or malformed text was read as.
        ASSERT_TRUE(reading.problem) << *reading.iso;
        EXPECT_EQ(*reading.problem, c.problem);
        EXPECT_FALSE(reading.iso);
    }
}

// 4.6.26 9:05 becomes 2026-06-04T09:05: the short year is read as 2026, and day, month and hour
// are padded to two digits. Minutes get no such leniency, so 10:3 is refused. A text that fits no
// form gets the sentence about forms, while one that fits but holds an impossible value gets the
// sentence naming that value. In these rows the year is named just for 29 February, where it
// decides the answer. Twenty nines exceed a 64-bit integer, so that row demands a refusal instead
// of a wrapped number.
INSTANTIATE_TEST_SUITE_P(
    Table, RunDateTable,
    testing::Values(
        // The regional short form, as typed under German settings.
        DateCase{"German_date_and_time", "14.06.2026 10:32", kGerman, "2026-06-14T10:32", nullptr},
        DateCase{"German_date_only", "14.06.2026", kGerman, "2026-06-14", nullptr},
        DateCase{"German_single_digits_and_short_year", "4.6.26 9:05", kGerman, "2026-06-04T09:05", nullptr},
        DateCase{"German_with_seconds", "14.06.2026 10:32:07", kGerman, "2026-06-14T10:32:07", nullptr},
        DateCase{"German_spaces_around_and_between", "  14.06.2026   10:32 ", kGerman, "2026-06-14T10:32", nullptr},
        DateCase{"American_month_first", "6/14/2026 10:32", kAmerican, "2026-06-14T10:32", nullptr},
        DateCase{"Year_first_with_slashes", "2026/06/14 10:32", kSwedish, "2026-06-14T10:32", nullptr},
        // ISO is taken whatever the regional form; a space stands for the T.
        DateCase{"Iso_with_T", "2026-06-14T10:32", kGerman, "2026-06-14T10:32", nullptr},
        DateCase{"Iso_with_space", "2026-06-14 10:32", kAmerican, "2026-06-14T10:32", nullptr},
        DateCase{"Iso_date_only", "2026-06-14", kGerman, "2026-06-14", nullptr},
        DateCase{"Iso_under_iso_like_form", "2026-06-14 10:32", kIsoLike, "2026-06-14T10:32", nullptr},
        DateCase{"Leap_day_in_a_leap_year", "29.02.2028", kGerman, "2028-02-29", nullptr},
        DateCase{"Leap_day_of_2000", "2000-02-29", kGerman, "2000-02-29", nullptr},
        // Impossible dates name the day and the month in words.
        DateCase{"German_31_February", "31.02.2026", kGerman, nullptr, "There is no 31 February"},
        DateCase{"Iso_31_February", "2026-02-31", kGerman, nullptr, "There is no 31 February"},
        DateCase{"Iso_31_February_with_time", "2026-02-31T10:32", kGerman, nullptr, "There is no 31 February"},
        DateCase{"American_31_April", "4/31/2026", kAmerican, nullptr, "There is no 31 April"},
        DateCase{"Leap_day_of_a_common_year", "29.02.2027", kGerman, nullptr, "There is no 29 February in 2027"},
        DateCase{"Leap_day_of_1900", "1900-02-29", kGerman, nullptr, "There is no 29 February in 1900"},
        DateCase{"Day_zero", "0.06.2026", kGerman, nullptr, "There is no 0 June"},
        DateCase{"Month_13", "14.13.2026", kGerman, nullptr, "There is no month 13"},
        DateCase{"American_form_refuses_dots",
                 "14.06.2026",
                 kAmerican,
                 nullptr,
                 "The date and time \"14.06.2026\" is not of the form 06/14/2026 10:32 or 2026-06-14T10:32"},
        DateCase{"Hour_24", "14.06.2026 24:00", kGerman, nullptr, "There is no time of day 24:00"},
        DateCase{"Minute_60", "2026-06-14T10:60", kGerman, nullptr, "There is no time of day 10:60"},
        // Anything else says which forms are taken.
        DateCase{"Empty",
                 "",
                 kGerman,
                 nullptr,
                 "The date and time \"\" is not of the form 14.06.2026 10:32 or 2026-06-14T10:32"},
        DateCase{"Words",
                 "soon",
                 kGerman,
                 nullptr,
                 "The date and time \"soon\" is not of the form 14.06.2026 10:32 or 2026-06-14T10:32"},
        DateCase{"Three_digit_year",
                 "14.06.202",
                 kGerman,
                 nullptr,
                 "The date and time \"14.06.202\" is not of the form 14.06.2026 10:32 or 2026-06-14T10:32"},
        DateCase{"Five_digit_year",
                 "2026-06-140",
                 kGerman,
                 nullptr,
                 "The date and time \"2026-06-140\" is not of the form 14.06.2026 10:32 or 2026-06-14T10:32"},
        DateCase{"Time_without_minutes",
                 "14.06.2026 10",
                 kGerman,
                 nullptr,
                 "The date and time \"14.06.2026 10\" is not of the form 14.06.2026 10:32 or 2026-06-14T10:32"},
        DateCase{"Time_with_one_digit_minute",
                 "14.06.2026 10:3",
                 kGerman,
                 nullptr,
                 "The date and time \"14.06.2026 10:3\" is not of the form 14.06.2026 10:32 or 2026-06-14T10:32"},
        DateCase{"Trailing_words",
                 "14.06.2026 10:32 am",
                 kGerman,
                 nullptr,
                 "The date and time \"14.06.2026 10:32 am\" is not of the form 14.06.2026 10:32 or "
                 "2026-06-14T10:32"},
        DateCase{"Regional_T_is_not_taken",
                 "14.06.2026T10:32",
                 kGerman,
                 nullptr,
                 "The date and time \"14.06.2026T10:32\" is not of the form 14.06.2026 10:32 or 2026-06-14T10:32"},
        DateCase{"Iso_like_form_names_iso_once",
                 "14.06.2026",
                 kIsoLike,
                 nullptr,
                 "The date and time \"14.06.2026\" is not of the form 2026-06-14T10:32"},
        DateCase{"Huge_number_of_digits",
                 "99999999999999999999.06.2026",
                 kGerman,
                 nullptr,
                 "The date and time \"99999999999999999999.06.2026\" is not of the form 14.06.2026 10:32 or "
                 "2026-06-14T10:32"}),
    velkaro::testing_support::CaseName{});

}  // namespace
