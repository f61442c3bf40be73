#pragma once

#include "app/core/event_row.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

// One row per event from the rows the calendar site and the widget give for the same days.
namespace tidewell {

// The sources a merged row names (EventRow::sources).
inline constexpr std::string_view SITE_SOURCE_NAME = "Forex Factory";
inline constexpr std::string_view WIDGET_SOURCE_NAME = "FX Street";
inline constexpr std::string_view BOTH_SOURCES_NAME = "Forex Factory, FX Street";

// The least name_similarity of two rows taken for one event.
inline constexpr double SAME_EVENT_SIMILARITY = 0.6;

// A calendar-site row and a widget row taken for one event.
struct RowPair {
    std::size_t site;   // index among the site rows
    std::size_t widget; // index among the widget rows
    double similarity;  // of their names

    friend bool operator==(const RowPair&, const RowPair&) = default;
};

// The site and widget rows that are one event: the same currency; released within a minute of
// each other, or, for rows with no release moment, neither with a clock time and both written
// for the same date; names at least SAME_EVENT_SIMILARITY alike. A row is in one pair at most:
// the most alike names pair first, then the nearer releases, then the earlier rows. In the
// order of the site rows.
std::vector<RowPair> pair_rows(const std::vector<EventRow>& site_rows,
                               const std::vector<EventRow>& widget_rows);

// The rows of both calendars, each event once (pair_rows). A merged row is the site's row with
// the widget's texts where the site gives none, and the widget's actual and consensus noted
// where the two calendars disagree. Rows that one calendar alone lists are kept; the widget's
// are written in the site rows' zone when all site rows with a clock time share one. Every row
// names its sources. Ordered by release: day by day, rows without a clock time first, then by
// release moment; rows that tie keep their order, site rows before widget rows.
std::vector<EventRow> merge_sources(std::vector<EventRow> site_rows,
                                    std::vector<EventRow> widget_rows);

} // namespace tidewell
