#pragma once

// Small calendar-widget pages of our own, shaped like the widget's markup: a table of date
// heading rows and event rows whose cells are told apart by class.
#include "quillon/widget_record.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// Lets test failures show records as text.
inline void PrintTo(const WidgetRecord& record, std::ostream* out) {
    *out << "{date=\"" << record.date << "\" currency=\"" << record.currency << "\" country=\""
         << record.country << "\" country_code=\"" << record.country_code << "\" event=\""
         << record.event << "\" actual=\"" << record.actual << "\" consensus=\"" << record.consensus
         << "\" previous=\"" << record.previous << "\" untimed=" << record.untimed << " impact=\""
         << record.impact << "\" outcome=\"" << record.outcome << "\" indicator_id=\""
         << record.indicator_id << "\"}";
}

} // namespace quillon

namespace quillon::test {

struct EventCells {
    std::optional<std::string> time = "14:30"; // nullopt: no time cell at all
    std::optional<std::string> currency = "USD";
    std::optional<std::string> country = "United States"; // nullopt: flag without a title
    std::optional<std::string> country_code = "US";       // nullopt: no flag at all
    std::optional<std::string> event = "Nonfarm Payrolls";
    std::optional<std::string> event_href = "/event/e1"; // nullopt: a link without an address
    std::string actual = "256K";
    std::string consensus = "<span>160K</span>";
    std::string previous = "212K";
    std::string row_class = "fxit-eventrow fxit-eventrow-odd";
    std::optional<std::string> date_cell; // a date cell inside the event row itself
    // The volatility cell's content; nullopt: no volatility cell at all.
    std::optional<std::string> volatility = "<span class=\"fxst-i-vol\">3</span>";
    std::string actual_class;   // words added to the actual cell's class
    std::string row_attributes; // written into the row's start tag, e.g. data-outcome="worse"
};

inline std::string heading_row(std::string_view heading) {
    return "<tr class=\"fxst-dateRow\"><td class=\"fxst-td-date\" colspan=\"8\">" +
           std::string(heading) + "</td></tr>\n";
}

inline std::string event_row(const EventCells& cells) {
    std::string row =
        "<tr class=\"" + cells.row_class + "\" data-eventid=\"e1\" " + cells.row_attributes + ">";
    if (cells.date_cell) {
        row += "<td class=\"fxst-td-date\">" + *cells.date_cell + "</td>";
    }
    if (cells.time) {
        row += "<td class=\"fxst-td-time\">" + *cells.time + "</td>";
    }
    row += "<td class=\"fxst-td-country\">";
    if (cells.country_code) {
        row += "<b class=\"fxst-flag fxst-flag-small\"";
        if (cells.country) {
            row += " title=\"" + *cells.country + "\"";
        }
        row += ">" + *cells.country_code + "</b>";
    }
    row += "</td>";
    if (cells.currency) {
        row += "<td class=\"fxst-td-currency\">" + *cells.currency + "</td>";
    }
    row += "<td class=\"fxst-td-event\">";
    if (cells.event) {
        row += "<a class=\"fxst-eventurl\"" +
               (cells.event_href ? " href=\"" + *cells.event_href + "\"" : std::string()) + ">" +
               *cells.event + "</a>";
    }
    row += "</td>";
    if (cells.volatility) {
        row += "<td class=\"fxst-td-vol\">" + *cells.volatility + "</td>";
    }
    row += "<td class=\"fxst-td-act " + cells.actual_class + "\">" + cells.actual + "</td>";
    row += "<td class=\"fxst-td-cons\">" + cells.consensus + "</td>";
    row += "<td class=\"fxst-td-prev\">" + cells.previous + "</td>";
    return row + "</tr>\n";
}

inline std::string widget_page(const std::vector<std::string>& rows) {
    std::string page = "<div class=\"fxst-calendar\"><table class=\"fxst-table\"><thead><tr>"
                       "<th>Date</th><th>Time</th><th>Event</th></tr></thead><tbody>\n";
    for (const std::string& row : rows) {
        page += row;
    }
    return page + "</tbody></table></div>";
}

} // namespace quillon::test
