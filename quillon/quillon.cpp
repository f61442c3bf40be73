/*
 * Builds the widget address for a day, a week or a window of dates, has the scraping service fetch
 * it and passes the page text to process() with a rule for the year its dates fall in. today() and
 * week() go straight from get() to process(), so an exception there reaches the caller; the other
 * calendar calls go through fetch(), which turns it into an empty list and a recorded failure.
 * get() overwrites the three last_failure fields, so they describe the latest call alone.
 */
#include "quillon/quillon.hpp"

#include "base/clock.hpp"
#include "base/console.hpp"
#include "base/error_text.hpp"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string_view>

namespace quillon {
namespace {

constexpr std::string_view widget_path = "/EventDateWidget/GetMini?culture=en-US&view=";

// Every view asks for the volatility column, which the parser reads as the impact.
constexpr std::string_view columns_with_volatility =
    "&columns=date%2Ctime%2Ccountry%2Ccountrycurrency%2Cevent%2Cconsensus%2Cprevious%2Cvolatility"
    "%2Cactual&showcountryname=false&showcurrencyname=true&isfree=true";

constexpr int widget_timeout_seconds = 30;
constexpr const char* widget_tag = "body";

// The blank after "Bearer" matters to the scraper too: it masks what follows a header value's
// first blank in failure messages, so the key is hidden while the scheme word stays readable.
orrery::scraper::Headers headers_for(const std::string& key) {
    return {{"Authorization", "Bearer " + key}};
}

// The offset is added to the full local time and floor then drops the time of day: 23:50 on 31
// January plus one day gives 1 February.
std::chrono::year_month_day local_date_shifted_by(std::chrono::days offset) {
    return std::chrono::year_month_day{
        std::chrono::floor<std::chrono::days>(base::clock::local_now() + offset)};
}

} // namespace

// Zero padding keeps the width fixed, so 5 March 2024 becomes "20240305".
std::string compact_date(std::chrono::year_month_day date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

// _headers is built from the stored _api_key, not from the parameter, which has been moved from by
// then. This relies on _api_key being declared before _headers in the class.
Quillon::Quillon(std::string api_key, std::string timezone, base::Endpoints endpoints)
    : _api_key(std::move(api_key))
    , _headers(headers_for(_api_key))
    , _timezone(std::move(timezone))
    , _currency_list{"USD", "EUR", "GBP", "JPY", "AUD", "CAD", "CHF", "NZD"}
    , endpoints_(std::move(endpoints)) {}

// Requests copy _headers and never read _api_key, so without the rebuild they would go on sending
// the old key.
void Quillon::api_key(std::string key) {
    _api_key = std::move(key);
    _headers = headers_for(_api_key);
}

// The name goes into the page address as stored here: "New York" becomes "New%20York", while other
// characters, such as the slash in "Europe/London", pass through unchanged.
void Quillon::timezone(const std::string& name) {
    std::string encoded;
    encoded.reserve(name.size());
    for (const char c : name) {
        if (c == ' ') {
            encoded += "%20";
        } else {
            encoded += c;
        }
    }
    _timezone = std::move(encoded);
}

std::vector<WidgetRecord> Quillon::today() {
    const std::string page_url = endpoints_.calendar_widget + std::string(widget_path) +
                                 "day&timezone=" + _timezone + std::string(columns_with_volatility);
    return process(get(page_url), WidgetYearRule::nearest_to(base::clock::local_today()));
}

std::vector<WidgetRecord> Quillon::week() {
    const std::string page_url = endpoints_.calendar_widget + std::string(widget_path) +
                                 "week&timezone=" + _timezone +
                                 std::string(columns_with_volatility);
    return process(get(page_url), WidgetYearRule::nearest_to(base::clock::local_today()));
}

// Start and end are the same date, which makes a window of one day.
std::vector<WidgetRecord> Quillon::tomorrow() {
    const std::string date = compact_date(local_date_shifted_by(std::chrono::days{1}));
    return fetch(date, date, WidgetYearRule::nearest_to(base::clock::local_today()));
}

std::vector<WidgetRecord> Quillon::yesterday() {
    const std::string date = compact_date(local_date_shifted_by(std::chrono::days{-1}));
    return fetch(date, date, WidgetYearRule::nearest_to(base::clock::local_today()));
}

std::vector<WidgetRecord> Quillon::month() {
    using namespace std::chrono;
    // One clock reading serves both ends of the window and the year rule, so a month change during
    // the call cannot split them.
    const year_month_day now{floor<days>(base::clock::local_now())};
    const year_month_day first = now.year() / now.month() / 1;
    // Converting from "last" yields the real final day: in February 2024 the window is 20240201 to
    // 20240229.
    const year_month_day last_day{now.year() / now.month() / last};
    return fetch(compact_date(first), compact_date(last_day), WidgetYearRule::nearest_to(now));
}

std::vector<WidgetRecord> Quillon::range(const std::string& start_date,
                                         const std::string& end_date) {
    // The window's own dates place the rows when they read as dates.
    return fetch(start_date, end_date,
                 WidgetYearRule::for_range_texts(start_date, end_date, base::clock::local_today()));
}

std::string Quillon::url(const std::string& start_date, const std::string& end_date) const {
    return endpoints_.calendar_widget + std::string(widget_path) + "range&start=" + start_date +
           "&end=" + end_date + "&timezone=" + _timezone + std::string(columns_with_volatility);
}

// A failed request does not throw: the text comes back empty and the reason lies in the failure
// fields. They are assigned on success as well, which clears an earlier failure.
std::string Quillon::get(const std::string& page_url) {
    orrery::scraper::Request request;
    request.service_base = endpoints_.scraper;
    request.page_url = page_url;
    request.headers = _headers;
    request.timeout_seconds = widget_timeout_seconds;
    request.tag = widget_tag;
    orrery::scraper::Page page = orrery::scraper::fetch_widget_content(request);
    last_failure_ = std::move(page.failure);
    last_failure_status_ = page.http_status;
    last_failure_trouble_ = page.trouble;
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // page would be copied.
    return std::move(page.text);
}

std::vector<WidgetRecord> Quillon::fetch(const std::string& start_date, const std::string& end_date,
                                         const WidgetYearRule& years) {
    last_failure_.clear();
    last_failure_status_.reset();
    last_failure_trouble_ = orrery::scraper::Trouble::none;
    std::string failure;
    try {
        return process(get(url(start_date, end_date)), years);
    } catch (const std::exception& error) {
        failure = base::error_text::bounded(error.what());
    } catch (...) {
        failure = "unknown error";
    }
    // Reached only after an exception, and replaces whatever get() recorded. The status is reset
    // because this trouble is reported as unreadable, not as an HTTP answer.
    last_failure_ = "Error fetching data: " + failure;
    last_failure_status_.reset();
    last_failure_trouble_ = orrery::scraper::Trouble::unreadable;
    base::console::write_line(last_failure_);
    return {};
}

} // namespace quillon
