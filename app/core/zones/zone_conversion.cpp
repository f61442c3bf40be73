/*
 * Rewrites rows from their own zones into a target zone, and words the caption that names the
 * zones shown. The overloads without timings compute them and call those that take them, so both
 * forms give the same result. A conversion goes through the release instant, and a row that lacks
 * one is copied as it is. Converted rows need timings of their own, since their clock times may
 * have changed.
 */
#include "app/core/zones/zone_conversion.hpp"

#include "app/core/zones/release_moment.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "base/clock.hpp"

#include <algorithm>
#include <map>

namespace tidewell {
namespace {

using namespace std::chrono;

constexpr std::string_view unstated_zone_text =
    "Times as published; the page does not state its time zone";

} // namespace

EventRow row_in_zone(const EventRow& row, std::string_view target_zone) {
    return row_in_zone(row, row_timing(row), target_zone);
}

std::vector<EventRow> rows_in_zone(const std::vector<EventRow>& rows,
                                   std::string_view target_zone) {
    return rows_in_zone(rows, row_timings(rows), target_zone);
}

EventRow row_in_zone(const EventRow& row, const RowTiming& timing, std::string_view target_zone) {
    const auto& time = timing.clock_time;
    if (!time || !timing.release) {
        return row;
    }
    const auto local = utc_to_zone(*timing.release, target_zone);
    if (!local) {
        return row;
    }
    // The day can change with the zone: 20:30 on 5 March at UTC-05:00 is 01:30 UTC on 6 March, and
    // 10:30 that day at UTC+09:00. floor rounds towards the past, so the time left after midnight
    // is not negative, even before 1970.
    const local_days day = floor<days>(*local);
    EventRow converted = row;
    // Date, time and zone change together because row_timing reads the release from all three;
    // with one left behind, the converted row would stand for another instant.
    converted._date = CalendarDate{day};
    converted.date = iso_text(*converted._date);
    converted.time = format_clock_time(*local - day, time->form);
    converted.time_zone = std::string(target_zone);
    return converted;
}

std::vector<EventRow> rows_in_zone(const std::vector<EventRow>& rows,
                                   std::span<const RowTiming> timings,
                                   std::string_view target_zone) {
    std::vector<EventRow> converted;
    converted.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The index is not checked here, so timings must hold an entry for each row, in the same
        // order.
        converted.push_back(row_in_zone(rows[i], timings[i], target_zone));
    }
    return converted;
}

std::string time_zone_caption(const std::vector<EventRow>& rows) {
    return time_zone_caption(rows, row_timings(rows));
}

std::string time_zone_caption(const std::vector<EventRow>& rows,
                              std::span<const RowTiming> timings) {
    if (rows.empty()) {
        return {};
    }
    const bool any_clock_time =
        std::any_of(timings.begin(), timings.end(),
                    [](const RowTiming& timing) { return timing.clock_time.has_value(); });
    std::vector<std::string> zones; // in order of first appearance
    std::map<std::string, std::vector<sys_seconds>> moments;
    bool unstated = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const EventRow& row = rows[i];
        // Once one row has a clock time, rows such as "All Day" have no say in the caption, not
        // even as unstated ones.
        if (any_clock_time && !timings[i].clock_time) {
            continue;
        }
        if (row.time_zone.empty()) {
            unstated = true;
            continue;
        }
        if (std::find(zones.begin(), zones.end(), row.time_zone) == zones.end()) {
            zones.push_back(row.time_zone);
        }
        // This also runs for a row without a release, so its zone gets a list that may stay empty
        // until the current instant fills it below.
        auto& zone_moments = moments[row.time_zone];
        if (timings[i].release) {
            zone_moments.push_back(*timings[i].release);
        }
    }
    if (zones.empty()) {
        return std::string(unstated_zone_text);
    }
    std::string caption = "Times in ";
    for (std::size_t i = 0; i < zones.size(); ++i) {
        auto& zone_moments = moments[zones[i]];
        if (zone_moments.empty()) {
            zone_moments.push_back(base::clock::utc_now());
        }
        // Sorted instants put the offsets in order of time. An offset is listed once, at its first
        // appearance: New York releases in January, July and December give "UTC-05:00 /
        // UTC-04:00".
        std::sort(zone_moments.begin(), zone_moments.end());
        std::vector<std::string> offsets;
        for (const sys_seconds moment : zone_moments) {
            auto offset = utc_offset_text(moment, zones[i]);
            if (offset && std::find(offsets.begin(), offsets.end(), *offset) == offsets.end()) {
                offsets.push_back(std::move(*offset));
            }
        }
        caption += (i > 0 ? ", " : "") + zones[i];
        // A zone that ICU does not know yields no offset and is named without brackets.
        if (!offsets.empty()) {
            caption += " (";
            for (std::size_t j = 0; j < offsets.size(); ++j) {
                caption += (j > 0 ? " / " : "") + offsets[j];
            }
            caption += ")";
        }
    }
    if (unstated) {
        caption += "; others as published, their page does not state its time zone";
    }
    return caption;
}

} // namespace tidewell
