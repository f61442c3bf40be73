#pragma once

#include "raw_server.hpp"
#include "support/local_server.hpp"

#include <memory>
#include <string>

namespace tidewell::test {

// Page addresses named to the service; only ever names inside requests, never contacted.
inline constexpr const char* FAULT_SITE_BASE = "http://127.0.0.1:9/site";
inline constexpr const char* FAULT_WIDGET_BASE = "http://127.0.0.1:9/widget";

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
// The service's answer for a widget address (defined with the scraping stand-in).
std::string widget_answer(const std::string& page);

// A scraping service on 127.0.0.1 with one fault. Widget addresses get the widget answer, other
// addresses the site page. With wrong_key only `right_key` is accepted; otherwise any key.
class FaultyService {
public:
    FaultyService(Fault fault, std::string right_key);

    std::string base_url() const { return base_url_; }

private:
    void answer_pages(const PageShape& shape);

    std::string right_key_;
    std::unique_ptr<LocalServer> http_;
    std::unique_ptr<RawServer> raw_;
    std::string base_url_;
};

} // namespace tidewell::test
