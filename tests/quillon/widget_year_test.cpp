/*
 * Checks which year a bare month and day is placed in, by running a table of rules and headings
 * through year_for. Rules come from a single date, from a first and last day, or from two range
 * texts with today's date as the fallback; after() adds the date of a heading already placed. Each
 * row builds its own rule, so rows share no state and their order is free.
 */
#include "quillon/widget_year.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quillon {
namespace {

using namespace std::chrono;

struct YearCase {
    std::string what;
    WidgetYearRule rule;
    month_day heading;
    std::optional<int> year; // nullopt: the day exists in none of the rule's years
};

TEST(WidgetYearRule, PlacesEachHeadingInOrNearestToWhatWasAsked) {
    // From 2026-12-30, January 2 is 3 days ahead in 2027 but 362 days back in 2026, so 2027 wins;
    // August 2, 2024 is 183 days from February 1 on either side, hence the tie. February 29 seen
    // from June 2026 has no year, as 2025 to 2027 hold no leap day. In the fallback rows the year
    // shows the path taken: January 1 is 165 days behind 2026-06-15 and 200 ahead, giving 2026,
    // where an accepted range would give 2027.
    const std::vector<YearCase> cases = {
        {"next year's days of a week that crosses the turn",
         WidgetYearRule::nearest_to(2026y / December / 30), January / 2, 2027},
        {"this year's days of that week", WidgetYearRule::nearest_to(2026y / December / 30),
         December / 28, 2026},
        {"last year's days seen just after the turn",
         WidgetYearRule::nearest_to(2027y / January / 2), December / 30, 2026},
        {"a tie goes to the earlier year", WidgetYearRule::nearest_to(2024y / August / 2),
         February / 1, 2024},
        {"a leap day takes the one leap year near", WidgetYearRule::nearest_to(2027y / May / 2),
         February / 29, 2028},
        {"a leap day with no leap year near", WidgetYearRule::nearest_to(2026y / June / 1),
         February / 29, std::nullopt},
        {"inside a window in the next year",
         WidgetYearRule::within(2027y / January / 1, 2027y / January / 4), January / 1, 2027},
        {"just before that window",
         WidgetYearRule::within(2027y / January / 1, 2027y / January / 4), December / 31, 2026},
        {"just after that window", WidgetYearRule::within(2027y / January / 1, 2027y / January / 4),
         January / 5, 2027},
        {"a leap day inside a past window",
         WidgetYearRule::within(2024y / February / 28, 2024y / March / 1), February / 29, 2024},
        {"a day twice inside a long window takes the earlier",
         WidgetYearRule::within(2026y / January / 1, 2027y / December / 31), January / 5, 2026},
        {"the later of the two after a heading placed between them",
         WidgetYearRule::within(2026y / January / 1, 2027y / December / 31)
             .after(sys_days{2026y / December / 30}),
         January / 5, 2027},
        {"the earlier of the two after a heading placed before both",
         WidgetYearRule::within(2026y / January / 1, 2027y / December / 31)
             .after(sys_days{2026y / January / 2}),
         January / 5, 2026},
        {"page order never moves a day out of the window",
         WidgetYearRule::within(2026y / January / 1, 2026y / March / 31)
             .after(sys_days{2026y / March / 1}),
         January / 5, 2026},
        {"a range's own dates",
         WidgetYearRule::for_range_texts("20270101", "20270104", 2026y / June / 15), January / 1,
         2027},
        {"range texts in another form fall back to today",
         WidgetYearRule::for_range_texts("2027-01-01", "20270104", 2026y / June / 15), January / 1,
         2026},
        {"a range text that is no date falls back to today",
         WidgetYearRule::for_range_texts("20270230", "20270301", 2026y / June / 15), March / 1,
         2026},
        {"a range that ends before it starts falls back to today",
         WidgetYearRule::for_range_texts("20270104", "20270101", 2026y / June / 15), January / 1,
         2026},
    };
    for (const YearCase& c : cases) {
        const auto year = c.rule.year_for(c.heading);
        // The plain int is wrapped as a year so that both sides are optionals and an expected
        // nullopt compares like any other result.
        EXPECT_EQ(year, c.year ? std::optional(std::chrono::year{*c.year}) : std::nullopt)
            << c.what;
    }
}

} // namespace
} // namespace quillon
