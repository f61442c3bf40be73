/*
 * Works out from a requested address which days a sample page should cover, for two address forms:
 * the calendar site and the event widget. Each public function checks the path, splits the query
 * and turns its words or dates into a span with both ends included. Words such as "today" and
 * "this" are resolved against the `today` passed in, so the result does not depend on the system
 * clock. An address that does not fit gives no value rather than a default span.
 */
#include "sample_pages/page_addresses.hpp"

#include "base/month_names.hpp"

#include <charconv>
#include <map>
#include <string>

namespace tidewell::sample {

namespace {

using namespace std::chrono;

// The limit of four characters keeps the value well inside an int. Comparing `end` with the end of
// the text refuses trailing characters, so "5a" gives no value.
std::optional<int> read_number(std::string_view digits) {
    if (digits.empty() || digits.size() > 4) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// The match is exact, so "Jan" is not taken for "jan".
std::optional<month> read_month_token(std::string_view token) {
    for (unsigned index = 0; index < base::MONTH_ABBREVIATIONS.size(); ++index) {
        if (token == base::MONTH_ABBREVIATIONS[index]) {
            return month{index + 1};
        }
    }
    return std::nullopt;
}

// "jan5.2026"
std::optional<year_month_day> read_day_token(std::string_view token) {
    // The dot must be at position 4 or later, which leaves at least one character for the day. In
    // "jan5.2026" it is at 4, so the day is "5" and the year "2026".
    const auto dot = token.find('.');
    if (token.size() < 3 || dot == std::string_view::npos || dot < 4) {
        return std::nullopt;
    }
    const auto month_value = read_month_token(token.substr(0, 3));
    const auto day_value = read_number(token.substr(3, dot - 3));
    const auto year_digits = token.substr(dot + 1);
    const auto year_value = year_digits.size() == 4 ? read_number(year_digits) : std::nullopt;
    if (!month_value || !day_value || !year_value) {
        return std::nullopt;
    }
    const year_month_day date{year{*year_value}, *month_value,
                              day{static_cast<unsigned>(*day_value)}};
    // Refuses dates that read well but do not exist, such as "feb30.2026".
    return date.ok() ? std::optional{date} : std::nullopt;
}

// "jan.2026"
std::optional<year_month> read_month_period(std::string_view token) {
    // Three letters, a dot and four year digits make eight characters; the length check also makes
    // token[3] safe to read.
    if (token.size() != 8 || token[3] != '.') {
        return std::nullopt;
    }
    const auto month_value = read_month_token(token.substr(0, 3));
    const auto year_value = read_number(token.substr(4));
    if (!month_value || !year_value) {
        return std::nullopt;
    }
    return year{*year_value} / *month_value;
}

// "20260105"
std::optional<year_month_day> read_compact_date(std::string_view text) {
    if (text.size() != 8) {
        return std::nullopt;
    }
    const auto year_value = read_number(text.substr(0, 4));
    const auto month_value = read_number(text.substr(4, 2));
    const auto day_value = read_number(text.substr(6, 2));
    if (!year_value || !month_value || !day_value) {
        return std::nullopt;
    }
    const year_month_day date{year{*year_value}, month{static_cast<unsigned>(*month_value)},
                              day{static_cast<unsigned>(*day_value)}};
    return date.ok() ? std::optional{date} : std::nullopt;
}

DaySpan one_day(year_month_day date) {
    return {date, date};
}

// Six days are added because the last day belongs to the span.
DaySpan week_from(sys_days first) {
    return {year_month_day{first}, year_month_day{first + days{6}}};
}

DaySpan whole_month(year_month period) {
    return {period / 1, year_month_day{period / last}};
}

// Subtracting weekdays gives 0 to 6, never a negative number. For Wednesday, January 7, 2026 the
// difference is 3, which leads to January 4; a Sunday stays where it is.
sys_days sunday_on_or_before(year_month_day date) {
    const sys_days day_value{date};
    return day_value - (weekday{day_value} - Sunday);
}

// A Sunday belongs to the week that began six days earlier: January 11, 2026 leads to January 5.
sys_days monday_on_or_before(year_month_day date) {
    const sys_days day_value{date};
    return day_value - (weekday{day_value} - Monday);
}

using Query = std::map<std::string, std::string, std::less<>>;

// Splits "path?a=1&b=2"; no value when a parameter is written twice.
std::optional<Query> read_query(std::string_view query) {
    // Names and values are kept as written, without percent-decoding, and asks_for_column relies
    // on that. Empty pieces, as in "a=1&&b=2", are skipped, and a name without an equals sign gets
    // an empty value.
    Query parameters;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) {
            continue;
        }
        const auto equals = pair.find('=');
        const auto name = pair.substr(0, equals);
        const auto value =
            equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1);
        if (!parameters.emplace(std::string(name), std::string(value)).second) {
            return std::nullopt;
        }
    }
    return parameters;
}

// Whether a "columns" value, its names separated by encoded commas ("date%2Ctime"), names
// `column`.
bool asks_for_column(std::string_view columns, std::string_view column) {
    // Compares whole names, so "time" is not found inside "datetime". For "date%2Ctime" the first
    // round compares "date", then drops it with the separator and compares "time". The separator
    // is matched with a capital C.
    constexpr std::string_view comma = "%2C";
    while (true) {
        const auto end = columns.find(comma);
        if (columns.substr(0, end) == column) {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        columns.remove_prefix(end + comma.size());
    }
}

std::optional<DaySpan> calendar_day_page(std::string_view word, year_month_day today) {
    if (word == "today") {
        return one_day(today);
    }
    if (word == "tomorrow") {
        return one_day(year_month_day{sys_days{today} + days{1}});
    }
    if (word == "yesterday") {
        return one_day(year_month_day{sys_days{today} - days{1}});
    }
    if (const auto date = read_day_token(word)) {
        return one_day(*date);
    }
    return std::nullopt;
}

std::optional<DaySpan> calendar_week_page(std::string_view word, year_month_day today) {
    // Any date names the Sunday-to-Saturday week that contains it, not a week starting on that
    // date.
    if (word == "this") {
        return week_from(sunday_on_or_before(today));
    }
    if (word == "next") {
        return week_from(sunday_on_or_before(today) + days{7});
    }
    if (const auto date = read_day_token(word)) {
        return week_from(sunday_on_or_before(*date));
    }
    return std::nullopt;
}

std::optional<DaySpan> calendar_month_page(std::string_view word, year_month_day today) {
    const year_month current = today.year() / today.month();
    if (word == "this") {
        return whole_month(current);
    }
    if (word == "next") {
        // Adding a month to a year_month carries into the next year, so December is followed by
        // January.
        return whole_month(current + months{1});
    }
    if (const auto period = read_month_period(word)) {
        return whole_month(*period);
    }
    return std::nullopt;
}

} // namespace

std::optional<DaySpan> calendar_site_days(std::string_view path_and_query, year_month_day today) {
    constexpr std::string_view path = "/calendar?";
    if (!path_and_query.starts_with(path)) {
        return std::nullopt;
    }
    const auto query = read_query(path_and_query.substr(path.size()));
    // Exactly one parameter is accepted; an extra one, even an unknown one, refuses the address.
    if (!query || query->size() != 1) {
        return std::nullopt;
    }
    const auto& [name, value] = *query->begin();
    if (name == "day") {
        return calendar_day_page(value, today);
    }
    if (name == "week") {
        return calendar_week_page(value, today);
    }
    if (name == "month") {
        return calendar_month_page(value, today);
    }
    return std::nullopt;
}

std::optional<WidgetPageRequest> widget_page_request(std::string_view path_and_query,
                                                     year_month_day today) {
    constexpr std::string_view path = "/EventDateWidget/GetMini?";
    if (!path_and_query.starts_with(path)) {
        return std::nullopt;
    }
    const auto query = read_query(path_and_query.substr(path.size()));
    if (!query) {
        return std::nullopt;
    }
    // The returned view points into `query`, so it can be used only while `query` lives. A missing
    // parameter gives no value, which differs from one that is present but empty.
    const auto parameter = [&query](std::string_view name) -> std::optional<std::string_view> {
        const auto found = query->find(name);
        if (found == query->end()) {
            return std::nullopt;
        }
        return found->second;
    };
    // A missing culture also compares unequal and is refused.
    if (parameter("culture") != "en-US") {
        return std::nullopt;
    }
    // Without a columns parameter the page is treated as not asking for volatility.
    const bool with_volatility = asks_for_column(parameter("columns").value_or(""), "volatility");
    const auto view = parameter("view");
    if (view == "day") {
        return WidgetPageRequest{one_day(today), with_volatility};
    }
    if (view == "week") {
        // Widget weeks run from Monday to Sunday, unlike the calendar site's weeks, which start on
        // Sunday.
        return WidgetPageRequest{week_from(monday_on_or_before(today)), with_volatility};
    }
    if (view != "range") {
        return std::nullopt;
    }
    // A missing date becomes an empty text, which read_compact_date refuses by its length.
    const auto start = read_compact_date(parameter("start").value_or(""));
    const auto end = read_compact_date(parameter("end").value_or(""));
    // The difference is one less than the number of days covered: January 5 to January 11 differ
    // by 6 but cover 7. Refusing a difference equal to the limit therefore keeps a page to at most
    // `longest_page_days` days.
    if (!start || !end || (sys_days{*end} - sys_days{*start}).count() >= longest_page_days) {
        return std::nullopt;
    }
    return WidgetPageRequest{{*start, *end}, with_volatility};
}

} // namespace tidewell::sample
