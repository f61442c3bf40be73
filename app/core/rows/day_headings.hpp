#pragma once

#include "app/core/rows/calendar_date.hpp"
#include "app/core/rows/event_row.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tidewell {

// "Friday 18 December"; "No date" for rows without one.
std::string day_heading_text(std::optional<CalendarDate> day);

// A heading above the row at `row` (a place in the shown order) that starts a day.
struct DayHeading {
    std::size_t row = 0;
    std::string text;

    friend bool operator==(const DayHeading&, const DayHeading&) = default;
};

// The headings of rows shown in `order` (indices into `rows`): one above each row whose day
// differs from the row above it, the first row included.
std::vector<DayHeading> day_headings(const std::vector<EventRow>& rows,
                                     std::span<const std::uint32_t> order);

// Where the line between the rows that are over and the rows to come goes: the place in
// `order` of the first row on the other side of it. Nothing when all shown rows are on one
// side, or when the order crosses between them more than once (a sort other than by time).
// `past` holds one flag per row of `rows`.
std::optional<std::size_t> now_line_row(std::span<const std::uint32_t> order,
                                        const std::vector<bool>& past);

} // namespace tidewell
