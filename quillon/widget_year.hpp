#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace quillon {

// Which year a widget date heading belongs to. Headings name a month and day but no year, so
// each is given the year that places it inside the window of days the page was asked for, or
// nearest to it: the candidates are the years from the one before the window's first day to the
// one after its last, only those in which the day exists count, and of two equally near the
// earlier year wins.
class WidgetYearRule {
public:
    // Nearest to `today`: one of today's year, the year before and the year after.
    static WidgetYearRule nearest_to(std::chrono::year_month_day today);
    // Inside [first, last], or nearest to it.
    static WidgetYearRule within(std::chrono::year_month_day first,
                                 std::chrono::year_month_day last);
    // Within the window of two "%Y%m%d" texts, as a range page is asked for; nearest to `today`
    // when either text is not such a date or the window ends before it starts.
    static WidgetYearRule for_range_texts(std::string_view start, std::string_view end,
                                          std::chrono::year_month_day today);

    // The same rule for the headings that follow one placed on `day`: a page lists its days in
    // order, so when a window longer than a year holds a day twice, the first of its years on
    // or after `day` wins.
    WidgetYearRule after(std::chrono::sys_days day) const;

    // The year for `day`; none when the day exists in no candidate year (29 February far from
    // any leap year).
    std::optional<std::chrono::year> year_for(std::chrono::month_day day) const;

private:
    WidgetYearRule(std::chrono::sys_days first, std::chrono::sys_days last)
        : first_(first)
        , last_(last) {}

    std::chrono::sys_days first_;
    std::chrono::sys_days last_;
    std::optional<std::chrono::sys_days> not_before_;
};

} // namespace quillon
