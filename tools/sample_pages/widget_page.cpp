/*
 * Builds the widget's calendar page as one HTML string. `widget_page` gets the events already
 * shifted to the zone and sorted, then writes a heading row at each change of day and one row per
 * event. The header, the event rows and the heading's column span must agree on the columns, and
 * `with_volatility` adds one to all three.
 */
#include "sample_pages/widget_page.hpp"

#include "sample_pages/markup_text.hpp"

#include <optional>

namespace tidewell::sample {

namespace {

using namespace std::chrono;

// A tentative release still has a time of day, but it serves for sorting; the reader sees "n/a".
std::string time_text(const Release& release, minutes time_of_day) {
    switch (release.time_kind) {
    case TimeKind::all_day:
        return "24h";
    case TimeKind::tentative:
        return "n/a";
    case TimeKind::at_time:
        break;
    }
    return twenty_four_hour_time(time_of_day);
}

// The widget's volatility level, 1 to 3, in a marker span; holidays have none.
std::string volatility_cell(Impact impact) {
    if (impact == Impact::holiday) {
        // The cell is written even when empty, so that the actual figure stays under its own
        // heading.
        return "<td class=\"fxst-td-vol\"></td>";
    }
    const int level = impact == Impact::high ? 3 : impact == Impact::medium ? 2 : 1;
    return "<td class=\"fxst-td-vol\"><span class=\"fxst-i-vol\">" + std::to_string(level) +
           "</span></td>";
}

std::string event_row(const SampleEvent& event, minutes time_of_day, bool odd,
                      bool with_volatility) {
    // Cells follow the order of the table header. A figure that is not known is an empty text and
    // gives an empty cell.
    const Release& release = *event.release;
    std::string row =
        std::string("<tr class=\"fxit-eventrow ") + (odd ? "fxst-oddrow" : "fxst-evenrow") + "\">";
    row += "<td class=\"fxst-td-time\">" + time_text(release, time_of_day) + "</td>";
    row += "<td class=\"fxst-td-country\"><b class=\"fxst-flag\" title=\"" +
           escape_html(release.country) + "\">" + escape_html(release.country_code) + "</b></td>";
    row += "<td class=\"fxst-td-currency\">" + escape_html(release.currency) + "</td>";
    row += "<td class=\"fxst-td-event\"><a class=\"fxst-eventurl\" href=\"#\">" +
           escape_html(widget_name(release)) + "</a></td>";
    row += "<td class=\"fxst-td-cons\">" + escape_html(event.forecast) + "</td>";
    row += "<td class=\"fxst-td-prev\">" + escape_html(event.previous) + "</td>";
    if (with_volatility) {
        row += volatility_cell(release.impact);
    }
    row += "<td class=\"fxst-td-act\">" + escape_html(event.actual) + "</td>";
    return row + "</tr>\n";
}

} // namespace

std::string widget_date_heading(year_month_day day) {
    // The day number is padded to two digits, so 5 becomes "05". The year is not written.
    const unsigned day_number = static_cast<unsigned>(day.day());
    return std::string(weekday_name(weekday{sys_days{day}})) + ", " +
           std::string(short_month_name(day.month())) + " " + (day_number < 10 ? "0" : "") +
           std::to_string(day_number);
}

std::string widget_page(DaySpan days, year_month_day today, bool with_volatility,
                        std::string_view zone, std::span<const OneOffRelease> one_off) {
    // Seven headings are always present, counting the blank one over the flags.
    const auto columns = std::to_string(with_volatility ? 8 : 7);
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                       "<title>Economic Calendar</title></head>\n<body>\n"
                       "<div class=\"fxst-calendar\"><table class=\"fxst-table\">\n"
                       "<thead><tr><th>Time</th><th></th><th>Cur.</th><th>Event</th>"
                       "<th>Consensus</th><th>Previous</th>";
    page += with_volatility ? "<th>Vol.</th>" : "";
    page += "<th>Actual</th></tr></thead>\n<tbody>\n";
    // Starts empty, which is unequal to any date, so the first event gets a heading. Days without
    // events get none.
    std::optional<year_month_day> shown_day;
    bool odd = false;
    // The events must arrive sorted by day, or a day's heading would appear more than once. An
    // empty list leaves a table with just its header.
    for (const auto& [event, time_of_day] : events_in_zone(days, today, zone, one_off)) {
        if (event.day != shown_day) {
            page += "<tr><td class=\"fxst-td-date\" colspan=\"" + columns + "\">" +
                    widget_date_heading(event.day) + "</td></tr>\n";
            shown_day = event.day;
        }
        page += event_row(event, time_of_day, odd, with_volatility);
        // The striping runs on across day headings, starting with an even row at the top of the
        // page.
        odd = !odd;
    }
    page += "</tbody>\n</table></div>\n</body>\n</html>\n";
    return page;
}

} // namespace tidewell::sample
