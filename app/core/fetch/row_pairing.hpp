#pragma once

#include "app/core/rows/event_row.hpp"

#include <cstddef>
#include <vector>

// Which calendar-site row and which widget row are one event.
namespace tidewell {

// The least name_similarity of two rows taken for one event.
inline constexpr double SAME_EVENT_SIMILARITY = 0.6;

// The most widget names a site row is weighed against for its pair, and the most it keeps as
// candidates: a crowd of alike names at one minute costs time and memory in proportion to its
// rows, not to their product.
inline constexpr std::size_t NAMES_WEIGHED_PER_ROW = 256;
inline constexpr std::size_t MAX_PAIR_CANDIDATES = 8;

// A calendar-site row and a widget row taken for one event.
struct RowPair {
    std::size_t site;   // index among the site rows
    std::size_t widget; // index among the widget rows
    double similarity;  // of their names

    friend bool operator==(const RowPair&, const RowPair&) = default;
};

// A widget row that a site row may pair with. Widget rows of the same name, country and
// release stand as one: the first of them.
struct PairCandidate {
    std::size_t widget;
    double similarity;

    friend bool operator==(const PairCandidate&, const PairCandidate&) = default;
};

// What a site row and a widget row must share to be one event: the same currency; released
// within a minute of each other, or, for rows with no release moment, neither with a clock time
// and both written for the same date; the same country where the widget names one
// (country_named against country_of_event of the site's name and currency); names at least
// SAME_EVENT_SIMILARITY alike. Of those, each site row keeps at most MAX_PAIR_CANDIDATES: the
// most alike names, then the nearer releases, then the earlier rows. Widget names are found
// by their words, the rarest first, at most NAMES_WEIGHED_PER_ROW of them per site row; a
// widget name written the same way is always found. One list per site row, in that order.
std::vector<std::vector<PairCandidate>> pair_candidates(const std::vector<EventRow>& site_rows,
                                                        const std::vector<EventRow>& widget_rows);

// The site and widget rows that are one event, each row in one pair at most, from the
// candidates of pair_candidates: the most alike names pair first, then the nearer releases,
// then the earlier rows (of widget rows that stand as one, the earliest not yet paired). In
// the order of the site rows.
std::vector<RowPair> pair_rows(const std::vector<EventRow>& site_rows,
                               const std::vector<EventRow>& widget_rows);

} // namespace tidewell
