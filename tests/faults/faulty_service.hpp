#pragma once

#include "support/scraping_service.hpp"

#include <memory>
#include <string>

namespace tidewell::test {

// The ways the scraping service or the page behind it goes wrong.
enum class Fault {
    never_answers, // accepts the connection, reads the request, never answers
    cut_off,       // announces a longer body than it sends, then closes
    huge_body,     // a 50 MB page around one event
    invalid_utf8,  // bytes that are not UTF-8 inside the page
    deep_nesting,  // one event inside 100,000 nested elements
    wrong_key,     // 401 for any key but the right one, with the key echoed in the body
    refused,       // nothing listens
};

const char* fault_name(Fault fault);

// One calendar event in each source's markup, with optional filler and wrapping.
struct PageShape {
    std::string event_name = "Retail Sales";
    std::string filler;            // text placed in a paragraph before the calendar
    std::size_t nesting_depth = 0; // divs wrapped around the calendar table
};
std::string site_page(const PageShape& shape);
std::string widget_page(const PageShape& shape);

// The scraping stand-in with one fault (none with `refused`). Widget addresses get the widget
// answer, other addresses the site page. With wrong_key only `right_key` is accepted; otherwise
// any key.
class FaultyService {
public:
    FaultyService(Fault fault, const std::string& right_key);

    std::string base_url() const { return base_url_; }
    // The service with SITE_BASE and WIDGET_BASE.
    base::Endpoints endpoints() const { return base::Endpoints{base_url_, SITE_BASE, WIDGET_BASE}; }

private:
    void answer_pages(const PageShape& shape, const std::string& right_key);

    std::unique_ptr<ScrapingService> service_;
    std::string base_url_;
};

} // namespace tidewell::test
