#pragma once

#include "app/core/rows/calendar_date.hpp"
#include "app/core/rows/row_kinds.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

// The eight visible columns, in order: the table's columns, the searched fields and the CSV
// columns. They are also the visible keys of an event row.
inline constexpr std::array<std::string_view, 8> DISPLAY_COLUMNS = {
    "Date", "Time", "Event", "Country", "Currency", "Consensus", "Previous", "Actual"};

// One calendar event in the form shared by both sources.
struct EventRow {
    std::string date; // "Date": ISO form of _date, or empty
    std::string time;
    std::string event;
    std::string country;
    std::string currency;
    std::string consensus;
    std::string previous;
    std::string actual;
    std::optional<CalendarDate> _date; // hidden: never shown, never exported

    // Beyond the display columns: never part of the CSV export or the search keys.
    Impact impact = Impact::none;
    Outcome outcome = Outcome::none; // how the actual compared with what was expected
    // The value texts as the page published them ("4.50%"), empty when the source gives none.
    std::string published_actual;
    std::string published_consensus;
    std::string published_previous;
    // The IANA zone that Date and Time are written in ("Australia/Perth"), empty when unknown.
    std::string time_zone;
    // The calendar's own id of the indicator (the same for every release of it), empty when the
    // source gives none. Keys the history archive; never shown or exported.
    std::string indicator_id;
    // The source gave no time for the event (the widget's "n/a", "24h" or an empty cell):
    // Time holds 00:00:00 as written, but it is no clock time, so the row is never moved to
    // another zone and never has a release moment.
    bool untimed = false;
    // Which calendars list the event, in rows merged from both; `single` in the rows of a
    // single source.
    RowSources sources = RowSources::single;
    // In a row merged from both calendars, the widget's own text of the actual (consensus)
    // when it differs from the calendar site's; empty when they agree or either gives none.
    std::string widget_actual;
    std::string widget_consensus;
    // In a row merged from both calendars, the widget's name of the event ("Initial Jobless
    // Claims" beside the site's "Unemployment Claims"): searched, never shown or exported.
    std::string widget_event;
    // In a row merged from both calendars, the widget's own identity of the indicator
    // (identity_in_source of its row), so that the release is known under either calendar's
    // name; empty elsewhere. Never shown or exported.
    std::string widget_identity;
    // Actual minus consensus in standard deviations of its indicator's archived misses, when
    // the archive was asked and has history enough. Never shown in the CSV.
    std::optional<double> surprise;

    // The value of a display column by its title; nullptr for any other title.
    const std::string* field(std::string_view column) const;

    friend bool operator==(const EventRow&, const EventRow&) = default;
};

} // namespace tidewell
