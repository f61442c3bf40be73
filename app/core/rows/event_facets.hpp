#pragma once

#include "app/core/rows/event_row.hpp"

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

// The labels of the impact levels a row can carry, highest first.
inline constexpr std::array<std::string_view, 4> IMPACT_LEVELS = {
    IMPACT_CHOICES[0].label, IMPACT_CHOICES[1].label, IMPACT_CHOICES[2].label,
    IMPACT_CHOICES[3].label};
static_assert(IMPACT_CHOICES.back().value == Impact::none);

// Where an impact sorts: highest level first (0), no level last (IMPACT_LEVELS.size()).
std::size_t impact_rank(Impact impact);

// The currency a row is filtered by: trimmed, with ASCII letters in capitals.
std::string currency_facet(std::string_view currency);

// The level a command-line word names (high, medium, low, non-economic or none, in any letter
// case, blanks around it ignored); nothing for any other word.
std::optional<Impact> impact_level_named(std::string_view word);

using FacetSet = std::set<std::string, std::less<>>;
using ImpactSet = std::set<Impact, std::less<>>;

// The impact, currency and surprise choices. A choice left unset keeps every row; a set one
// keeps the rows whose facet it holds.
struct FacetFilter {
    std::optional<ImpactSet> impacts;   // levels; Impact::none keeps the rows without a level
    std::optional<FacetSet> currencies; // as currency_facet writes them
    // Keeps the rows whose surprise is at least this many standard deviations either way; rows
    // without a figure go.
    std::optional<double> surprise_at_least;

    friend bool operator==(const FacetFilter&, const FacetFilter&) = default;
};

bool passes_facets(const EventRow& row, const FacetFilter& filter);

// Whether a surprise (none: no figure) reaches `threshold` standard deviations either way. A
// figure that rounds to the threshold in the last digits of a double reaches it.
bool surprise_reaches(std::optional<double> surprise, double threshold);

// The rows that pass the filter, in their original order.
std::vector<EventRow> rows_passing(const std::vector<EventRow>& rows, const FacetFilter& filter);

// The currencies of the rows as currency_facet writes them, each once, in code-point order;
// rows without a currency add none.
std::vector<std::string> currencies_present(const std::vector<EventRow>& rows);

} // namespace tidewell
