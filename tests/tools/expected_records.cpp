/*
 * Derives the records expected of the two clients from page text. For the calendar, the list of
 * days is cut out of the page's script, parsed as JSON and turned into one record per event. For
 * the widget, table rows are walked in page order: a heading row sets the current day, and the
 * event rows after it take their date from it. A missing calendar state, an unknown impact icon or
 * a malformed figure throws instead of giving a doubtful record.
 */
#include "expected_records.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

// A reading of the sample pages that shares nothing with the page generator nor with the
// clients' parsers: plain text search over the markup and a JSON reader for the state.
namespace tidewell::test {

namespace {

using namespace std::chrono;

// A single pass from left to right, in which replaced text is not looked at again: "&amp;lt;"
// becomes "&lt;" and not "<". Entities outside the table are copied as they stand.
std::string unescaped(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, char>, 5> entities{
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}}};
    std::string plain;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [entity, character] : entities) {
            if (text.substr(at, entity.size()) == entity) {
                plain += character;
                at += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            plain += text[at++];
        }
    }
    return plain;
}

// The text of markup with its tags dropped and entities read.
std::string text_of(std::string_view markup) {
    std::string text;
    bool in_tag = false;
    for (const char c : markup) {
        if (c == '<') {
            in_tag = true;
        } else if (c == '>') {
            in_tag = false;
        } else if (!in_tag) {
            text += c;
        }
    }
    // Entities are read after the tags are gone; the other way round, the "<" from "a &lt; b"
    // would be taken for the start of a tag.
    return unescaped(text);
}

// "0.3%", "215K", "-78.2B", "52.3" read as the number before the unit; empty reads as 0.
double figure_value(const std::string& figure) {
    std::string number = figure;
    // Units are dropped, not applied: "215K" gives 215 and "-78.2B" gives -78.2.
    while (!number.empty() && std::string_view("%KMBT").find(number.back()) != std::string::npos) {
        number.pop_back();
    }
    if (number.empty()) {
        return 0.0;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // is checked too. Otherwise "1,234" would pass as 1.
    if (error != std::errc{} || end != number.data() + number.size()) {
        throw std::runtime_error("not a figure: " + figure);
    }
    return value;
}

std::string calendar_impact(const std::string& icon_class) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> levels{
        {{"red", "High"}, {"ora", "Medium"}, {"yel", "Low"}, {"gra", "Non-Economic"}}};
    // Only the end of the class text counts, so whatever comes before the colour is ignored.
    for (const auto& [colour, level] : levels) {
        if (icon_class.ends_with(colour)) {
            return std::string(level);
        }
    }
    throw std::runtime_error("unknown impact icon: " + icon_class);
}

nlohmann::json calendar_state(std::string_view page) {
    constexpr std::string_view opening = "= {days: ";
    constexpr std::string_view closing = ", time: ";
    const auto start = page.find(opening);
    // Searching from `start` skips any earlier closing text. If the opening was not found, `start`
    // is npos and this search fails as well, so the check below covers both.
    const auto end = page.find(closing, start);
    if (start == std::string_view::npos || end == std::string_view::npos) {
        throw std::runtime_error("the page has no calendar state");
    }
    // The opening text includes the unquoted key "days", which is not valid JSON; cutting after it
    // leaves just the array of days for the parser.
    return nlohmann::json::parse(page.substr(start + opening.size(), end - start - opening.size()));
}

} // namespace

std::vector<orrery::CalendarRecord> expected_calendar_records(std::string_view page) {
    std::vector<orrery::CalendarRecord> records;
    for (const auto& day : calendar_state(page)) {
        const std::string date = text_of(day.at("date").get<std::string>());
        for (const auto& event : day.at("events")) {
            const auto actual = event.at("actual").get<std::string>();
            const auto forecast = event.at("forecast").get<std::string>();
            // The row shows the revised figure; the state keeps the first one apart.
            const auto revision = event.at("revision").get<std::string>();
            const auto previous =
                revision.empty() ? event.at("previous").get<std::string>() : revision;
            const int judged = event.at("actualBetterWorse").get<int>();
            // An empty figure becomes 0 as a number, so the original texts at the end of the
            // record are what tells it from a printed "0". For the judgement, 1 gives "better", 2
            // gives "worse" and other values give an empty string.
            records.push_back({date,
                               event.at("timeLabel").get<std::string>(),
                               event.at("currency").get<std::string>(),
                               event.at("name").get<std::string>(),
                               figure_value(actual),
                               figure_value(forecast),
                               figure_value(previous),
                               calendar_impact(event.at("impactClass").get<std::string>()),
                               judged == 1   ? "better"
                               : judged == 2 ? "worse"
                                             : "",
                               {actual, forecast, previous}});
        }
    }
    return records;
}

namespace {

// The markup inside the first element whose class list starts with `css_class`, or nothing.
std::optional<std::string_view> inside(std::string_view row, std::string_view css_class) {
    // The opening quote ties the match to the start of the class list, but the end is left open:
    // "fxst-td-act" also matches a longer class that begins that way.
    const auto named = row.find("class=\"" + std::string(css_class));
    if (named == std::string_view::npos) {
        return std::nullopt;
    }
    const auto open_end = row.find('>', named);
    const auto tag_start = row.rfind('<', named);
    const auto tag_end = row.find_first_of(" >", tag_start);
    // The closing tag is built from the element's own name, so a "td" ends at the next "</td>".
    // The element must therefore not contain another of the same name.
    const std::string closing =
        "</" + std::string(row.substr(tag_start + 1, tag_end - tag_start - 1)) + ">";
    const auto close = row.find(closing, open_end);
    return row.substr(open_end + 1, close - open_end - 1);
}

// A cell that is missing and a cell that is empty both give an empty string.
std::string cell_text(std::string_view row, std::string_view css_class) {
    const auto markup = inside(row, css_class);
    return markup ? text_of(*markup) : std::string();
}

// The row must contain an element of this class; only a missing attribute is answered with an
// empty string. The whole opening tag is searched, so the attribute may stand before or after the
// class.
std::string attribute(std::string_view row, std::string_view css_class, std::string_view name) {
    const auto named = row.find("class=\"" + std::string(css_class));
    const auto tag_start = row.rfind('<', named);
    const auto tag = row.substr(tag_start, row.find('>', named) - tag_start);
    // The leading space keeps "title" from matching inside a name such as "data-title".
    const std::string marker = " " + std::string(name) + "=\"";
    const auto value = tag.find(marker);
    if (value == std::string_view::npos) {
        return {};
    }
    const auto from = value + marker.size();
    return unescaped(tag.substr(from, tag.find('"', from) - from));
}

// "Wednesday, Jan 07" in `year`.
year_month_day heading_day(const std::string& heading, year in_year) {
    static constexpr std::array<std::string_view, 12> months{
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto comma = heading.find(", ");
    // For "Wednesday, Jan 07" this leaves "Jan 07". "Jan" is entry 0 of the table, hence month 1,
    // and the text from position 4, "07", is read as day 7.
    const std::string month_and_day = heading.substr(comma + 2);
    for (unsigned number = 1; number <= months.size(); ++number) {
        if (month_and_day.starts_with(months[number - 1])) {
            return {in_year, month{number},
                    day{static_cast<unsigned>(std::stoi(month_and_day.substr(4)))}};
        }
    }
    throw std::runtime_error("not a date heading: " + heading);
}

std::string widget_level(const std::string& volatility) {
    return volatility == "3"   ? "High"
           : volatility == "2" ? "Medium"
           : volatility == "1" ? "Low"
                               : "";
}

} // namespace

std::vector<quillon::WidgetRecord> expected_widget_records(std::string_view page, year in_year) {
    const std::set<std::string> kept = {"USD", "EUR", "GBP", "JPY", "AUD", "CAD", "CHF", "NZD"};
    std::vector<quillon::WidgetRecord> records;
    std::optional<year_month_day> shown_day;
    for (auto at = page.find("<tr"); at != std::string_view::npos; at = page.find("<tr", at + 1)) {
        // The row is cut off before its closing tag so that the searches below cannot run into the
        // next row.
        const auto row = page.substr(at, page.find("</tr>", at) - at);
        // A heading row yields no record; its day holds for the event rows that follow, until the
        // next heading.
        if (const auto heading = inside(row, "fxst-td-date")) {
            shown_day = heading_day(text_of(*heading), in_year);
            continue;
        }
        if (row.find("fxit-eventrow") == std::string_view::npos) {
            continue;
        }
        const std::string currency = cell_text(row, "fxst-td-currency");
        // An event listed before the first heading has no day to go with and is left out, like one
        // in a currency outside the set.
        if (!kept.contains(currency) || !shown_day) {
            continue;
        }
        const std::string time = cell_text(row, "fxst-td-time");
        // A time cell without a colon counts as untimed and is dated at midnight, with the flag
        // set to tell it from a real midnight. On 7 January 2026, "08:30" gives "2026.01.07
        // 08:30:00" and an empty cell gives "2026.01.07 00:00:00".
        const bool untimed = time.find(':') == std::string::npos;
        char date[32];
        std::snprintf(date, sizeof date, "%04d.%02u.%02u %s:00",
                      static_cast<int>(shown_day->year()),
                      static_cast<unsigned>(shown_day->month()),
                      static_cast<unsigned>(shown_day->day()), untimed ? "00:00" : time.c_str());
        // The flag element is used twice: its title attribute first, then its text.
        records.push_back({date, currency, attribute(row, "fxst-flag", "title"),
                           cell_text(row, "fxst-flag"), cell_text(row, "fxst-eventurl"),
                           cell_text(row, "fxst-td-act"), cell_text(row, "fxst-td-cons"),
                           cell_text(row, "fxst-td-prev"), untimed,
                           widget_level(cell_text(row, "fxst-td-vol"))});
    }
    return records;
}

} // namespace tidewell::test
