// Turns one calendar-widget page into records.
#include "orrery/clock.hpp"
#include "orrery/console.hpp"
#include "orrery/html.hpp"
#include "orrery/text.hpp"
#include "quillon/quillon.hpp"
#include "quillon/widget_datetime.hpp"

#include <algorithm>
#include <chrono>

namespace quillon {
namespace {

using orrery::html::Element;

std::string text_of(const Element& row, std::string_view tag, std::string_view class_name) {
    const std::optional<Element> found = row.first_descendant(tag, class_name);
    return found ? found->stripped_text() : std::string();
}

// The event's date heading and time as "%Y.%m.%d %H:%M:%S" in `year`; empty when there is no
// heading yet or the two do not read together as a date and time.
std::string timestamp(const std::string& current_date, const std::string& time,
                      std::chrono::year year) {
    if (current_date.empty()) {
        return {};
    }
    const std::string lowered = orrery::text::to_lower(time);
    const bool whole_day = lowered.empty() || lowered == "n/a" || lowered == "24h";
    const std::string datetime = current_date + " " + (whole_day ? std::string("00:00") : time);
    const WidgetDateTime read = read_widget_datetime(datetime, year);
    if (!read.moment) {
        orrery::console::write_line("Error parsing datetime: " + datetime + ", " + read.error);
        return {};
    }
    return format_widget_timestamp(*read.moment);
}

} // namespace

std::vector<WidgetRecord> Quillon::process(const std::string& html) const {
    std::vector<WidgetRecord> records;
    const orrery::html::Document document(html);
    const std::chrono::year this_year = orrery::clock::local_today().year();
    std::string current_date;

    for (const Element& row : document.descendants("tr")) {
        // A date cell moves the current date forward on any row, event row or not.
        if (std::string heading = text_of(row, "td", "fxst-td-date"); !heading.empty()) {
            current_date = std::move(heading);
        }
        if (!row.has_class("fxit-eventrow")) {
            continue;
        }
        std::string currency = text_of(row, "td", "fxst-td-currency");
        if (std::ranges::find(_currency_list, currency) == _currency_list.end()) {
            continue;
        }

        WidgetRecord record;
        record.date = timestamp(current_date, text_of(row, "td", "fxst-td-time"), this_year);
        record.currency = std::move(currency);
        if (const std::optional<Element> flag = row.first_descendant("b", "fxst-flag")) {
            record.country = flag->attribute_or("title", "");
            record.country_code = flag->stripped_text();
        }
        record.event = text_of(row, "a", "fxst-eventurl");
        record.actual = text_of(row, "td", "fxst-td-act");
        record.consensus = text_of(row, "td", "fxst-td-cons");
        record.previous = text_of(row, "td", "fxst-td-prev");
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace quillon
