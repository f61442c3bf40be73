/*
 * Reads, writes and applies the choice of the zone that times are shown in. Text becomes a
 * ShowTimesIn, target_zone reduces that to a zone id or to nothing, and rows_as_shown converts
 * only when there is an id. The machine's zone is asked for at each target_zone call and is not
 * stored in the choice.
 */
#include "app/core/zones/show_times_in.hpp"

#include "app/core/zones/zone_conversion.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "base/text/text.hpp"

namespace tidewell {

std::optional<ShowTimesIn> parse_show_times_in(std::string_view text) {
    const std::string trimmed = base::text::trim(text);
    const std::string lower = base::text::to_lower(trimmed);
    if (lower == "published") {
        return ShowTimesIn{};
    }
    if (lower == "local") {
        return ShowTimesIn{ShowTimesIn::Kind::machine, {}};
    }
    if (lower == "utc") {
        return ShowTimesIn{ShowTimesIn::Kind::utc, {}};
    }
    // The keywords are tried first, so "UTC" in any letter case becomes Kind::utc and does not get
    // here. The id is checked and kept as typed, not in lower case.
    if (is_known_zone(trimmed)) {
        return ShowTimesIn{ShowTimesIn::Kind::zone, trimmed};
    }
    return std::nullopt;
}

std::string show_times_in_text(const ShowTimesIn& choice) {
    switch (choice.kind) {
    case ShowTimesIn::Kind::published:
        return "published";
    case ShowTimesIn::Kind::machine:
        return "local";
    case ShowTimesIn::Kind::utc:
        return "utc";
    case ShowTimesIn::Kind::zone:
        break;
    }
    return choice.zone;
}

std::optional<std::string> target_zone(const ShowTimesIn& choice) {
    switch (choice.kind) {
    case ShowTimesIn::Kind::published:
        return std::nullopt;
    case ShowTimesIn::Kind::machine:
        return machine_zone();
    case ShowTimesIn::Kind::utc:
        return "UTC";
    case ShowTimesIn::Kind::zone:
        break;
    }
    return choice.zone;
}

std::vector<EventRow> rows_as_shown(const std::vector<EventRow>& rows, const ShowTimesIn& choice) {
    const auto zone = target_zone(choice);
    return zone ? rows_in_zone(rows, *zone) : rows;
}

std::vector<EventRow> rows_as_shown(std::vector<EventRow>&& rows, const ShowTimesIn& choice) {
    const auto zone = target_zone(choice);
    // Conversion reads the rows through a const reference and builds new ones, so the caller's
    // vector is emptied only when no zone is set.
    return zone ? rows_in_zone(rows, *zone) : std::move(rows);
}

} // namespace tidewell
