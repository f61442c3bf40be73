/*
 * Writes the script that carries a page's events as data, along with the day and time texts that
 * the table rows share with it. The events are grouped into one JSON entry per day, each with the
 * day's markup and a list of event objects, and the result is placed inside a JavaScript
 * assignment. Using the same text functions for rows and state keeps the two from drifting apart.
 */
#include "sample_pages/calendar_site_state.hpp"

#include "sample_pages/markup_text.hpp"

#include <nlohmann/json.hpp>

namespace tidewell::sample {
namespace {

using nlohmann::json;

std::string impact_class(Impact impact) {
    switch (impact) {
    case Impact::high:
        return "icon--ff-impact-red";
    case Impact::medium:
        return "icon--ff-impact-ora";
    case Impact::low:
        return "icon--ff-impact-yel";
    case Impact::holiday:
        break;
    }
    return "icon--ff-impact-gra";
}

// `previous` and `revision` are swapped around compared with the row: `revised_from` "1.1%" with
// `previous` "1.2%" becomes previous "1.1%" and revision "1.2%". Without a revision, `revision` is
// an empty string.
json state_event(const SampleEvent& event, std::size_t id) {
    const Release& release = *event.release;
    const auto ymd = event.day;
    return {
        {"id", id},
        {"name", release.title},
        {"currency", release.currency},
        {"impactClass", impact_class(release.impact)},
        {"timeLabel", calendar_time_text(release)},
        {"actual", event.actual},
        {"forecast", event.forecast},
        // A revised value is shown on the row; the state keeps the first one as "previous".
        {"previous", event.revised_from.value_or(event.previous)},
        {"revision", event.revised_from ? event.previous : std::string()},
        {"actualBetterWorse", event.outcome == Outcome::better  ? 1
                              : event.outcome == Outcome::worse ? 2
                                                                : 0},
        {"date", std::string(short_month_name(ymd.month())) + " " +
                     std::to_string(static_cast<unsigned>(ymd.day())) + ", " +
                     std::to_string(static_cast<int>(ymd.year()))},
    };
}

} // namespace

std::string calendar_date_markup(std::chrono::year_month_day day) {
    using namespace std::chrono;
    // The weekday is worked out from the date by way of sys_days, so the day must be a valid
    // calendar date.
    return std::string(short_weekday_name(weekday{sys_days{day}})) + " <span>" +
           std::string(short_month_name(day.month())) + " " +
           std::to_string(static_cast<unsigned>(day.day())) + "</span>";
}

std::string calendar_time_text(const Release& release) {
    switch (release.time_kind) {
    case TimeKind::all_day:
        return "All Day";
    case TimeKind::tentative:
        return "Tentative";
    case TimeKind::at_time:
        break;
    }
    return twelve_hour_time(release.time_of_day);
}

std::string calendar_state_script(const std::vector<SampleEvent>& events) {
    // Made an array explicitly so that a page without events writes [] and not null.
    json days = json::array();
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Compares with the event before, so events must arrive grouped by day; otherwise a day
        // would get more than one entry.
        if (i == 0 || events[i].day != events[i - 1].day) {
            days.push_back(
                {{"date", calendar_date_markup(events[i].day)}, {"events", json::array()}});
        }
        days.back()["events"].push_back(state_event(events[i], i + 1));
    }
    // The script holds JSON inside a JavaScript object: "</" cannot end it early.
    std::string value = days.dump();
    // The day markup itself contains "</span>", so this applies whenever there are events.
    // JavaScript reads "\/" inside a string as "/", which leaves the values unchanged.
    for (std::size_t at = value.find("</"); at != std::string::npos; at = value.find("</", at)) {
        value.replace(at, 2, "<\\/");
    }
    return "<script>window.calendarComponentStates = window.calendarComponentStates || [];\n"
           "window.calendarComponentStates[1] = {days: " +
           value + ", time: 0, settings: {mode: 'calendar'}};</script>\n";
}

} // namespace tidewell::sample
