/*
 * Builds a large page by composing one chain of nested tables, all opening tags outermost first
 * and then the matching closing tags, and repeating that chain as rows of an outer table.
 */
#include "nested_tables_page.hpp"

namespace tidewell::bench {

std::string nested_tables_page(std::size_t min_bytes, int depth) {
    std::string chain;
    for (int level = 0; level < depth; ++level) {
        chain += "<table class=\"calendar__table\"><tr class=\"calendar__row\">"
                 "<td class=\"calendar__cell calendar__time\"><span>8:30am</span></td>"
                 "<td class=\"calendar__cell calendar__currency\">USD</td>"
                 "<td class=\"calendar__cell calendar__event\">Level " +
                 std::to_string(level) +
                 "</td><td class=\"calendar__cell calendar__forecast\">1.5%</td>"
                 "<td class=\"calendar__cell calendar__actual\">";
    }
    for (int level = 0; level < depth; ++level) {
        chain += "</td></tr></table>";
    }
    std::string page = "<html><body><section class=\"sidebar\"></section>"
                       "<section class=\"content calendar\"><table class=\"calendar__table\">";
    // The size is tested before each row is added, so the page can pass min_bytes by nearly a
    // whole row. A deeper chain makes longer rows and so fewer of them.
    while (page.size() < min_bytes) {
        page += "<tr class=\"calendar__row\"><td class=\"calendar__cell\">" + chain + "</td></tr>";
    }
    return page + "</table></section></body></html>";
}

} // namespace tidewell::bench
