/*
 * Checks the text shown for a date: a three-letter English weekday, a space and the date. The
 * weekday comes from the parsed date, so "2026-12-15" reads "Tue 2026-12-15".
 */
#include "app/core/rows/shown_date.hpp"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using namespace std::chrono;

TEST(DateWithWeekday, NamesTheWeekdayInEnglishBeforeTheDate) {
    struct Case {
        const char* text;
        std::optional<CalendarDate> date;
        const char* shown;
    };
    for (const Case& c : {
             Case{"2026-12-15", year{2026} / December / 15, "Tue 2026-12-15"},
             Case{"2026-12-13", year{2026} / December / 13, "Sun 2026-12-13"},
             Case{"2024-02-29", year{2024} / February / 29, "Thu 2024-02-29"},
             Case{"2027-01-02", year{2027} / January / 2, "Sat 2027-01-02"},
             Case{"", std::nullopt, ""},
             Case{"", year{2026} / December / 15, ""},
         }) {
        EXPECT_EQ(date_with_weekday(c.text, c.date), c.shown) << c.text;
    }
}

} // namespace
} // namespace tidewell
