#pragma once

#include "app/core/rows/event_row.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

// The zone the user wants the loaded times shown in.
struct ShowTimesIn {
    enum class Kind { published, machine, utc, zone };

    Kind kind = Kind::published;
    std::string zone; // the IANA id, with Kind::zone only

    friend bool operator==(const ShowTimesIn&, const ShowTimesIn&) = default;
};

// "published", "local", "utc" (any letter case), or an IANA zone id that ICU knows
// ("Asia/Tokyo"); no value for anything else.
std::optional<ShowTimesIn> parse_show_times_in(std::string_view text);

// The form parse_show_times_in reads back: "published", "local", "utc" or the zone id.
std::string show_times_in_text(const ShowTimesIn& choice);

// The zone rows are converted to: none for "as published", the machine's own zone, "UTC", or
// the chosen zone.
std::optional<std::string> target_zone(const ShowTimesIn& choice);

// The rows as the choice shows them (see rows_in_zone); the rows themselves for "as published".
std::vector<EventRow> rows_as_shown(const std::vector<EventRow>& rows, const ShowTimesIn& choice);
// The same, the rows moved through rather than copied for "as published".
std::vector<EventRow> rows_as_shown(std::vector<EventRow>&& rows, const ShowTimesIn& choice);

} // namespace tidewell
