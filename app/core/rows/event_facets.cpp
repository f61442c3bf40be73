/*
 * Ranks, names and filters rows by impact, currency and surprise. A row's currency goes through
 * currency_facet both when choices are listed and when rows are tested, so the two agree on
 * spelling. passes_facets drops a row at the first set choice it fails, and rows_passing applies
 * it to a whole list.
 */
#include "app/core/rows/event_facets.hpp"

#include "base/text/text.hpp"

#include <algorithm>
#include <cmath>

namespace tidewell {

std::size_t impact_rank(Impact impact) {
    // The rank is the position in IMPACT_CHOICES, so reordering that table changes how impacts
    // sort.
    const auto found = std::ranges::find(IMPACT_CHOICES, impact, &Choice<Impact>::value);
    return static_cast<std::size_t>(std::distance(IMPACT_CHOICES.begin(), found));
}

std::string currency_facet(std::string_view currency) {
    std::string key(base::text::trim_view(currency));
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return key;
}

std::optional<Impact> impact_level_named(std::string_view word) {
    return value_keyed<Impact>(IMPACT_CHOICES,
                               base::text::ascii_lower(base::text::trim_view(word)));
}

bool passes_facets(const EventRow& row, const FacetFilter& filter) {
    if (filter.impacts && !filter.impacts->contains(row.impact)) {
        return false;
    }
    if (filter.surprise_at_least && !surprise_reaches(row.surprise, *filter.surprise_at_least)) {
        return false;
    }
    // A row without a currency has the key "", so a set of currency codes alone drops it; a set
    // that is present but empty drops every row.
    return !filter.currencies || filter.currencies->contains(currency_facet(row.currency));
}

bool surprise_reaches(std::optional<double> surprise, double threshold) {
    // With a threshold of 2, a surprise of -1.9999999995 still reaches it.
    return surprise && std::abs(*surprise) >= threshold - 1e-9;
}

std::vector<EventRow> rows_passing(const std::vector<EventRow>& rows, const FacetFilter& filter) {
    std::vector<EventRow> kept;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept),
                 [&](const EventRow& row) { return passes_facets(row, filter); });
    return kept;
}

std::vector<std::string> currencies_present(const std::vector<EventRow>& rows) {
    // The set does both the sorting and the removal of duplicates.
    FacetSet found;
    for (const auto& row : rows) {
        if (std::string key = currency_facet(row.currency); !key.empty()) {
            found.insert(std::move(key));
        }
    }
    return {found.begin(), found.end()};
}

} // namespace tidewell
