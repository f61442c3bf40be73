#pragma once

#include "app/core/rows/event_row.hpp"
#include "app/core/zones/release_moment.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

// The row with its Date, Time and hidden date written in `target_zone` (an IANA id), daylight
// saving included. Time keeps the form its source writes ("8:30am" or "08:30:00"), and
// time_zone becomes the target. A row is returned unchanged when its Time is not a clock time
// (All Day, Tentative, Day 2, empty, or a row the source gave no time for), when it has no
// date, or when its own zone or the target is unknown.
EventRow row_in_zone(const EventRow& row, std::string_view target_zone);
std::vector<EventRow> rows_in_zone(const std::vector<EventRow>& rows, std::string_view target_zone);
// The same with the rows' timings read already (row_timing, one per row).
EventRow row_in_zone(const EventRow& row, const RowTiming& timing, std::string_view target_zone);
std::vector<EventRow> rows_in_zone(const std::vector<EventRow>& rows,
                                   std::span<const RowTiming> timings,
                                   std::string_view target_zone);

// The line that says which zone the shown times are in: "Times in Australia/Perth
// (UTC+08:00)", or "Times as published; the page does not state its time zone". The zones are
// those of the rows with a clock time (of all rows when none has one), in the order they first
// appear. A zone's offset is read at the rows' own release moments: a span across a change of
// daylight saving shows both offsets, earliest first ("UTC-05:00 / UTC-04:00"); rows without a
// release moment take the offset at the current instant. Empty for no rows.
std::string time_zone_caption(const std::vector<EventRow>& rows);
// The same with the rows' timings read already (row_timing, one per row).
std::string time_zone_caption(const std::vector<EventRow>& rows,
                              std::span<const RowTiming> timings);

} // namespace tidewell
