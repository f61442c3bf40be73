#include "faulty_service.hpp"

#include "support/scraping_service.hpp"

#include <nlohmann/json.hpp>

namespace tidewell::test {
namespace {

constexpr std::size_t FIFTY_MB = 50u * 1024u * 1024u;
constexpr std::size_t DEEP = 100'000;

// A stray continuation byte, a cut sequence, an overlong form and bytes never used in UTF-8.
constexpr std::string_view INVALID_UTF8 = "\x80 \xe2\x82 \xc0\xaf \xfe\xff ";

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

std::string wrapped(std::string inner, std::size_t depth) {
    std::string page;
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

FaultyService::FaultyService(Fault fault, std::string right_key) {
    switch (fault) {
    case Fault::never_answers:
        raw_ = std::make_unique<RawServer>(RawServer::silent());
        break;
    case Fault::cut_off: {
        const std::string page = site_page({});
        raw_ = std::make_unique<RawServer>(
            RawServer::cut_off(page.substr(0, page.size() / 2), page.size() + 100'000));
        break;
    }
    case Fault::huge_body:
        answer_pages(PageShape{"Retail Sales", std::string(FIFTY_MB, 'x'), 0});
        break;
    case Fault::invalid_utf8:
        answer_pages(PageShape{"Retail " + std::string(INVALID_UTF8) + "Sales", "", 0});
        break;
    case Fault::deep_nesting:
        answer_pages(PageShape{"Retail Sales", "", DEEP});
        break;
    case Fault::wrong_key:
        right_key_ = std::move(right_key);
        answer_pages({});
        break;
    case Fault::refused:
        base_url_ = refused_base_url();
        return;
    }
    base_url_ = raw_ ? raw_->base_url() : http_->base_url();
}

void FaultyService::answer_pages(const PageShape& shape) {
    http_ = std::make_unique<LocalServer>();
    const std::string site = site_page(shape);
    // nlohmann writes no bytes that are not UTF-8: a placeholder goes through it instead.
    PageShape placeholder = shape;
    replace_all(placeholder.event_name, INVALID_UTF8, "@invalid@");
    std::string widget = widget_answer(widget_page(placeholder));
    replace_all(widget, "@invalid@", INVALID_UTF8);
    http_->on_post("/api/scraper/get/", [this, site, widget](const httplib::Request& request,
                                                             httplib::Response& response) {
        const std::string authorization = request.get_header_value("Authorization");
        if (!right_key_.empty() && authorization != "Bearer " + right_key_) {
            response.status = 401;
            response.set_content("{\"detail\": \"Invalid API key: " + authorization + "\"}",
                                 "application/json");
            return;
        }
        const std::string url = nlohmann::json::parse(request.body).at("url");
        if (url.starts_with(FAULT_WIDGET_BASE)) {
            response.set_content(widget, "application/json");
        } else {
            response.set_content(site, "text/html");
        }
    });
}

} // namespace tidewell::test
