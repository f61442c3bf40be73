/*
 * Checks what divides the event list by day and time: the heading above each day, the line between
 * past and coming events, and the stepping of a window of days. Headings and line both work on an
 * order, a list of row indexes as shown on screen, and report positions in that order and not row
 * indexes. Stepping works on first and last days alone and treats a whole calendar month
 * differently from other spans.
 */
#include "app/core/rows/day_headings.hpp"
#include "app/core/zones/day_steps.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tidewell {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

CalendarDate on(int y, unsigned m, unsigned d) {
    return CalendarDate{year{y}, month{m}, day{d}};
}

TEST(DayHeadingText, NamesTheWeekdayTheDayAndTheMonth) {
    // The weekday is worked out from the date, and the day number has no leading zero.
    EXPECT_EQ(day_heading_text(on(2026, 12, 18)), "Friday 18 December");
    EXPECT_EQ(day_heading_text(on(2026, 3, 1)), "Sunday 1 March");
    EXPECT_EQ(day_heading_text(on(2024, 2, 29)), "Thursday 29 February");
    EXPECT_EQ(day_heading_text(std::nullopt), "No date");
}

EventRow dated(std::optional<CalendarDate> date) {
    EventRow row;
    row._date = date;
    return row;
}

TEST(DayHeadings, OneAboveEachRowThatStartsADayInTheShownOrder) {
    // The rows are deliberately out of date order, so the headings can come out right only by
    // following order.
    const std::vector<EventRow> rows = {dated(on(2026, 12, 18)), dated(on(2026, 12, 17)),
                                        dated(on(2026, 12, 18)), dated(std::nullopt),
                                        dated(on(2026, 12, 17))};
    // Shows the 17th (rows 1 and 4), the 18th (rows 0 and 2), then the undated row 3. Headings
    // therefore start at positions 0, 2 and 4.
    const std::vector<std::uint32_t> order = {1, 4, 0, 2, 3};
    EXPECT_EQ(day_headings(rows, order),
              (std::vector<DayHeading>{
                  {0, "Thursday 17 December"}, {2, "Friday 18 December"}, {4, "No date"}}));
    EXPECT_TRUE(day_headings(rows, {}).empty());
    // The same day apart in the order gets a heading each time it starts again.
    const std::vector<std::uint32_t> apart = {0, 1, 2};
    EXPECT_EQ(day_headings(rows, apart).size(), 3u);
}

TEST(NowLine, SitsWhereTheOrderCrossesFromOverToComeOnce) {
    // Indexed by row, not by shown position: rows 0 and 1 are over, rows 2 and 3 are to come.
    const std::vector<bool> past = {true, true, false, false};
    struct Case {
        std::vector<std::uint32_t> order;
        std::optional<std::size_t> line;
    };
    // The result is the position of the first row after the crossing. For 3, 2, 1, 0 the flags
    // read false, false, true, true, so the line is at 2. With 0, 2, 1, 3 they change three times,
    // and no single place is right.
    const std::vector<Case> cases = {
        {{0, 1, 2, 3}, 2},            // oldest first
        {{3, 2, 1, 0}, 2},            // newest first
        {{0, 2, 1, 3}, std::nullopt}, // crossed more than once
        {{0, 1}, std::nullopt},       // all over
        {{2, 3}, std::nullopt},       // all to come
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(now_line_row(c.order, past), c.line) << c.order.size();
    }
}

TEST(SteppedDays, AMonthMovesByMonthsAnyOtherWindowByItsLength) {
    struct Case {
        DayWindow from;
        int steps;
        DayWindow to;
    };
    // Seven days from 8 to 14 March move back by seven, to 1 to 7 March. A whole month lands on a
    // whole month whatever its length: January's 31 days step to February's 28, and 12 steps from
    // February 2024 lose the leap day. The first and last day must both fit the month for this to
    // apply.
    const std::vector<Case> cases = {
        {{on(2026, 3, 8), on(2026, 3, 14)}, -1, {on(2026, 3, 1), on(2026, 3, 7)}},
        {{on(2026, 12, 27), on(2027, 1, 2)}, 1, {on(2027, 1, 3), on(2027, 1, 9)}},
        {{on(2026, 1, 1), on(2026, 1, 31)}, 1, {on(2026, 2, 1), on(2026, 2, 28)}},
        {{on(2026, 3, 1), on(2026, 3, 31)}, -1, {on(2026, 2, 1), on(2026, 2, 28)}},
        {{on(2026, 1, 1), on(2026, 1, 31)}, -1, {on(2025, 12, 1), on(2025, 12, 31)}},
        {{on(2024, 2, 1), on(2024, 2, 29)}, 12, {on(2025, 2, 1), on(2025, 2, 28)}},
        {{on(2026, 3, 10), on(2026, 3, 10)}, 1, {on(2026, 3, 11), on(2026, 3, 11)}},
        {{on(2026, 3, 2), on(2026, 3, 4)}, -1, {on(2026, 2, 27), on(2026, 3, 1)}},
        // Not a whole month: from the 1st to the 30th of a month of 31 days moves by 30 days.
        {{on(2026, 3, 1), on(2026, 3, 30)}, 1, {on(2026, 3, 31), on(2026, 4, 29)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepped_days(c.from, c.steps), c.to)
            << iso_text(c.from.first) << " " << iso_text(c.from.last) << " " << c.steps;
    }
}

} // namespace
} // namespace tidewell
