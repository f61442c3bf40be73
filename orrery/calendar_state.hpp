#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The calendar state that calendar-site pages embed as a script
// (`window.calendarComponentStates[1] = {days: [...], ...}`): every event of the page's view,
// drawn as a table row or not.
namespace orrery::calendar_state {

struct StateEvent {
    std::optional<std::string> id; // the row's data-event-id, when the event has one
    // "ebaseId": the calendar's own id of the indicator, the same for every release of it.
    std::optional<std::string> indicator_id;
    std::string name;
    std::string currency;
    std::string time_label;
    std::string impact_class;
    std::string actual;
    std::string forecast;
    std::string previous;
    std::string revision;
    long long actual_better_worse = 0; // 1 better, 2 worse
};

struct StateDay {
    std::string date; // markup: "Mon <span>Jul 20</span>"
    std::vector<StateEvent> events;
};

using State = std::vector<StateDay>;

// Nesting allowed in the days value; the site's is four levels deep (days, a day, its events,
// an event) with shallow values inside the events.
inline constexpr std::size_t max_state_depth = 32;

// What the states of one script may hold together. A month's state holds about 31 days and
// 1,500 events with a few hundred kilobytes of values and one element in each date.
struct StateLimits {
    std::size_t max_days = 1'000;
    std::size_t max_events = 50'000;
    // The bytes of the texts kept: dates, ids and the event fields read.
    std::size_t max_value_bytes = 8 * 1024 * 1024;
    // Start tags in the dates, which are parsed as markup.
    std::size_t max_date_elements = 500'000;
};

// The states assigned in a script, in order. Each `days` value is read as one JSON value from
// where it starts; a value that is cut, not JSON, nested deeper than max_state_depth or not of
// the expected shape gives no state.
//
// Only what can matter is kept: an event object without an id, a name or a time label gives
// no record and stands for no drawn row, and a day without such events and without a date
// changes nothing; neither counts against the limits. The state that passes a limit and those
// after it give no state, and a console line names the limit.
std::vector<State> read_states(std::string_view script, const StateLimits& limits = {});

} // namespace orrery::calendar_state
