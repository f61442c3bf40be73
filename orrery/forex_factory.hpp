#pragma once

#include "base/endpoints.hpp"
#include "base/html/document.hpp"
#include "orrery/calendar_record.hpp"
#include "orrery/news_records.hpp"
#include "orrery/record_table.hpp"
#include "orrery/scraper/scraper.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orrery {

// The result of a calendar call: the records themselves when `use_json` is set (the
// application's form), otherwise the table form.
struct CalendarResult {
    std::vector<CalendarRecord> records; // use_json == true
    std::optional<RecordTable> table;    // use_json == false
    // The IANA zone the page's dates and times are written in, empty when the page does not
    // state it.
    std::string time_zone;
};

template <typename T>
using RecordsOrTable = std::variant<T, RecordTable>;

// Client of the Forex Factory calendar site, read through the scraping service.
//
// Library-only surface. The app and tidewell-cli call only the first group below, always in
// the records form (use_json true). The rest is kept for other programs that link liborrery;
// only tests, fuzz targets and benchmarks call it here:
//  - the table form: use_json false, CalendarResult::table, RecordsOrTable and RecordTable
//    (record_table.hpp, calendar_output.hpp);
//  - the CSV file writers: save_and_return(..., save_to_csv) and the table form of
//    get_news_stories(), which write into the working directory;
//  - the news calls and their parser (news_parser.hpp);
//  - get_specific_week(), get_html_content(), parse_soup_data(), month_to_string() and the
//    convert_to_* readers, and the public members headers, shift and base_url.
class ForexFactory {
public:
    explicit ForexFactory(std::string api_key, int shift = 0, bool use_json = true,
                          base::Endpoints endpoints = base::Endpoints::configured());

    // What the app and tidewell-cli call.

    const std::string& api_key() const { return _api_key; }
    // Stores the key and rebuilds `headers` whole.
    void api_key(std::string key);

    CalendarResult get_today();
    CalendarResult get_week();
    CalendarResult get_month();
    CalendarResult get_specific_month(int month, int year);

    // The console line of the last calendar call's failure (a failed request, or a page
    // without a calendar table); empty after a call that succeeded.
    const std::string& last_failure() const { return last_failure_; }
    // The service's answer status behind that failure when it was an answer other than 200.
    std::optional<int> last_failure_status() const { return last_failure_status_; }
    // What kind of trouble that failure was; a page without a calendar table is unreadable.
    scraper::Trouble last_failure_trouble() const { return last_failure_trouble_; }

    // Library-only from here on (see above).

    // One scraping-service request; the page markup, or empty text after any failure
    // (the console line is written). Never throws.
    static std::string
    get_html_content(const std::string& url_endpoint, const scraper::Headers& headers,
                     int timeout = 30, const std::string& tag = "body",
                     const base::Endpoints& endpoints = base::Endpoints::configured());

    CalendarResult get_specific_week(int month, int day, int year);
    static std::optional<std::string> month_to_string(int month);

    std::vector<CalendarRecord> parse_soup_data(const base::html::Document& soup) const;
    static double convert_to_float(const std::string& value);
    // A time of day on the time reader's default date (1900-01-01), or no value.
    static std::optional<std::chrono::sys_seconds> convert_to_datetime(const std::string& time_str);

    // With `use_json`: the records, after filling empty dates and times in place when asked.
    // Otherwise their table, saved as "<first Date> - <data_type> Orrery Data.csv" in the
    // working directory when asked: std::out_of_range for an empty list (no file is written),
    // std::runtime_error when the file cannot be written.
    CalendarResult save_and_return(std::vector<CalendarRecord>& event_data,
                                   const std::string& data_type, bool update_empty_date = false,
                                   bool save_to_csv = false) const;

    // The news page's stories; the table form is also saved as "Orrery News Stories.csv".
    // Both news calls throw std::runtime_error for an item without the element or attribute
    // they read.
    RecordsOrTable<std::vector<NewsStory>> get_news_stories();
    // The title and article links of a story or event page; never saves a file.
    RecordsOrTable<NewsEventInfo> news_event_info(const std::string& url);

    scraper::Headers headers;
    int shift = 0;
    std::string base_url;
    bool use_json = true;

private:
    CalendarResult calendar_call(const std::string& address, const std::string& data_type);
    scraper::Page fetch_page(const std::string& url) const;

    std::string _api_key;
    base::Endpoints endpoints_;
    std::string last_failure_;
    std::optional<int> last_failure_status_;
    scraper::Trouble last_failure_trouble_ = scraper::Trouble::none;
};

} // namespace orrery
