/*
 * Keeps the fetched rows beside the rows as shown, and makes the second from the first whenever
 * the rows or the zone change. The row lists are shared and const: a change builds a new list and
 * swaps the pointer, so whoever still holds the old one sees it unchanged.
 */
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
    // Read from *published_, since `rows` has been moved from.
    published_timings_ = std::make_shared<const std::vector<RowTiming>>(row_timings(*published_));
    ++row_set_;
    show_in(choice);
}

bool LoadedRows::take_surprises(std::uint64_t row_set,
                                const std::vector<std::optional<double>>& surprises) {
    // The size test also guards the loops below, which index both lists with the same i.
    if (row_set != row_set_ || surprises.size() != published_->size()) {
        return false;
    }
    // Mostly the archive knows nothing of the rows: then they need no copy.
    bool same = true;
    for (std::size_t i = 0; i < surprises.size() && same; ++i) {
        same = (*published_)[i].surprise == surprises[i];
    }
    if (same) {
        return true;
    }
    // The shown rows are the published ones moved to a zone, one for one and in order.
    auto with_surprises = [&](const std::vector<EventRow>& rows) {
        auto measured = std::make_shared<std::vector<EventRow>>(rows);
        for (std::size_t i = 0; i < measured->size(); ++i) {
            (*measured)[i].surprise = surprises[i];
        }
        return std::shared_ptr<const std::vector<EventRow>>(std::move(measured));
    };
    // Has to be read before published_ is replaced. Afterwards the pointers would differ even with
    // no zone chosen, and the rows would be copied a second time.
    const bool shown_apart = catalog_.shared_rows() != published_;
    published_ = with_surprises(*published_);
    catalog_.set_surprises(shown_apart ? with_surprises(catalog_.rows()) : published_);
    return true;
}

void LoadedRows::show_in(const ShowTimesIn& choice) {
    ++version_;
    // Each conversion starts from the published rows, so going through several zones adds up no
    // changes.
    const auto zone = target_zone(choice);
    if (!zone) {
        // The catalog shares the published list itself here, which take_surprises() recognises by
        // comparing pointers.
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
