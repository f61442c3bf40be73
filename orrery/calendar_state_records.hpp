#pragma once

#include "orrery/calendar_record.hpp"
#include "orrery/calendar_state.hpp"

#include <optional>
#include <string>
#include <vector>

namespace orrery::calendar_state {

// A row of the calendar table as the table reading took it: its data-event-id, and its record
// when the row was kept.
struct DrawnRow {
    std::optional<std::string> id;
    std::optional<CalendarRecord> record;
};

// Whether the state is that of the table's calendar: it lists one of the drawn rows' ids, or
// no drawn row has an id to compare.
bool describes(const State& state, const std::vector<DrawnRow>& rows);

// The records of a page with a readable state: the state's events in order, each with the
// record of its drawn row when it has one, otherwise the record the table reading makes of
// such a row; then the records of the drawn rows the state does not list, in table order.
// A drawn row is the event's by its id or, when the row has none, by its date, time,
// currency and name; one row stands for one event at most.
// The records of the state's events carry the event's indicator id.
std::vector<CalendarRecord> merge(const State& state, std::vector<DrawnRow> rows);

} // namespace orrery::calendar_state
