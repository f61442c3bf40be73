#pragma once

#include "app/core/rows/event_row.hpp"

#include <optional>
#include <string>
#include <vector>

// What a fetch from both calendars gives besides its merged rows.
namespace tidewell {

// One calendar of a fetch from both that failed while the other gave its rows.
struct SourceFailure {
    std::string source; // "Forex Factory" or "FX Street"
    std::string reason; // the failure's message

    friend bool operator==(const SourceFailure&, const SourceFailure&) = default;
};

// Each calendar's own rows, as fetched before the merge (the history archive keeps them under
// their own source), and the calendar that failed, if one did.
struct BothSources {
    std::vector<EventRow> site_rows;
    std::vector<EventRow> widget_rows;
    std::optional<SourceFailure> failure;
};

} // namespace tidewell
