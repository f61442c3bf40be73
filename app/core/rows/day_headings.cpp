/*
 * Works out what goes between the rows of a shown order: a heading where the day changes and one
 * line where past rows meet coming ones. Both scans compare each place with the one before it, so
 * their results are places in `order`, not indices into `rows`. The indices in `order` are used on
 * `rows` unchecked and must be valid there, while a row with no flag in `past` counts as not past.
 */
#include "app/core/rows/day_headings.hpp"

#include <array>

namespace tidewell {
namespace {

constexpr std::array<const char*, 7> WEEKDAYS = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> MONTHS = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};

bool is_past(const std::vector<bool>& past, std::uint32_t row) {
    return row < past.size() && past[row];
}

} // namespace

std::string day_heading_text(std::optional<CalendarDate> day) {
    // A date that does not exist, such as 30 February, reads like a missing one; this also keeps
    // the month index below within MONTHS.
    if (!day || !day->ok()) {
        return "No date";
    }
    const std::chrono::weekday weekday{std::chrono::sys_days{*day}};
    // c_encoding() counts from Sunday as 0, which is why WEEKDAYS starts there; months count from
    // 1, hence the minus one.
    return std::string(WEEKDAYS[weekday.c_encoding()]) + ' ' +
           std::to_string(static_cast<unsigned>(day->day())) + ' ' +
           MONTHS[static_cast<unsigned>(day->month()) - 1];
}

std::vector<DayHeading> day_headings(const std::vector<EventRow>& rows,
                                     std::span<const std::uint32_t> order) {
    std::vector<DayHeading> headings;
    for (std::size_t place = 0; place < order.size(); ++place) {
        const auto& day = rows[order[place]]._date;
        if (place == 0 || day != rows[order[place - 1]]._date) {
            headings.push_back({place, day_heading_text(day)});
        }
    }
    return headings;
}

std::optional<std::size_t> now_line_row(std::span<const std::uint32_t> order,
                                        const std::vector<bool>& past) {
    std::optional<std::size_t> line;
    for (std::size_t place = 1; place < order.size(); ++place) {
        if (is_past(past, order[place]) != is_past(past, order[place - 1])) {
            // A second crossing means no single line can part the rows: flags true, true, false
            // give 2, but true, false, true give nothing.
            if (line) {
                return std::nullopt;
            }
            line = place;
        }
    }
    return line;
}

} // namespace tidewell
