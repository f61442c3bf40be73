// Turns one calendar-widget page into records.
#include "base/clock.hpp"
#include "base/console.hpp"
#include "base/html/document.hpp"
#include "base/text/text.hpp"
#include "quillon/quillon.hpp"
#include "quillon/widget_datetime.hpp"
#include "quillon/widget_marks.hpp"

#include <algorithm>

namespace quillon {
namespace {

using base::html::Element;

std::string text_of(const Element& row, std::string_view tag, std::string_view class_name) {
    const std::optional<Element> found = row.first_descendant(tag, class_name);
    return found ? found->stripped_text() : std::string();
}

// "n/a", "24h" (any letter case) or nothing: the widget gives no time for the event.
bool gives_no_time(const std::string& time) {
    const std::string lowered = base::text::to_lower(time);
    return lowered.empty() || lowered == "n/a" || lowered == "24h";
}

// The event's date heading and time as "%Y.%m.%d %H:%M:%S", in the year `years` gives the
// heading; empty when there is no heading yet or the two do not read together as a date and
// time. An event without a time is written at 00:00. A date read moves `years` on past it.
std::string timestamp(const std::string& current_date, const std::string& time,
                      WidgetYearRule& years) {
    if (current_date.empty()) {
        return {};
    }
    const std::string datetime =
        current_date + " " + (gives_no_time(time) ? std::string("00:00") : time);
    const WidgetDateTime read = read_widget_datetime(datetime, years);
    if (!read.moment) {
        base::console::write_line("Error parsing datetime: " + datetime + ", " + read.error);
        return {};
    }
    years = years.after(std::chrono::sys_days{
        std::chrono::floor<std::chrono::days>(read.moment->time_since_epoch())});
    return format_widget_timestamp(*read.moment);
}

// The indicator the event link names: its address up to any query or fragment; nothing for a
// link that stays on the page or runs a script.
std::string indicator_link(std::string_view href) {
    href = base::text::trim_view(href);
    href = href.substr(0, href.find_first_of("?#"));
    if (href.empty() || base::text::to_lower(href.substr(0, 11)) == "javascript:") {
        return {};
    }
    return std::string(href);
}

bool is_currency_code(const std::string& code) {
    return code.size() == 3 &&
           std::ranges::all_of(code, [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

bool Quillon::keeps_currency(const std::string& code) const {
    if (all_currencies_) {
        return is_currency_code(code);
    }
    return std::ranges::find(_currency_list, code) != _currency_list.end();
}

std::vector<WidgetRecord> Quillon::process(const std::string& html) const {
    return process(html, WidgetYearRule::nearest_to(base::clock::local_today()));
}

std::vector<WidgetRecord> Quillon::process(const std::string& html,
                                           const WidgetYearRule& years) const {
    return process_page(base::html::Document(html), years);
}

std::vector<WidgetRecord> Quillon::process(std::string&& html, const WidgetYearRule& years) const {
    return process_page(base::html::Document::from_owned(std::move(html)), years);
}

std::vector<WidgetRecord> Quillon::process_page(const base::html::Document& document,
                                                const WidgetYearRule& years) const {
    std::vector<WidgetRecord> records;
    std::string current_date;
    WidgetYearRule placing = years;

    for (const Element& row : document.descendants("tr")) {
        // A date cell moves the current date forward on any row, event row or not.
        if (std::string heading = text_of(row, "td", "fxst-td-date"); !heading.empty()) {
            current_date = std::move(heading);
        }
        if (!row.has_class("fxit-eventrow")) {
            continue;
        }
        std::string currency = text_of(row, "td", "fxst-td-currency");
        if (!keeps_currency(currency)) {
            continue;
        }

        WidgetRecord record;
        const std::string time = text_of(row, "td", "fxst-td-time");
        record.date = timestamp(current_date, time, placing);
        record.untimed = gives_no_time(time);
        record.currency = std::move(currency);
        if (const std::optional<Element> flag = row.first_descendant("b", "fxst-flag")) {
            record.country = flag->attribute_or("title", "");
            record.country_code = flag->stripped_text();
        }
        if (const std::optional<Element> link = row.first_descendant("a", "fxst-eventurl")) {
            record.event = link->stripped_text();
            record.indicator_id = indicator_link(link->attribute_or("href", ""));
        }
        record.actual = text_of(row, "td", "fxst-td-act");
        record.consensus = text_of(row, "td", "fxst-td-cons");
        record.previous = text_of(row, "td", "fxst-td-prev");
        record.impact = widget_impact(row);
        record.outcome = widget_outcome(row);
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace quillon
