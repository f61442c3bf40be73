#include "app/core/rows/event_facets.hpp"

#include "base/text/text.hpp"

#include <algorithm>

namespace tidewell {

std::size_t impact_rank(std::string_view impact) {
    return static_cast<std::size_t>(std::distance(
        IMPACT_LEVELS.begin(), std::find(IMPACT_LEVELS.begin(), IMPACT_LEVELS.end(), impact)));
}

std::string_view impact_facet(const EventRow& row) {
    const std::size_t rank = impact_rank(row.impact);
    return rank < IMPACT_LEVELS.size() ? IMPACT_LEVELS[rank] : std::string_view();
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

std::optional<std::string> impact_level_named(std::string_view word) {
    const std::string key = base::text::ascii_lower(base::text::trim_view(word));
    if (key == "none") {
        return std::string();
    }
    for (const auto level : IMPACT_LEVELS) {
        if (key == base::text::ascii_lower(level)) {
            return std::string(level);
        }
    }
    return std::nullopt;
}

bool passes_facets(const EventRow& row, const FacetFilter& filter) {
    if (filter.impacts && !filter.impacts->contains(impact_facet(row))) {
        return false;
    }
    return !filter.currencies || filter.currencies->contains(currency_facet(row.currency));
}

std::vector<EventRow> rows_passing(const std::vector<EventRow>& rows, const FacetFilter& filter) {
    std::vector<EventRow> kept;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept),
                 [&](const EventRow& row) { return passes_facets(row, filter); });
    return kept;
}

std::vector<std::string> currencies_present(const std::vector<EventRow>& rows) {
    FacetSet found;
    for (const auto& row : rows) {
        if (std::string key = currency_facet(row.currency); !key.empty()) {
            found.insert(std::move(key));
        }
    }
    return {found.begin(), found.end()};
}

} // namespace tidewell
