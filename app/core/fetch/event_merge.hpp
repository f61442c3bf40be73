#pragma once

#include "app/core/rows/event_row.hpp"
#include "app/core/fetch/row_pairing.hpp"

#include <string_view>
#include <vector>

// One row per event from the rows the calendar site and the widget give for the same days.
namespace tidewell {

// The sources a merged row names (EventRow::sources), as written.
inline constexpr std::string_view SITE_SOURCE_NAME =
    choice_of<RowSources>(ROW_SOURCES_CHOICES, RowSources::site).label;
inline constexpr std::string_view WIDGET_SOURCE_NAME =
    choice_of<RowSources>(ROW_SOURCES_CHOICES, RowSources::widget).label;
inline constexpr std::string_view BOTH_SOURCES_NAME =
    choice_of<RowSources>(ROW_SOURCES_CHOICES, RowSources::both).label;

// The rows of both calendars, each event once (pair_rows). A merged row is the site's row with
// the widget's texts where the site gives none, the widget's name of the event, and the
// widget's actual and consensus noted where the two calendars disagree. Rows that one calendar
// alone lists are kept; the widget's are written in the site rows' zone when all site rows with a
// clock time share one. Every row names its sources. Ordered by release: day by day, rows without a
// clock time first, then by release moment; rows that tie keep their order, site rows before widget
// rows.
std::vector<EventRow> merge_sources(std::vector<EventRow> site_rows,
                                    std::vector<EventRow> widget_rows);

} // namespace tidewell
