/*
 * Builds the two calendar pages the tests fetch and sets up a scraping service that goes wrong in
 * one chosen way. The page builders put one event row into each source's markup, and the
 * constructor picks either a transport fault or a page shape. Page shapes go through answer_pages,
 * which makes the site page and the widget answer from the same shape and registers both, with or
 * without a key check. With the refused fault no service is created, so service_ stays null and
 * base_url_ alone is set.
 */
#include "faulty_service.hpp"

namespace tidewell::test {
namespace {

constexpr std::size_t FIFTY_MB = 50u * 1024u * 1024u;
constexpr std::size_t DEEP = 100'000;

// A stray continuation byte, a cut sequence, an overlong form and bytes never used in UTF-8.
constexpr std::string_view INVALID_UTF8 = "\x80 \xe2\x82 \xc0\xaf \xfe\xff ";

// Replaces in place, left to right. The position moves past the inserted text, so a replacement
// that contains the searched text is not searched again. The searched text must not be empty,
// because an empty one is found at every position and the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

std::string wrapped(std::string inner, std::size_t depth) {
    std::string page;
    // One level adds 11 bytes, 5 for the opening tag and 6 for the closing one, so 100,000 levels
    // reserve 1.1 MB beyond the inner markup and the appends below need no reallocation.
    page.reserve(inner.size() + depth * 11);
    for (std::size_t i = 0; i < depth; ++i) {
        page += "<div>";
    }
    page += inner;
    for (std::size_t i = 0; i < depth; ++i) {
        page += "</div>";
    }
    return page;
}

std::string filler_paragraph(const std::string& filler) {
    return filler.empty() ? std::string() : "<p>" + filler + "</p>";
}

} // namespace

// The names become parts of parameterised test names, where GoogleTest accepts letters, digits and
// underscores. The switch has no default, so a compiler can warn when a new enumerator lacks a
// case; the question mark is reached just for a value outside the enum.
const char* fault_name(Fault fault) {
    switch (fault) {
    case Fault::never_answers:
        return "never_answers";
    case Fault::cut_off:
        return "cut_off";
    case Fault::huge_body:
        return "huge_body";
    case Fault::invalid_utf8:
        return "invalid_utf8";
    case Fault::deep_nesting:
        return "deep_nesting";
    case Fault::wrong_key:
        return "wrong_key";
    case Fault::refused:
        return "refused";
    }
    return "?";
}

// The filler lands in the sidebar, outside the calendar section, while the nesting goes around the
// table itself. The event name is inserted without escaping, so ill-formed bytes reach the page
// unchanged.
std::string site_page(const PageShape& shape) {
    const std::string table =
        "<table class=\"calendar__table\"><tbody><tr class=\"calendar__row\">"
        "<td class=\"calendar__cell calendar__date\"><span class=\"date\">Tue <span>Mar 10</span>"
        "</span></td><td class=\"calendar__cell calendar__time\"><span>8:30am</span></td>"
        "<td class=\"calendar__cell calendar__currency\"><span>USD</span></td>"
        "<td class=\"calendar__cell calendar__event event\"><span "
        "class=\"calendar__event-title\">" +
        shape.event_name +
        "</span></td><td class=\"calendar__cell calendar__actual\"><span>0.4%</span></td>"
        "<td class=\"calendar__cell calendar__forecast\"><span>0.3%</span></td>"
        "<td class=\"calendar__cell "
        "calendar__previous\"><span>0.1%</span></td></tr></tbody></table>";
    return "<html><body><section class=\"sidebar\">" + filler_paragraph(shape.filler) +
           "</section><section class=\"content calendar\">" + wrapped(table, shape.nesting_depth) +
           "</section></body></html>";
}

// The date row carries no year, so a test that reads this page has to pin today's date to get a
// stable result.
std::string widget_page(const PageShape& shape) {
    const std::string table =
        "<table class=\"fxst-table\"><tbody><tr class=\"fxst-dateRow\"><td class=\"fxst-td-date\" "
        "colspan=\"7\">Tuesday, Mar 10</td></tr><tr class=\"fxit-eventrow\">"
        "<td class=\"fxst-td-time\">14:30</td><td class=\"fxst-td-country\"><b class=\"fxst-flag\" "
        "title=\"United States\">US</b></td><td class=\"fxst-td-currency\">USD</td>"
        "<td class=\"fxst-td-event\"><a class=\"fxst-eventurl\" href=\"/e\">" +
        shape.event_name +
        "</a></td><td class=\"fxst-td-act\">0.4%</td><td class=\"fxst-td-cons\">0.3%</td>"
        "<td class=\"fxst-td-prev\">0.1%</td></tr></tbody></table>";
    return filler_paragraph(shape.filler) + "<div class=\"fxst-widget\">" +
           wrapped(table, shape.nesting_depth) + "</div>";
}

FaultyService::FaultyService(Fault fault, const std::string& right_key) {
    // Returns before a service exists, so the address is one where nothing listens.
    if (fault == Fault::refused) {
        base_url_ = refused_base_url();
        return;
    }
    service_ = std::make_unique<ScrapingService>();
    base_url_ = service_->base_url();
    switch (fault) {
    case Fault::never_answers:
        service_->hold(); // until the service goes
        break;
    case Fault::cut_off: {
        const std::string page = site_page({});
        const std::size_t sent = page.size() / 2;
        // Half of the page goes out, and the shortfall is the other half plus 100,000 bytes. For a
        // 1,000 byte page that is 500 bytes sent and a shortfall of 100,500.
        service_->answer(CannedAnswer{.body = page.substr(0, sent),
                                      .cut_short_by = page.size() - sent + 100'000});
        break;
    }
    case Fault::huge_body:
        answer_pages(PageShape{"Retail Sales", std::string(FIFTY_MB, 'x'), 0}, "");
        break;
    case Fault::invalid_utf8:
        answer_pages(PageShape{"Retail " + std::string(INVALID_UTF8) + "Sales", "", 0}, "");
        break;
    case Fault::deep_nesting:
        answer_pages(PageShape{"Retail Sales", "", DEEP}, "");
        break;
    // The one fault that hands right_key on to answer_pages, which then checks the request's key.
    // An empty right_key would turn that check off.
    case Fault::wrong_key:
        answer_pages({}, right_key);
        break;
    case Fault::refused:
        break;
    }
}

void FaultyService::answer_pages(const PageShape& shape, const std::string& right_key) {
    CannedAnswer site = site_page_answer(site_page(shape));
    // nlohmann writes no bytes that are not UTF-8: a placeholder goes through it instead.
    PageShape placeholder = shape;
    replace_all(placeholder.event_name, INVALID_UTF8, "@invalid@");
    CannedAnswer widget = widget_page_answer(widget_page(placeholder));
    // The placeholder has no character that JSON escapes, so it is still found word for word in
    // the serialised body. For shapes without the ill-formed bytes both replacements find nothing.
    // Just the event name is treated this way, so a filler has to be valid UTF-8.
    replace_all(widget.body, "@invalid@", INVALID_UTF8);
    if (right_key.empty()) {
        service_->answer(std::move(site));
        service_->answer(WIDGET_BASE, std::move(widget));
        return;
    }
    // The handler outlives this call, so it captures both answers and the key by value.
    service_->answer_with(
        [site, widget, right_key](const ScrapeRequest& request, httplib::Response& response) {
            const std::string authorization = request.header("Authorization");
            if (authorization != "Bearer " + right_key) {
                response.status = 401;
                // Echoes the whole header value, scheme included, so that a client which copies
                // the response body into its message or its log would show the key and fail the
                // tests.
                response.set_content("{\"detail\": \"Invalid API key: " + authorization + "\"}",
                                     "application/json");
                return;
            }
            const CannedAnswer& answer = request.page_url.starts_with(WIDGET_BASE) ? widget : site;
            response.set_content(answer.body, answer.content_type.c_str());
        });
}

} // namespace tidewell::test
