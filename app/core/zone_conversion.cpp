/*
 * Moves rows into a target zone and words the caption naming the zones a list of rows is written
 * in. A conversion goes through the release's UTC instant, and a row that cannot be converted
 * comes back as it was, still naming its old zone. A converted list can therefore mix zones, which
 * is why the caption gathers them per row and reports the offsets in force at the releases
 * themselves.
 */
#include "app/core/zone_conversion.hpp"

#include "app/core/release_moment.hpp"
#include "app/core/zone_rules.hpp"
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
    const auto time = row_clock_time(row);
    const auto moment = release_moment(row);
    if (!time || !moment) {
        return row;
    }
    const auto local = utc_to_zone(*moment, target_zone);
    if (!local) {
        return row;
    }
    // The local day is taken from the converted instant, since the date can move with the time:
    // 23:30 UTC on the 5th is 08:30 on the 6th in Tokyo.
    const local_days day = floor<days>(*local);
    EventRow converted = row;
    converted._date = CalendarDate{day};
    converted.date = iso_text(*converted._date);
    // What is left after the day's midnight is the clock time, written in the form the row used
    // before.
    converted.time = format_clock_time(*local - day, time->form);
    converted.time_zone = std::string(target_zone);
    return converted;
}

std::vector<EventRow> rows_in_zone(const std::vector<EventRow>& rows,
                                   std::string_view target_zone) {
    std::vector<EventRow> converted;
    converted.reserve(rows.size());
    for (const EventRow& row : rows) {
        converted.push_back(row_in_zone(row, target_zone));
    }
    return converted;
}

std::string time_zone_caption(const std::vector<EventRow>& rows) {
    if (rows.empty()) {
        return {};
    }
    // Once one row has a clock time, rows without one are skipped, so an all-day row adds neither
    // a zone nor the unstated note. If no row has one, all of them count.
    const bool any_clock_time = std::any_of(rows.begin(), rows.end(), [](const EventRow& row) {
        return row_clock_time(row).has_value();
    });
    std::vector<std::string> zones; // in order of first appearance
    std::map<std::string, std::vector<sys_seconds>> moments;
    bool unstated = false;
    for (const EventRow& row : rows) {
        if (any_clock_time && !row_clock_time(row)) {
            continue;
        }
        if (row.time_zone.empty()) {
            unstated = true;
            continue;
        }
        if (std::find(zones.begin(), zones.end(), row.time_zone) == zones.end()) {
            zones.push_back(row.time_zone);
        }
        // The lookup creates an empty list even for a row without a moment, and the zone then
        // falls back to the current instant below.
        auto& zone_moments = moments[row.time_zone];
        if (const auto moment = release_moment(row)) {
            zone_moments.push_back(*moment);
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
        // Sorted moments put the offsets in order of time, so rows on both sides of a clock change
        // show the earlier offset first, each one once.
        std::sort(zone_moments.begin(), zone_moments.end());
        std::vector<std::string> offsets;
        for (const sys_seconds moment : zone_moments) {
            auto offset = utc_offset_text(moment, zones[i]);
            if (offset && std::find(offsets.begin(), offsets.end(), *offset) == offsets.end()) {
                offsets.push_back(std::move(*offset));
            }
        }
        caption += (i > 0 ? ", " : "") + zones[i];
        // A zone that yields no offset text is named without brackets.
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
