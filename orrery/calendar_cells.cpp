#include "orrery/calendar_cells.hpp"

#include "orrery/calendar_conversions.hpp"
#include "orrery/calendar_marks.hpp"
#include "orrery/calendar_parser.hpp"

#include <algorithm>
#include <array>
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

std::vector<std::string> words() {
    return {"event", "date", "time", "currency", "actual", "forecast", "previous"};
}

// Whether a row of the table holds rows of its own, whose cells each row around them reads.
bool rows_nest(const base::html::Element& table) {
    const std::vector<base::html::Element> rows = table.descendants("tr");
    return std::any_of(rows.begin(), rows.end(), [](const base::html::Element& row) {
        return row.first_descendant("tr").has_value();
    });
}

} // namespace

CalendarCells::CalendarCells(const base::html::Element& table)
    : index_(table, "td", words())
    , keeps_facts_(rows_nest(table)) {}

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
    // Every cell is asked: only impact cells, known by a class, take a place in the lookup.
    if (!calendar_marks::is_impact_cell(cell)) {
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
