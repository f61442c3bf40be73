/*
 * Builds a calendar page as one HTML string, with made-up events and no outside input, so the same
 * two counts give the same bytes. The page function writes the head, a sidebar and the table
 * heading, then one table body per day, and calls the row builder for each event of that day. The
 * row builder derives a single number from the day and the index and uses it, modulo each table's
 * length, to pick currency, title, time and figures. Text is joined in unescaped, so the tables
 * must hold valid HTML already.
 */
#include "calendar_month_page.hpp"

#include <array>

namespace tidewell::bench {
namespace {

constexpr std::array<const char*, 7> weekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 8> currencies = {"USD", "EUR", "GBP", "JPY",
                                                   "AUD", "NZD", "CAD", "CHF"};
constexpr std::array<const char*, 6> titles = {"Non-Farm Employment Change", "CPI m/m",
                                               "Retail Sales m/m",           "Trade Balance",
                                               "Unemployment Claims",        "Manufacturing PMI"};
// Entries go into the markup as they stand, hence the escaped less-than sign in the last one,
// which a parser reads back as <0.1%.
constexpr std::array<const char*, 6> values = {"0.3%",  "-1.2%",    "215K",
                                               "1.25B", "4.11|3.9", "&lt;0.1%"};
constexpr std::array<const char*, 5> times = {"1:30am", "8:30am", "All Day", "Tentative",
                                              "10:00pm"};

// Both day and index count from 0. The caller must pass first_of_day for exactly one row of a day,
// the first, as that row carries the date cell for all of them.
std::string event_row(int day, int index, bool first_of_day, int events_per_day) {
    // Distinct for each row while a day has at most 31 events: day 0 ends at 30 and day 1 starts
    // at 31. For 31 the picks are CHF (31 % 8 = 7), "CPI m/m" (31 % 6 = 1) and, for the time,
    // "8:30am" (31 % 5 = 1).
    const int n = day * 31 + index;
    const std::string currency = currencies[static_cast<std::size_t>(n) % currencies.size()];
    const std::string title = titles[static_cast<std::size_t>(n) % titles.size()];
    std::string row = "<tr data-event-id=\"" + std::to_string(100000 + n) +
                      "\" data-touchable=\"\" class=\"calendar__row calendar__row--grey" +
                      (first_of_day ? " calendar__row--new-day" : "") + "\">";
    // The date cell spans the day's event rows, so its rowspan has to equal the number of rows the
    // caller writes; later rows hold only an HTML comment in its place.
    if (first_of_day) {
        const std::string weekday = weekdays[static_cast<std::size_t>(day) % weekdays.size()];
        row += "<td rowspan=\"" + std::to_string(events_per_day) +
               "\" class=\"calendar__cell calendar__date\"><span class=\"date\">" + weekday +
               " <span>Nov " + std::to_string(day + 1) + "</span></span></td> ";
    } else {
        row += "<!----> ";
    }
    // Every third row shares the time of the row above: its time cell is empty.
    const std::string time =
        index % 3 == 2 ? "" : times[static_cast<std::size_t>(n) % times.size()];
    // An empty time leaves out the span but keeps the cell, so the columns after it stay aligned.
    // Index 0 is never empty, so each day opens with a time of its own.
    row += "<td class=\"calendar__cell calendar__time\"><div><!----> <!---->" +
           (time.empty() ? std::string() : "<span>" + time + "</span>") + "</div></td> ";
    row += "<td class=\"calendar__cell calendar__currency\"><abbr title=\"Currency of " + currency +
           "\"><span translate=\"no\" class=\"\">" + currency + "</span></abbr></td> ";
    row += "<td class=\"calendar__cell calendar__impact\"><span title=\"High Impact Expected\" "
           "class=\"icon icon--ff-impact-red\"></span> <div class=\"calendar__impact-icon "
           "calendar__impact-icon--print\"><img src=\"https://resources.example/images/sprites/"
           "ff-impact-red.png\" alt=\"\" width=\"14\" height=\"12\"></div></td> ";
    row += "<td colspan=\"1\" class=\"calendar__cell calendar__event event\"><div "
           "class=\"calendar__event-wrapper\"><span class=\"calendar__event-title-wrapper "
           "fadeout-end\"><span class=\"calendar__event-title\">" +
           title + "</span></span> <!----></div></td> <!----> ";
    row += "<td class=\"calendar__cell calendar__sub crunched nowrap\"><div "
           "class=\"calendar__event-sub\"><a title=\"Subscribe to " +
           currency + " " + title +
           "\" data-subscription-id=\"4\" data-content-id=\"754\" class=\"mini-sub "
           "svg-hover\"><span><svg width=\"10\" height=\"12\" class=\"svg svg--unsubscribed\">"
           "<use href=\"resources/svg/icons.svg#unsubscribed\"></use></svg> <svg width=\"12\" "
           "height=\"12\" class=\"svg svg--unsubscribed-hover\"><use href=\"resources/svg/"
           "icons.svg#unsubscribed-hover\"></use></svg></span></a> <!----> <!----></div></td> ";
    row += "<td class=\"calendar__cell calendar__detail\"><a title=\"Open Detail\" "
           "class=\"calendar__detail-link\"><img src=\"resources/svg/images/calendar/"
           "detail-level-1.svg\" width=\"16\" height=\"14\" alt=\"\" class=\"svg-img "
           "svg-img--calendar-detail-level-1\"></a></td> ";
    // Steps through the figures from the row's number, so offsets 0 to 3 give four different
    // entries. For n = 31: actual -1.2%, forecast 215K, previous 1.25B, revised from 4.11|3.9.
    const auto value = [&](int offset) {
        return std::string(values[static_cast<std::size_t>(n + offset) % values.size()]);
    };
    row += "<td class=\"calendar__cell calendar__actual\"><!----><span class=\"better\">" +
           value(0) + "</span><!----> <!----></td> ";
    row += "<td class=\"calendar__cell calendar__forecast\"><span>" + value(1) + "</span></td> ";
    row += "<td class=\"calendar__cell calendar__previous\"><span title=\"Revised from " +
           value(3) + "\" class=\"revised\">" + value(2) +
           "\n\t\t\t<img src=\"resources/svg/images/calendar/revised.svg\" width=\"5\" "
           "height=\"7\" alt=\"\" class=\"svg-img svg-img--calendar-revised\"></span></td> ";
    row += "<td class=\"calendar__cell calendar__graph\"><a class=\"calendar__graph-link\" "
           "title=\"Open graph\"><img src=\"resources/svg/images/calendar/graph.svg\" "
           "alt=\"\"></a></td></tr>\n";
    return row;
}

} // namespace

// With days at 0 the table has only its heading; with events_per_day at 0 each day has only its
// breaker row. The month is fixed, so days above 30 would be labelled Nov 31 and onwards.
std::string calendar_month_page(int days, int events_per_day) {
    std::string page = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>"
                       "Forex Calendar</title></head><body class=\"calendar\">"
                       "<section class=\"sidebar\"><nav><ul>";
    for (int i = 0; i < 40; ++i) {
        page += "<li class=\"sidebar__item\"><a href=\"/topic/" + std::to_string(i) + "\">Topic " +
                std::to_string(i) + "</a></li>";
    }
    page += "</ul></nav></section>\n<section class=\"content calendar\"><table "
            "class=\"calendar__table\"><thead><tr><th>Date</th><th>Time</th><th>Currency</th>"
            "<th>Impact</th><th>Event</th><th></th><th>Detail</th><th>Actual</th>"
            "<th>Forecast</th><th>Previous</th><th>Graph</th></tr></thead>\n";
    for (int day = 0; day < days; ++day) {
        page += "<tbody><tr class=\"calendar__row calendar__row--day-breaker\"><td colspan=\"10\" "
                "class=\"calendar__cell\">";
        // Appended on its own because the entry is a plain character pointer, which cannot be
        // joined to a literal with +.
        page += weekdays[static_cast<std::size_t>(day) % weekdays.size()];
        page += " <span>Nov " + std::to_string(day + 1) + "</span></td></tr>\n";
        for (int index = 0; index < events_per_day; ++index) {
            page += event_row(day, index, index == 0, events_per_day);
        }
        page += "</tbody>\n";
    }
    page += "</table></section></body></html>";
    return page;
}

} // namespace tidewell::bench
