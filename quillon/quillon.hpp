#pragma once

#include "base/endpoints.hpp"
#include "orrery/scraper/scraper.hpp"
#include "quillon/widget_record.hpp"
#include "quillon/widget_year.hpp"
#include "quillon/widget_zone.hpp"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace base::html {
class Document;
}

namespace quillon {

// A date as range() takes it: "%Y%m%d".
std::string compact_date(std::chrono::year_month_day date);

// Client of the FX Street calendar widget, read through the scraping service.
class Quillon {
public:
    explicit Quillon(std::string api_key, std::string timezone = std::string(DEFAULT_TIMEZONE),
                     base::Endpoints endpoints = base::Endpoints::configured());

    const std::string& api_key() const { return _api_key; }
    // Stores the key and rebuilds the request headers whole.
    void api_key(std::string key);

    const std::string& timezone() const { return _timezone; }
    // Stores the name with every blank written as "%20".
    void timezone(const std::string& name);

    const std::array<std::string, 8>& currency_list() const { return _currency_list; }

    // False (the default): only events in the eight codes of currency_list() are kept. True:
    // every event whose currency is three upper-case letters A-Z is kept.
    bool all_currencies() const { return all_currencies_; }
    void all_currencies(bool every) { all_currencies_ = every; }

    std::vector<WidgetRecord> today();
    std::vector<WidgetRecord> week();
    std::vector<WidgetRecord> tomorrow();
    std::vector<WidgetRecord> yesterday();
    std::vector<WidgetRecord> month();
    std::vector<WidgetRecord> range(const std::string& start_date, const std::string& end_date);

    // The console line of the last calendar call's failure (a failed request or a failed
    // fetch); empty after a call that succeeded.
    const std::string& last_failure() const { return last_failure_; }
    // The service's answer status behind that failure when it was an answer other than 200.
    std::optional<int> last_failure_status() const { return last_failure_status_; }
    // What kind of trouble that failure was; a page that could not be read is unreadable.
    orrery::scraper::Trouble last_failure_trouble() const { return last_failure_trouble_; }

    // Exposed for tests and tools; the calendar calls above are the public surface.
    std::string url(const std::string& start_date, const std::string& end_date) const;
    // The page's records; a date heading takes the year `years` gives it, by default the year
    // nearest to today.
    std::vector<WidgetRecord> process(const std::string& html) const;
    std::vector<WidgetRecord> process(const std::string& html, const WidgetYearRule& years) const;
    // The same, letting the page text go as soon as it is parsed.
    std::vector<WidgetRecord> process(std::string&& html, const WidgetYearRule& years) const;

private:
    std::vector<WidgetRecord> process_page(const base::html::Document& document,
                                           const WidgetYearRule& years) const;
    bool keeps_currency(const std::string& code) const;
    std::string get(const std::string& page_url);
    std::vector<WidgetRecord> fetch(const std::string& start_date, const std::string& end_date,
                                    const WidgetYearRule& years);

    std::string _api_key;
    orrery::scraper::Headers _headers;
    std::string _timezone;
    std::array<std::string, 8> _currency_list;
    bool all_currencies_ = false;
    base::Endpoints endpoints_;
    std::string last_failure_;
    std::optional<int> last_failure_status_;
    orrery::scraper::Trouble last_failure_trouble_ = orrery::scraper::Trouble::none;
};

} // namespace quillon
