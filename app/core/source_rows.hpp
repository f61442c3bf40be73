#pragma once

#include "app/core/calendar_date.hpp"
#include "app/core/event_row.hpp"

#include <string_view>
#include <vector>

namespace orrery {
class ForexFactory;
}
namespace quillon {
class Quillon;
}

// The rows of one calendar for a checked window (fetch_events.cpp), and of both (fetch_both.cpp).
namespace tidewell {

struct FetchContext;

// The calendar site's rows: its own today, week and month pages, or the month pages of
// `start` to `end` ("specific") with the rows outside the window left out. Throws FetchError,
// or FetchCancelled once the context's stop token asks to stop.
std::vector<EventRow> _fetch_site_rows(orrery::ForexFactory& client, std::string_view timeframe,
                                       CalendarDate today, CalendarDate start, CalendarDate end,
                                       const FetchContext& context);

// The widget's rows for today, this week or month as the widget counts them, or `start` to
// `end` ("specific"), each row in the zone the widget was asked for. Throws FetchError.
std::vector<EventRow> _fetch_widget_rows(quillon::Quillon& client, std::string_view timeframe,
                                         CalendarDate start, CalendarDate end);

// Both calendars for the same days, side by side, merged (merge_sources). Today is today for
// both; the week is the calendar site's week page, Sunday to Saturday, asked of the widget as
// that range; the month is the calendar month; a specific window goes to the site month by
// month. One calendar failing leaves the other's rows, with the failure noted in
// `context.both`; both failing throws FetchError naming both.
std::vector<EventRow> _fetch_both(const orrery::ForexFactory& site_client,
                                  const quillon::Quillon& widget_client, std::string_view timeframe,
                                  CalendarDate today, CalendarDate start, CalendarDate end,
                                  const FetchContext& context);

} // namespace tidewell
