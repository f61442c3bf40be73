/*
 * Gives a month and day its year by trying the candidate years around a window of days and
 * measuring how far each resulting date lies outside it. The factories set the window, and a range
 * whose texts do not read shrinks to the single day `today`. A copy made by `after` also remembers
 * a day already placed, which matters only when two candidates both fall inside the window.
 */
#include "quillon/widget_year.hpp"

#include <optional>

namespace quillon {
namespace {

using namespace std::chrono;

// "%Y%m%d": exactly eight digits naming a real date.
std::optional<year_month_day> compact_date(std::string_view text) {
    if (text.size() != 8) {
        return std::nullopt;
    }
    int value[3] = {0, 0, 0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        // Positions 0 to 3 build the year, 4 and 5 the month, 6 and 7 the day: "20260310" gives
        // 2026, 3 and 10.
        const std::size_t part = i < 4 ? 0 : i < 6 ? 1 : 2;
        value[part] = value[part] * 10 + (text[i] - '0');
    }
    const year_month_day date{year{value[0]}, month{static_cast<unsigned>(value[1])},
                              day{static_cast<unsigned>(value[2])}};
    return date.ok() ? std::optional(date) : std::nullopt;
}

} // namespace

WidgetYearRule WidgetYearRule::nearest_to(year_month_day today) {
    return within(today, today);
}

WidgetYearRule WidgetYearRule::within(year_month_day first, year_month_day last) {
    return WidgetYearRule(sys_days{first}, sys_days{last});
}

WidgetYearRule WidgetYearRule::for_range_texts(std::string_view start, std::string_view end,
                                               year_month_day today) {
    const auto first = compact_date(start);
    const auto last = compact_date(end);
    if (!first || !last || sys_days{*last} < sys_days{*first}) {
        return nearest_to(today);
    }
    return within(*first, *last);
}

WidgetYearRule WidgetYearRule::after(sys_days day) const {
    WidgetYearRule rule = *this;
    rule.not_before_ = day;
    return rule;
}

std::optional<year> WidgetYearRule::year_for(month_day day) const {
    const year from = year_month_day{first_}.year() - years{1};
    const year to = year_month_day{last_}.year() + years{1};
    std::optional<year> best;
    sys_days best_at{};
    days best_distance{};
    for (year candidate = from; candidate <= to; ++candidate) {
        const year_month_day date = candidate / day;
        if (!date.ok()) {
            continue;
        }
        const sys_days at{date};
        // Zero inside the window, else the days to its nearer end. With a window of just 2 January
        // 2026, 30 December lies 3 days before it in 2025 and 362 after it in 2026, so 2025 wins.
        const days distance = at < first_ ? first_ - at : at > last_ ? at - last_ : days{0};
        // Two years inside the window: the earlier one unless it lies before the heading above.
        const bool later_in_page_order = distance == days{0} && best_distance == days{0} &&
                                         not_before_ && best_at < *not_before_ &&
                                         at >= *not_before_;
        // The comparison is strict and the years ascend, so a tie keeps the earlier year.
        if (!best || distance < best_distance || later_in_page_order) {
            best = candidate;
            best_at = at;
            best_distance = distance;
        }
    }
    return best;
}

} // namespace quillon
