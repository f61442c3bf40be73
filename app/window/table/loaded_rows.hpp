#pragma once

#include "app/core/rows/event_facets.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/window/table/row_catalog.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tidewell::window {

// The rows on screen: those of the last fetch as published, in fetch order, and the same rows
// as shown (in the chosen zone) with their catalog, which searching, filtering, sorting, the
// table and the export all read. Both keep each row's clock time and release moment, read once
// when the rows arrive or are moved to another zone. New rows replace the old ones whole.
class LoadedRows {
public:
    LoadedRows();

    // Replaces the rows, shown in `choice`.
    void take(std::vector<EventRow> rows, const ShowTimesIn& choice);
    // Shows the same rows in `choice`.
    void show_in(const ShowTimesIn& choice);

    const std::vector<EventRow>& published() const { return *published_; }
    const std::vector<EventRow>& shown() const { return catalog_.rows(); }
    // One timing per row of published() and of shown().
    const std::vector<RowTiming>& published_timings() const { return *published_timings_; }
    const std::vector<RowTiming>& shown_timings() const { return catalog_.timings(); }
    const RowCatalog& catalog() const { return catalog_; }
    // Changes whenever the rows or the shown rows are replaced, so that what is worked out
    // from them can be kept until then.
    std::uint64_t version() const { return version_; }
    // Changes only when new rows are taken: what is worked out from the rows as fetched (their
    // surprises) still belongs to them in another zone.
    std::uint64_t row_set() const { return row_set_; }
    const std::shared_ptr<const std::vector<EventRow>>& shared_published() const {
        return published_;
    }

    // Gives the rows of `row_set` their surprises, one per row of published(); false, and
    // nothing changed, when other rows have been taken since.
    bool take_surprises(std::uint64_t row_set, const std::vector<std::optional<double>>& surprises);

    // The shown rows that match the (unfolded) search text and pass the filter, as indices
    // into shown(), in fetch order.
    std::vector<RowIndex> matching(std::string_view search_text, const FacetFilter& facets) const;
    // The same rows themselves, in fetch order.
    std::vector<EventRow> visible(std::string_view search_text, const FacetFilter& facets) const;

    // Reads as the published rows.
    const std::vector<EventRow>& operator*() const { return *published_; }
    const std::vector<EventRow>* operator->() const { return published_.get(); }

private:
    std::shared_ptr<const std::vector<EventRow>> published_;
    std::shared_ptr<const std::vector<RowTiming>> published_timings_;
    RowCatalog catalog_;
    std::uint64_t version_ = 0;
    std::uint64_t row_set_ = 0;
};

} // namespace tidewell::window
