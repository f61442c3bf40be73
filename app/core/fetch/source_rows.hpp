#pragma once

#include "app/core/rows/calendar_date.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/day_window.hpp"

#include <optional>
#include <string>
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
// `start` to `end` (specific dates) with the rows outside the window left out. Throws FetchError,
// or FetchCancelled once the context's stop token asks to stop.
std::vector<EventRow> _fetch_site_rows(orrery::ForexFactory& client, Timeframe timeframe,
                                       CalendarDate today, CalendarDate start, CalendarDate end,
                                       const FetchContext& context);

// The calendar site's month pages over `days`, the rows on those days only.
std::vector<EventRow> _fetch_site_days(const orrery::ForexFactory& client, DayWindow days,
                                       const FetchContext& context);

// The widget's rows for today, this week or month as the widget counts them, or `start` to
// `end` ("specific"), each row in the zone the widget was asked for. Throws FetchError.
std::vector<EventRow> _fetch_widget_rows(quillon::Quillon& client, Timeframe timeframe,
                                         CalendarDate start, CalendarDate end);

// The IANA zone the widget client asks its times in; empty when ICU does not know it.
std::string _widget_zone(const quillon::Quillon& client);

// The calendar site's days that hold every instant of `days` in `zone`, whatever zone the site
// writes in.
DayWindow _site_days_covering(DayWindow days, std::string_view zone);

// The widget's days (in `widget_zone`) that hold every instant of `days` in `zone`, or, without
// a zone, of `days` in any zone. `days` themselves when a zone is unknown.
DayWindow _widget_days_covering(DayWindow days, std::optional<std::string_view> zone,
                                std::string_view widget_zone);

// Both calendars for the same instants, side by side, merged (merge_sources). With a `zone`,
// `window` holds days of that zone: each calendar is asked for what covers them. Without one,
// the window is the calendar site's own (its today, week, month or month pages of a specific
// window, as _fetch_site_rows asks them) and is read in the zone its page states; the widget is
// asked for every day those days can touch in its own zone. Each side then keeps the rows whose
// release falls in the window (rows without a clock time by their date). One calendar failing
// leaves the other's rows, with the failure noted in `context.both`; both failing throws
// FetchError naming both.
std::vector<EventRow> _fetch_both(const orrery::ForexFactory& site_client,
                                  const quillon::Quillon& widget_client, Timeframe timeframe,
                                  CalendarDate today, DayWindow window,
                                  const std::optional<std::string>& zone,
                                  const FetchContext& context);

} // namespace tidewell
