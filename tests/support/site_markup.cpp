/*
 * Builds calendar-site HTML by joining strings: each event becomes a table row, with cell() for
 * the plain columns, and the rows are wrapped in a page whose head can carry the zone script.
 * Texts are inserted without escaping, so markup in a field becomes part of the page.
 */
#include "support/site_markup.hpp"

namespace tidewell::test {
namespace {

std::string cell(std::string_view kind, const std::string& text) {
    std::string html = "<td class=\"calendar__cell calendar__";
    html += kind;
    html += "\"><span>";
    html += text;
    html += "</span></td>";
    return html;
}

} // namespace

std::string site_markup(const std::vector<SiteEvent>& events, std::string_view head) {
    std::string rows;
    for (const SiteEvent& e : events) {
        rows += "<tr class=\"calendar__row\">";
        if (!e.date.empty()) {
            // Splits at the first blank: "Tue Mar 10" gives "Tue" and, in the inner span, "Mar
            // 10". Without a blank, npos + 1 wraps to 0 and both places get the whole text.
            const auto blank = e.date.find(' ');
            rows += "<td class=\"calendar__cell calendar__date\"><span class=\"date\">" +
                    e.date.substr(0, blank) + " <span>" + e.date.substr(blank + 1) +
                    "</span></span></td>";
        }
        rows += cell("time", e.time) + cell("currency", e.currency);
        rows += "<td class=\"calendar__cell calendar__event event\"><span "
                "class=\"calendar__event-title\">" +
                e.name + "</span></td>";
        rows += cell("actual", e.actual) + cell("forecast", e.forecast) +
                cell("previous", e.previous) + "</tr>\n";
    }
    std::string page = "<html>";
    if (!head.empty()) {
        page += "<head>";
        page += head;
        page += "</head>";
    }
    return page +
           "<body><section class=\"sidebar\"></section><section class=\"content "
           "calendar\"><table class=\"calendar__table\"><tbody>\n" +
           rows + "</tbody></table></section></body></html>";
}

std::string site_zone_script(std::string_view zone) {
    std::string script = "<script>window.FF = {\n  timezone_name: '";
    script += zone;
    script += "',\n};</script>";
    return script;
}

} // namespace tidewell::test
