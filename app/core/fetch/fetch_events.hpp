#pragma once

#include "app/core/fetch/both_sources.hpp"
#include "app/core/fetch/parallel_months.hpp"
#include "app/core/rows/calendar_date.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "base/endpoints.hpp"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrery {
class ForexFactory;
}
namespace quillon {
class Quillon;
}

namespace tidewell {

// The by-name arguments of fetch_events. Clients given here are reused (the key is written
// into them first); a missing one is made for the call from `endpoints` and dropped after.
struct FetchContext {
    std::string api_key;
    orrery::ForexFactory* orrery_client = nullptr;
    quillon::Quillon* quillon_client = nullptr;
    base::Endpoints endpoints = base::Endpoints::configured();
    // Asked to stop, the fetch abandons its requests and throws FetchCancelled.
    std::stop_token stop = {};
    // The calendar site's months of a "specific" window, as they come in.
    MonthProgress month_progress = {};
    // Filled by a fetch from both calendars (the source "Both"): each calendar's own rows and
    // the one that failed, if any. Left alone by other fetches.
    BothSources* both = nullptr;
    // The zone (an IANA id) whose days "today", "week", "month" and the dates mean: each
    // calendar is asked for what covers them and keeps the rows those days hold. None: each
    // calendar's own days, as it publishes them.
    std::optional<std::string> days_zone = {};
};

// Event rows for a source and a time frame; Source::both gives one row per event of both
// calendars. Throws FetchError with the failure to show.
std::vector<EventRow> fetch_events(Source source, Timeframe timeframe,
                                   std::optional<CalendarDate> start_date,
                                   std::optional<CalendarDate> end_date,
                                   const FetchContext& context);

// The same for a source text ("FX Street", "Forex Factory", "Both", ...) and a time-frame key
// ("today", "week", "month", "specific"), as the window's menus and the command line give them.
// An unknown time frame is refused first, an unknown source after the key and the dates.
std::vector<EventRow> fetch_events(std::string_view source, std::string_view timeframe,
                                   std::optional<CalendarDate> start_date,
                                   std::optional<CalendarDate> end_date,
                                   const FetchContext& context);

// Calendar months from the month of `start` to the month of `end`, as (year, month).
std::vector<std::pair<int, int>> _months_between(CalendarDate start, CalendarDate end);

} // namespace tidewell
