#include "app/core/past_rows.hpp"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using namespace std::chrono;

TEST(RowIsPast, ByReleaseMomentOrElseByDate) {
    const CalendarDate today = year{2026} / December / 15;
    const sys_seconds now = sys_days{today} + hours{14};
    struct Case {
        const char* name;
        std::optional<CalendarDate> date;
        std::optional<sys_seconds> release;
        bool past;
    };
    for (const Case& c : {
             Case{"released a second ago", today, now - seconds{1}, true},
             Case{"released now", today, now, false},
             Case{"released later today", today, now + hours{1}, false},
             Case{"moment wins over an earlier date", year{2026} / December / 14, now + minutes{5},
                  false},
             Case{"no moment, yesterday", year{2026} / December / 14, std::nullopt, true},
             Case{"no moment, today", today, std::nullopt, false},
             Case{"no moment, tomorrow", year{2026} / December / 16, std::nullopt, false},
             Case{"no date at all", std::nullopt, std::nullopt, false},
         }) {
        EventRow row;
        row._date = c.date;
        EXPECT_EQ(row_is_past(row, RowTiming{std::nullopt, c.release}, now, today), c.past)
            << c.name;
    }
}

} // namespace
} // namespace tidewell
