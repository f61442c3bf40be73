#pragma once

#include "sample_pages/sample_events.hpp"
#include "scraper_substitute/substitute_config.hpp"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tidewell::substitute {

struct ScrapeAnswer {
    int status;
    std::string body;
    std::string content_type;
    std::string page_url; // the address asked for, when the body named one (for the log)
    std::string note;     // why a request was refused (for the log)
};

// The answer to one POST of the scraping service: the key checked against the configured one
// ("Authorization: Bearer <key>", 401 otherwise), the JSON body's "url" read (400 when the
// body has none), calendar-site pages answered with their markup, widget pages with the JSON
// form {"content": "<JSON text of {\"content\": page}>"}, other addresses with 404.
ScrapeAnswer answer_scrape_request(const SubstituteConfig& config,
                                   std::optional<std::string_view> authorization,
                                   std::string_view request_body, std::chrono::year_month_day today,
                                   std::span<const sample::OneOffRelease> one_off = {});

// The widget's JSON form around a page.
std::string widget_answer_body(const std::string& page);

} // namespace tidewell::substitute
