#include "orrery/calendar_cells.hpp"

#include "orrery/calendar_conversions.hpp"
#include "orrery/calendar_marks.hpp"
#include "orrery/calendar_parser.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <vector>

namespace orrery::calendar_parser {
namespace {

// The words are plain, so a substring search is exact. ASCII lower-casing gives the same
// matches as full Unicode lower-casing here: the only characters outside ASCII whose lower
// case holds an ASCII letter are U+0130 (to "i" followed by U+0307, and no word ends in "i",
// so the combining mark always breaks a match) and U+212A KELVIN SIGN (to "k", which no word
// contains). The unit test checks this over all code points.
//
// In order of precedence; "calendar__time" and "calendar__currency" contain the plain words.
constexpr std::array<CellKind, 7> kinds = {CellKind::Event,    CellKind::Date,   CellKind::Time,
                                           CellKind::Currency, CellKind::Actual, CellKind::Forecast,
                                           CellKind::Previous};

// The impact cell's class word comes last: a cell whose markup lacks it has no such class.
constexpr std::uint32_t impact_class_word = std::uint32_t{1} << kinds.size();

std::vector<std::string> words() {
    return {"event",  "date",     "time",     "currency",
            "actual", "forecast", "previous", "calendar__impact"};
}

// Whether a row of the table holds rows of its own with cells, which each row around them
// reads again. Rows come in document order, so a row that starts among the cells of one
// before it lies inside it.
bool rows_nest(const base::html::Element::Nested& rows) {
    std::size_t reached = 0;
    for (const base::html::Element::Nested::Outer& row : rows.outer) {
        if (row.begin < reached) {
            return true;
        }
        reached = std::max(reached, row.end);
    }
    return false;
}

} // namespace

CalendarCells::CalendarCells(const base::html::Element& table)
    : index_(table, "td", words(), "tr")
    , keeps_facts_(rows_nest(index_.groups())) {}

CalendarCells::Cell CalendarCells::read(const base::html::Element& cell, bool name_is_set) const {
    const base::html::SubtreeIndex::Facts facts = index_.facts(cell);
    for (std::size_t i = name_is_set ? 1 : 0; i < kinds.size(); ++i) {
        if ((facts.words & (std::uint32_t{1} << i)) != 0) {
            return {kinds[i], facts.stripped_text};
        }
    }
    return {CellKind::Other, facts.stripped_text};
}

const std::string& CalendarCells::date(const base::html::Element& cell) {
    if (!keeps_facts_) {
        last_date_ = normalise_weekday(std::string(index_.facts(cell).stripped_text));
        return last_date_;
    }
    auto [found, added] = dates_.try_emplace(cell.node());
    if (added) {
        found->second = normalise_weekday(std::string(index_.facts(cell).stripped_text));
    }
    return found->second;
}

namespace {

CellNumber read_number(std::string_view text) {
    try {
        return {calendar_conversions::convert_to_float(std::string(text)), std::nullopt};
    } catch (const std::exception& error) {
        return {0LL, error.what()};
    }
}

} // namespace

const CellNumber& CalendarCells::number(const base::html::Element& cell) {
    if (!keeps_facts_) {
        last_number_ = read_number(index_.facts(cell).stripped_text);
        return last_number_;
    }
    auto [found, added] = numbers_.try_emplace(cell.node());
    if (added) {
        found->second = read_number(index_.facts(cell).stripped_text);
    }
    return found->second;
}

std::string_view CalendarCells::impact(const base::html::Element& cell) {
    // Every cell is asked: only impact cells take a place in the lookup, and a cell whose
    // markup lacks the impact class word is none without reading its class.
    if ((index_.facts(cell).words & impact_class_word) == 0 ||
        !calendar_marks::is_impact_cell(cell)) {
        return {};
    }
    if (!keeps_facts_) {
        return calendar_marks::impact_of_cell(cell);
    }
    auto [found, added] = impacts_.try_emplace(cell.node());
    if (added) {
        found->second = calendar_marks::impact_of_cell(cell);
    }
    return found->second;
}

std::string_view CalendarCells::outcome(const base::html::Element& cell) {
    if (!keeps_facts_) {
        return calendar_marks::outcome_of_cell(cell);
    }
    auto [found, added] = outcomes_.try_emplace(cell.node());
    if (added) {
        found->second = calendar_marks::outcome_of_cell(cell);
    }
    return found->second;
}

} // namespace orrery::calendar_parser
