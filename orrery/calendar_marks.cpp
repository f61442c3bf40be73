/*
 * Maps class names in the calendar's markup to fixed words for impact and outcome. The cell
 * readers walk the spans inside a cell and stop at the first that gives an answer; the impact
 * reader passes each span's class attribute to impact_of_classes. Results are views of string
 * literals, so they stay valid after the page is gone, and an empty view means no answer.
 */
#include "orrery/calendar_marks.hpp"

#include <array>
#include <utility>

namespace orrery::calendar_marks {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> impact_classes = {{
    {"icon--ff-impact-red", "High"},
    {"icon--ff-impact-ora", "Medium"},
    {"icon--ff-impact-yel", "Low"},
    {"icon--ff-impact-gra", "Non-Economic"},
}};

} // namespace

std::string_view impact_of_classes(std::string_view classes) {
    // HTML splits the class attribute at ASCII white space only.
    constexpr std::string_view separators = " \t\n\f\r";
    std::size_t pos = 0;
    while ((pos = classes.find_first_not_of(separators, pos)) != std::string_view::npos) {
        std::size_t end = classes.find_first_of(separators, pos);
        if (end == std::string_view::npos) {
            end = classes.size();
        }
        const std::string_view word = classes.substr(pos, end - pos);
        // Whole words are compared, so a longer class that merely starts with a known name gives
        // no level. With several known classes, the first in the class list wins, whatever the
        // order of the table.
        for (const auto& [name, level] : impact_classes) {
            if (word == name) {
                return level;
            }
        }
        pos = end;
    }
    return {};
}

bool is_impact_cell(const base::html::Element& cell) {
    return cell.has_class("calendar__impact");
}

std::string_view impact_of_cell(const base::html::Element& cell) {
    if (!is_impact_cell(cell)) {
        return {};
    }
    for (const base::html::Element& span : cell.descendants("span")) {
        if (const auto classes = span.attribute("class")) {
            if (const std::string_view level = impact_of_classes(*classes); !level.empty()) {
                return level;
            }
        }
    }
    return {};
}

std::string_view outcome_of_cell(const base::html::Element& cell) {
    for (const base::html::Element& span : cell.descendants("span")) {
        // A span with both classes counts as "better".
        if (span.has_class("better")) {
            return "better";
        }
        if (span.has_class("worse")) {
            return "worse";
        }
    }
    return {};
}

std::string_view outcome_of_mark(long long mark) {
    return mark == 1 ? "better" : mark == 2 ? "worse" : std::string_view();
}

} // namespace orrery::calendar_marks
