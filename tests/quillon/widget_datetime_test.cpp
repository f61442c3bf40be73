/*
 * Checks how widget text such as "Monday, Jan 06 14:30" is read into a moment and written back as
 * "2026.01.06 14:30:00". The text has no year, so read_widget_datetime is handed one, while
 * read_widget_clock stops at month, day and time of day. Text that can't be read gives no value
 * but an error text saying why.
 */
#include "quillon/widget_datetime.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quillon {
namespace {

using namespace std::chrono;

// The year is kept apart from the text because the caller supplies it; the same text can read in
// one year and fail in another.
struct DateTimeCase {
    std::string text;
    int year;
    std::optional<std::string> timestamp; // nullopt: the text must not read
};

class WidgetDateTimeRead : public testing::TestWithParam<DateTimeCase> {};

// A good text goes through the reader and the formatter, so both are checked at once. The
// assertion on the moment has to come before it is dereferenced.
TEST_P(WidgetDateTimeRead, ReadsOnlyTheWholePattern) {
    const DateTimeCase& c = GetParam();
    const WidgetDateTime read = read_widget_datetime(c.text, std::chrono::year{c.year});
    if (c.timestamp) {
        ASSERT_TRUE(read.moment) << c.text << ": " << read.error;
        EXPECT_EQ(format_widget_timestamp(*read.moment), *c.timestamp);
        EXPECT_TRUE(read.error.empty());
    } else {
        EXPECT_FALSE(read.moment) << c.text;
        EXPECT_FALSE(read.error.empty()) << c.text;
    }
}

// "Feb 29" reads in 2028 and fails in 2027, which has no such day. Runs of blanks are accepted
// between the parts but not before or after the text. Numbers have at most two digits, so "006"
// and "14:305" fail, and 24:00 and 12:60 are out of range.
INSTANTIATE_TEST_SUITE_P(
    Texts, WidgetDateTimeRead,
    testing::Values(DateTimeCase{"Monday, Jan 06 14:30", 2026, "2026.01.06 14:30:00"},
                    // Names in any case, single digits, runs of blanks.
                    DateTimeCase{"monday, JAN 6 9:5", 2026, "2026.01.06 09:05:00"},
                    DateTimeCase{"WEDNESDAY,  sep  09   00:00", 2026, "2026.09.09 00:00:00"},
                    DateTimeCase{"Sunday, Dec 31 23:59", 2026, "2026.12.31 23:59:00"},
                    // The weekday is a name only; it is not checked against the date.
                    DateTimeCase{"Friday, Jan 06 08:00", 2026, "2026.01.06 08:00:00"},
                    DateTimeCase{"Tuesday, Feb 29 00:00", 2028, "2028.02.29 00:00:00"},
                    DateTimeCase{"Tuesday, Feb 29 00:00", 2027, std::nullopt},
                    DateTimeCase{"Friday, Apr 31 10:00", 2026, std::nullopt},
                    DateTimeCase{"Mon, Jan 06 14:30", 2026, std::nullopt},
                    DateTimeCase{"Funday, Jan 06 14:30", 2026, std::nullopt},
                    DateTimeCase{"Monday, January 06 14:30", 2026, std::nullopt},
                    DateTimeCase{"Monday Jan 06 14:30", 2026, std::nullopt},
                    DateTimeCase{"Monday, Jan 06 14.30", 2026, std::nullopt},
                    DateTimeCase{"Monday, Jan 06 Tentative", 2026, std::nullopt},
                    DateTimeCase{"Monday, Jan 00 10:00", 2026, std::nullopt},
                    DateTimeCase{"Monday, Jan 32 10:00", 2026, std::nullopt},
                    DateTimeCase{"Monday, Jan 006 10:00", 2026, std::nullopt},
                    DateTimeCase{"Monday, Jan 06 24:00", 2026, std::nullopt},
                    DateTimeCase{"Monday, Jan 06 12:60", 2026, std::nullopt},
                    DateTimeCase{"Monday, Jan 06 14:305", 2026, std::nullopt},
                    DateTimeCase{"Monday, Jan 06 14:30 ", 2026, std::nullopt},
                    DateTimeCase{" Monday, Jan 06 14:30", 2026, std::nullopt},
                    DateTimeCase{"Monday, Jan 06", 2026, std::nullopt},
                    DateTimeCase{"", 2026, std::nullopt}));

// The text fits the pattern, so the error must be about the day and not about the form.
TEST(WidgetDateTimeRead, SaysWhyADayDoesNotExist) {
    EXPECT_EQ(read_widget_datetime("Tuesday, Feb 29 00:00", year{2027}).error,
              "day is out of range for month");
}

TEST(WidgetDateTimeRead, ReadsMonthDayAndTimeWithoutAYear) {
    const WidgetClockText leap_day = read_widget_clock("Tuesday, Feb 29 07:05");
    ASSERT_TRUE(leap_day.reading) << leap_day.error;
    // A month and day without a year, so 29 February can be held before it is known whether the
    // year has one.
    EXPECT_EQ(leap_day.reading->day, February / 29);
    EXPECT_EQ(leap_day.reading->time_of_day, hours{7} + minutes{5});
    // A day that no year has is refused before any year is chosen.
    EXPECT_EQ(read_widget_clock("Friday, Apr 31 10:00").error, "day is out of range for month");
    // The time is required here as well; a date on its own gives no reading.
    EXPECT_FALSE(read_widget_clock("Monday, Jan 06").reading);
}

} // namespace
} // namespace quillon
