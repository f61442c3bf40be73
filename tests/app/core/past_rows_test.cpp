/*
 * Checks when a row counts as past, first for single rows with row_is_past and then for whole
 * tables with PastFlags. A row's release moment decides where there is one, otherwise its date
 * against today. PastFlags is given a version of the rows along with the clock and the day, and
 * one object is kept through a series of steps so that its flags must follow each change.
 */
#include "app/core/zones/past_rows.hpp"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using namespace std::chrono;

// A moment must lie strictly before now: one second ago is past, now itself is not. It also
// outweighs the date, so a row dated yesterday with a moment five minutes ahead is not past. A row
// with neither moment nor date is not past either.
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

// The kept flags must follow every change that can turn a row past: a release moment passing,
// the day changing, other rows, and the clock set back.
TEST(PastFlags, FollowTheClockTheDayAndTheRows) {
    // The date of the first three rows plays no part, as they have moments at 11:00, 13:00 and
    // 14:00 UTC. The fourth has its date alone and can turn past only with the day.
    const CalendarDate today = year{2026} / December / 15;
    const sys_seconds noon = sys_days{today} + hours{12};
    auto dated = [](CalendarDate date) {
        EventRow row;
        row._date = date;
        return row;
    };
    const std::vector<EventRow> rows = {dated(today), dated(today), dated(today),
                                        dated(year{2026} / December / 15)};
    const std::vector<RowTiming> timings = {
        {std::nullopt, noon - hours{1}},
        {std::nullopt, noon + hours{1}},
        {std::nullopt, noon + hours{2}},
        {std::nullopt, std::nullopt},
    };
    // The same dates as in rows, so only the timings and the version set the second table apart.
    const std::vector<EventRow> other_rows = {dated(today), dated(today), dated(today),
                                              dated(today)};
    // With moments at 09:00, before noon, these rows are past in the step that uses them.
    const std::vector<RowTiming> other_timings(4, RowTiming{std::nullopt, noon - hours{3}});
    // What is passed to PastFlags in one call and the flags it must give back. The version changes
    // when the rows do.
    struct Step {
        const char* name;
        std::uint64_t version;
        sys_seconds now;
        CalendarDate today;
        std::vector<bool> past;
    };
    const CalendarDate tomorrow = year{2026} / December / 16;
    // The order matters, as each step starts from what the one before left behind. At 13:00 the
    // second row is not yet past, a second later it is, and at 15:00 the third has joined it.
    // Setting the clock back to noon must turn both back again. On the next day the clock still
    // says noon of the 15th, so only the row without a moment changes.
    const Step steps[] = {
        {"noon", 1, noon, today, {true, false, false, false}},
        {"a minute later, nothing released",
         1,
         noon + minutes{1},
         today,
         {true, false, false, false}},
        {"at the moment itself", 1, noon + hours{1}, today, {true, false, false, false}},
        {"a second after it", 1, noon + hours{1} + seconds{1}, today, {true, true, false, false}},
        {"two releases passed at once", 1, noon + hours{3}, today, {true, true, true, false}},
        {"the clock set back", 1, noon, today, {true, false, false, false}},
        {"the next day", 1, noon, tomorrow, {true, false, false, true}},
        {"other rows", 2, noon, tomorrow, {true, true, true, true}},
    };
    // One object for the whole run: a new one per step would hide flags kept too long.
    PastFlags flags;
    for (const Step& step : steps) {
        const bool other = step.version == 2;
        EXPECT_EQ(flags.at(step.version, other ? other_rows : rows, other ? other_timings : timings,
                           step.now, step.today),
                  step.past)
            << step.name;
    }
}

} // namespace
} // namespace tidewell
