/*
 * Builds the address of a calendar or news page, fetches it through the scraping service, parses
 * it, and hands back records or a table as `use_json` says. The calendar getters meet in
 * `calendar_call`, which replaces the failure kept from the call before. The news calls share the
 * fetch but leave that kept failure untouched, so it speaks of calendar calls alone.
 */
#include "orrery/forex_factory.hpp"

#include "base/month_names.hpp"
#include "orrery/calendar_conversions.hpp"
#include "orrery/calendar_output.hpp"
#include "orrery/calendar_parser.hpp"
#include "orrery/news_parser.hpp"
#include "orrery/page_time_zone.hpp"

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace orrery {
namespace {

scraper::Request page_request(const std::string& url, const scraper::Headers& headers, int timeout,
                              const std::string& tag, const base::Endpoints& endpoints) {
    return scraper::Request{endpoints.scraper, url, headers, timeout, tag};
}

// Only 1 and -1 move the day; a shift of 2 gives "today".
std::string day_word(int shift) {
    if (shift == 1) {
        return "tomorrow";
    }
    if (shift == -1) {
        return "yesterday";
    }
    return "today";
}

// Any shift other than 0, a negative one included, asks for the next period.
std::string period_word(int shift) {
    return shift == 0 ? "this" : "next";
}

} // namespace

// Members are set in the order the class declares them: `base_url` comes before `endpoints_`, so
// it copies the site address while `endpoints` is still whole. The other order would read a
// moved-from string.
ForexFactory::ForexFactory(std::string api_key, int shift_, bool use_json_,
                           base::Endpoints endpoints)
    : shift(shift_)
    , base_url(endpoints.calendar_site)
    , use_json(use_json_)
    , endpoints_(std::move(endpoints)) {
    // The parameter hides the method of the same name, hence `this->`. The call also fills
    // `headers`, which the initializer list leaves empty.
    this->api_key(std::move(api_key));
}

void ForexFactory::api_key(std::string key) {
    _api_key = std::move(key);
    // Built from the member, since `key` has just been moved from.
    headers = scraper::Headers{{"Authorization", "Bearer " + _api_key}};
}

std::string ForexFactory::get_html_content(const std::string& url_endpoint,
                                           const scraper::Headers& headers, int timeout,
                                           const std::string& tag,
                                           const base::Endpoints& endpoints) {
    return scraper::fetch_markup(page_request(url_endpoint, headers, timeout, tag, endpoints)).text;
}

// Sends the public `headers` as they stand now, so a caller's change to them counts from the next
// request.
scraper::Page ForexFactory::fetch_page(const std::string& url) const {
    return scraper::fetch_markup(page_request(url, headers, scraper::default_timeout_seconds,
                                              scraper::default_tag, endpoints_));
}

CalendarResult ForexFactory::calendar_call(const std::string& address,
                                           const std::string& data_type) {
    scraper::Page page = fetch_page(address);
    // The page text goes as soon as it is parsed: a large page is not held beside its tree.
    const auto document = base::html::Document::from_owned(std::move(page.text));
    calendar_parser::CalendarParse parse = calendar_parser::parse_calendar_page(document);
    // Only `page.text` was moved from, so the page's other fields can still be read. A failed
    // request's own line wins over the parser's missing-table line.
    last_failure_ = page.ok() ? parse.missing_table : page.failure;
    last_failure_status_ = page.http_status;
    last_failure_trouble_ = !page.ok()                    ? page.trouble
                            : parse.missing_table.empty() ? scraper::Trouble::none
                                                          : scraper::Trouble::unreadable;
    // The records as parsed are the result itself: moved, not copied, when no table is made.
    CalendarResult result;
    if (use_json) {
        result.records = std::move(parse.records);
    } else {
        // Both flags keep their defaults: a calendar call writes no file, and `data_type`, which
        // only names that file, has no effect.
        result = save_and_return(parse.records, data_type);
    }
    result.time_zone = page_time_zone(document);
    return result;
}

CalendarResult ForexFactory::get_today() {
    return calendar_call(base_url + "/calendar?day=" + day_word(shift), "Daily");
}

CalendarResult ForexFactory::get_week() {
    return calendar_call(base_url + "/calendar?week=" + period_word(shift), "Weekly");
}

CalendarResult ForexFactory::get_month() {
    return calendar_call(base_url + "/calendar?month=" + period_word(shift), "Monthly");
}

// Only the month is checked; day and year go into the address as given, so day 9 of 2025 ends it
// in "9.2025".
CalendarResult ForexFactory::get_specific_week(int month, int day, int year) {
    const auto token = month_to_string(month);
    if (!token) {
        // A month outside 1 to 12 sends no request. The earlier call's failure is cleared so that
        // it is not taken for this one's, and the result holds neither records nor a table.
        last_failure_.clear();
        last_failure_status_.reset();
        last_failure_trouble_ = scraper::Trouble::none;
        return CalendarResult{};
    }
    return calendar_call(endpoints_.calendar_site + "/calendar?week=" + *token +
                             std::to_string(day) + "." + std::to_string(year),
                         "Weekly");
}

CalendarResult ForexFactory::get_specific_month(int month, int year) {
    const auto token = month_to_string(month);
    if (!token) {
        last_failure_.clear();
        last_failure_status_.reset();
        last_failure_trouble_ = scraper::Trouble::none;
        return CalendarResult{};
    }
    return calendar_call(endpoints_.calendar_site + "/calendar?month=" + *token + "." +
                             std::to_string(year),
                         "Monthly");
}

std::optional<std::string> ForexFactory::month_to_string(int month) {
    // Keeps the index below within the twelve names: month 1 reads entry 0, month 12 entry 11.
    if (month < 1 || month > 12) {
        return std::nullopt;
    }
    return std::string(base::MONTH_ABBREVIATIONS[static_cast<std::size_t>(month - 1)]);
}

std::vector<CalendarRecord> ForexFactory::parse_soup_data(const base::html::Document& soup) const {
    // The parser's missing-table line is dropped here, so a page without a table cannot be told
    // from one without events.
    return calendar_parser::parse_calendar_page(soup).records;
}

double ForexFactory::convert_to_float(const std::string& value) {
    return calendar_conversions::convert_to_float(value);
}

std::optional<std::chrono::sys_seconds>
ForexFactory::convert_to_datetime(const std::string& time_str) {
    return calendar_conversions::convert_to_datetime(time_str);
}

CalendarResult ForexFactory::save_and_return(std::vector<CalendarRecord>& event_data,
                                             const std::string& data_type, bool update_empty_date,
                                             bool save_to_csv) const {
    CalendarResult result;
    // Each form heeds one flag: the records form ignores `save_to_csv`, the table form ignores
    // `update_empty_date`.
    if (use_json) {
        if (update_empty_date) {
            calendar_output::fill_empty_dates(event_data);
        }
        // Copied, not moved: the list is the caller's and stays usable after the call.
        result.records = event_data;
        return result;
    }
    RecordTable table = calendar_output::calendar_table(event_data);
    if (save_to_csv) {
        // The file is named after the first record's date, and `front()` on an empty list is
        // undefined.
        if (event_data.empty()) {
            throw std::out_of_range("cannot name the CSV file: the list of records is empty");
        }
        table.save_csv(std::filesystem::current_path() /
                       calendar_output::csv_file_name(event_data.front().date, data_type));
    }
    result.table = std::move(table);
    return result;
}

RecordsOrTable<std::vector<NewsStory>> ForexFactory::get_news_stories() {
    const scraper::Page page = fetch_page(base_url + "/news");
    const base::html::Document document(page.text);
    const auto stories = news_parser::parse_news_stories(document, endpoints_.calendar_site);
    // No value means fewer than two sections, and then no file is written. A page whose second
    // section merely lacks stories gives an empty list, which in the table form is still saved.
    if (!stories) {
        if (use_json) {
            return std::vector<NewsStory>{};
        }
        return RecordTable();
    }
    if (use_json) {
        return *stories;
    }
    RecordTable table = calendar_output::news_table(*stories);
    // `save_csv` truncates, so each call replaces the file an earlier one left in the same
    // directory.
    table.save_csv(std::filesystem::current_path() / calendar_output::news_csv_file_name);
    return table;
}

// Unlike the getters, this puts no site address in front of `url`; the links from
// `get_news_stories` already carry one.
RecordsOrTable<NewsEventInfo> ForexFactory::news_event_info(const std::string& url) {
    const scraper::Page page = fetch_page(url);
    const base::html::Document document(page.text);
    const auto info = news_parser::parse_news_event(document);
    if (!info) {
        if (use_json) {
            return NewsEventInfo{};
        }
        return RecordTable();
    }
    if (use_json) {
        return *info;
    }
    return calendar_output::news_event_table(*info);
}

} // namespace orrery
