/*
 * Moves sample releases from New York time to the zone a page shows, and writes the zone texts of
 * the pages. ICU supplies each offset, as a wall-clock lookup when the starting point is a local
 * time and as a UTC lookup when it is an instant. A widget page takes its zone name from
 * `widget_page_zone` and hands it to `events_in_zone`, which generates, shifts, filters and sorts
 * the events. A zone that cannot be opened counts as UTC in the texts and leaves event times
 * unshifted.
 */
#include "sample_pages/page_zone.hpp"

#include "quillon/widget_zone.hpp"

#include <algorithm>
#include <memory>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace tidewell::sample {

namespace {

using namespace std::chrono;

// ICU answers an unknown name with its "unknown" zone rather than null, so both cases are folded
// into a null result for callers to test.
std::unique_ptr<icu::TimeZone> open_zone(std::string_view zone) {
    std::unique_ptr<icu::TimeZone> opened(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
            icu::StringPiece(zone.data(), static_cast<int32_t>(zone.size())))));
    if (!opened || *opened == icu::TimeZone::getUnknown()) {
        return nullptr;
    }
    return opened;
}

// The zone's offset from UTC at a moment given in seconds, read as the zone's wall clock when
// `local`, else as UTC.
minutes offset_of(const icu::TimeZone& zone, long long seconds, bool local) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0;
    int32_t dst = 0;
    // ICU counts in milliseconds and reports the standard offset and the daylight-saving part
    // separately; their sum is the offset in force.
    zone.getOffset(static_cast<UDate>(seconds) * 1000.0, local, raw, dst, status);
    return U_FAILURE(status)
               ? minutes{0}
               : duration_cast<minutes>(milliseconds{static_cast<long long>(raw) + dst});
}

// The zone's offset from UTC at a wall-clock moment of it.
minutes offset_at(const icu::TimeZone& zone, local_seconds moment) {
    return offset_of(zone, moment.time_since_epoch().count(), true);
}

minutes offset_at_instant(const icu::TimeZone& zone, sys_seconds instant) {
    return offset_of(zone, instant.time_since_epoch().count(), false);
}

// Noon is asked for because clocks change at night: New York on 8 March 2026 is at -5 at midnight
// but at -4 for most of the day.
minutes offset_on(std::string_view zone, year_month_day day) {
    const auto opened = open_zone(zone);
    return opened ? offset_at(*opened, local_days{day} + hours{12}) : minutes{0};
}

// "+8", "-5", "+5:30": as the site writes the offset.
std::string offset_text(minutes offset) {
    const long long total = offset.count();
    // The sign is taken off before dividing, so that hours and remainder are both positive: -570
    // minutes gives 9 and 30, written "-9:30". Zero is written "+0".
    const long long magnitude = total < 0 ? -total : total;
    std::string text = (total < 0 ? "-" : "+") + std::to_string(magnitude / 60);
    if (magnitude % 60 != 0) {
        text += ":" + std::string(magnitude % 60 < 10 ? "0" : "") + std::to_string(magnitude % 60);
    }
    return text;
}

} // namespace

local_seconds local_time_in(std::string_view zone, sys_seconds instant) {
    const auto opened = open_zone(zone);
    const minutes offset = opened ? offset_at_instant(*opened, instant) : minutes{0};
    return local_seconds{instant.time_since_epoch() + offset};
}

std::string calendar_zone_script(std::string_view zone, year_month_day day) {
    return "<script>\nwindow.FF = {\n    version: '2026',\n    timezone: '" +
           offset_text(offset_on(zone, day)) + "'.replace('+', ''),\n    timezone_name: '" +
           std::string(zone) + "',\n    time_format: 'g:ia',\n};\n</script>";
}

std::string calendar_zone_print_header(std::string_view zone, year_month_day day) {
    return "<div class=\"calendar__print\"><div>Calendar Time Zone: " + std::string(zone) +
           " (GMT " + offset_text(offset_on(zone, day)) + ")</div></div>";
}

std::string widget_page_zone(std::string_view path_and_query) {
    // Without a '?' the find gives npos, which is cut to the length and leaves an empty query.
    std::string_view query =
        path_and_query.substr(std::min(path_and_query.find('?'), path_and_query.size()));
    constexpr std::string_view key = "timezone=";
    for (std::size_t at = query.find(key); at != std::string_view::npos;
         at = query.find(key, at + 1)) {
        // The key must start a parameter; a longer name that merely ends in "timezone=" is passed
        // over.
        if (at == 0 || (query[at - 1] != '&' && query[at - 1] != '?')) {
            continue;
        }
        const auto value = query.substr(at + key.size());
        // A query value may write its blanks as '+'; the client's reading does the rest.
        std::string name(value.substr(0, value.find('&')));
        std::replace(name.begin(), name.end(), '+', ' ');
        if (std::string zone = quillon::iana_zone_for_windows_name(name); !zone.empty()) {
            return zone;
        }
        // The first real "timezone" parameter decides, even when its name is not recognised.
        break;
    }
    return std::string(sample_zone);
}

std::vector<ZonedEvent> events_in_zone(DaySpan span, year_month_day today, std::string_view zone,
                                       std::span<const OneOffRelease> one_off) {
    const auto source = open_zone(sample_zone);
    const auto target = open_zone(zone);
    const sys_days first{span.first};
    const sys_days last{span.last};
    std::vector<ZonedEvent> shown;
    // One extra day is generated on each side, since a shift can carry an event over midnight:
    // Thursday 19:30 in New York in January is Friday 09:30 in Tokyo.
    for (const SampleEvent& event : sample_events(
             {year_month_day{first - days{1}}, year_month_day{last + days{1}}}, today, one_off)) {
        const Release& release = *event.release;
        ZonedEvent zoned{event, release.time_of_day};
        if (release.time_kind == TimeKind::at_time && source && target && zone != sample_zone) {
            const local_seconds wall = local_days{event.day} + release.time_of_day;
            // Wall time minus offset gives UTC: 08:30 at -5 is 13:30. The target's offset is then
            // looked up at that instant, so each zone follows its own daylight-saving dates.
            const sys_seconds instant{wall.time_since_epoch() - offset_at(*source, wall)};
            const local_seconds there{instant.time_since_epoch() +
                                      offset_at_instant(*target, instant)};
            const local_days there_day = floor<days>(there);
            zoned.event.day = year_month_day{sys_days{there_day.time_since_epoch()}};
            zoned.time_of_day = duration_cast<minutes>(there - there_day);
        }
        const sys_days day{zoned.event.day};
        // The span is tested on the shifted day, which drops the extra days' events that did not
        // move in.
        if (first <= day && day <= last) {
            shown.push_back(std::move(zoned));
        }
    }
    auto listing = [](const ZonedEvent& e) {
        return e.event.release->time_kind == TimeKind::all_day ? minutes{-1} : e.time_of_day;
    };
    // Shifting breaks the generated order, because timed events move while the others stay. Being
    // stable, the sort keeps events with equal keys in generated order.
    std::stable_sort(shown.begin(), shown.end(), [&](const ZonedEvent& a, const ZonedEvent& b) {
        const sys_days a_day{a.event.day};
        const sys_days b_day{b.event.day};
        return a_day != b_day ? a_day < b_day : listing(a) < listing(b);
    });
    return shown;
}

} // namespace tidewell::sample
