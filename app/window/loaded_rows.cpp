/*
 * Keeps the fetched rows as published, and a searchable catalog of them in the zone the user
 * chose. take() must replace published_ before it calls show_in(), which builds the catalog from
 * it; searches then go to the catalog.
 */
#include "app/window/loaded_rows.hpp"

#include "app/core/event_filter.hpp"

namespace tidewell::window {

LoadedRows::LoadedRows()
    : published_(std::make_shared<const std::vector<EventRow>>())
    , catalog_(published_) {}

void LoadedRows::take(std::vector<EventRow> rows, const ShowTimesIn& choice) {
    published_ = std::make_shared<const std::vector<EventRow>>(std::move(rows));
    show_in(choice);
}

void LoadedRows::show_in(const ShowTimesIn& choice) {
    // Converts from published_, not from the rows shown before, so one zone choice does not build
    // on another. For "as published" the catalog is handed the same vector, with no converted copy
    // made.
    catalog_ = RowCatalog(
        choice.kind == ShowTimesIn::Kind::published
            ? published_
            : std::make_shared<const std::vector<EventRow>>(rows_as_shown(*published_, choice)));
}

std::vector<RowIndex> LoadedRows::matching(std::string_view search_text,
                                           const FacetFilter& facets) const {
    return catalog_.matching(fold_search_text(search_text), facets);
}

std::vector<EventRow> LoadedRows::visible(std::string_view search_text,
                                          const FacetFilter& facets) const {
    std::vector<EventRow> rows;
    for (const RowIndex index : matching(search_text, facets)) {
        rows.push_back(shown()[index]);
    }
    return rows;
}

} // namespace tidewell::window
