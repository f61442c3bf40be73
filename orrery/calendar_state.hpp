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

// The states assigned in a script, in order. Each `days` value is read as one JSON value from
// where it starts; a value that is cut, not JSON, nested deeper than max_state_depth or not of
// the expected shape gives no state.
std::vector<State> read_states(std::string_view script);

} // namespace orrery::calendar_state
