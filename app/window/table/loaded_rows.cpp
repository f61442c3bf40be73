#include "app/window/table/loaded_rows.hpp"

#include "app/core/rows/event_filter.hpp"
#include "app/core/zones/zone_conversion.hpp"

namespace tidewell::window {

LoadedRows::LoadedRows()
    : published_(std::make_shared<const std::vector<EventRow>>())
    , published_timings_(std::make_shared<const std::vector<RowTiming>>())
    , catalog_(published_, published_timings_) {}

void LoadedRows::take(std::vector<EventRow> rows, const ShowTimesIn& choice) {
    published_ = std::make_shared<const std::vector<EventRow>>(std::move(rows));
    published_timings_ = std::make_shared<const std::vector<RowTiming>>(row_timings(*published_));
    show_in(choice);
}

void LoadedRows::show_in(const ShowTimesIn& choice) {
    ++version_;
    const auto zone = target_zone(choice);
    if (!zone) {
        catalog_ = RowCatalog(published_, published_timings_);
        return;
    }
    // The moved rows read their own timings once, in the catalog.
    catalog_ = RowCatalog(std::make_shared<const std::vector<EventRow>>(
        rows_in_zone(*published_, *published_timings_, *zone)));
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
