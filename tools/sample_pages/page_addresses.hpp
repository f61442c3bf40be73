#pragma once

#include "sample_pages/sample_events.hpp"

#include <chrono>
#include <optional>
#include <string_view>

// Reading the page addresses of the two calendars: which days a page shows.
namespace tidewell::sample {

// The longest span one page is generated for; longer ranges are refused.
inline constexpr int longest_page_days = 400;

// The days of a calendar-site page, from the address part after the site's base address:
// "/calendar?day=today|tomorrow|yesterday|jan5.2026", "/calendar?week=this|next|jan5.2026"
// (the Sunday-to-Saturday week holding that date), "/calendar?month=this|next|jan.2026".
// No value for any other address.
std::optional<DaySpan> calendar_site_days(std::string_view path_and_query,
                                          std::chrono::year_month_day today);

struct WidgetPageRequest {
    DaySpan days;
    bool with_volatility; // the address's column list names "volatility"
};

// The days of a widget page, from the address part after the widget's base address:
// "/EventDateWidget/GetMini?culture=en-US&view=day|week|range[&start=YYYYMMDD&end=YYYYMMDD]..."
// The week view is the Monday-to-Sunday week holding today. A range whose end comes before
// its start has no days. No value for any other address.
std::optional<WidgetPageRequest> widget_page_request(std::string_view path_and_query,
                                                     std::chrono::year_month_day today);

} // namespace tidewell::sample
