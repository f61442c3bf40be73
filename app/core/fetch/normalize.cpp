/*
 * Turns one record of either calendar client into an EventRow, the common shape for rows of both
 * calendars. A single parsed date fills both the date text and _date, so a date that cannot be
 * read leaves both empty and the row is still returned. Site records need a year from the caller,
 * while widget records carry their whole date. Only widget rows get a country and an untimed mark
 * here.
 */
#include "app/core/fetch/normalize.hpp"

#include "app/core/rows/date_parsing.hpp"
#include "app/core/rows/site_values.hpp"
#include "base/text/text.hpp"

namespace tidewell {

EventRow _normalize_orrery_event(const orrery::CalendarRecord& event, OrreryDateContext context) {
    const auto date = _orrery_date(event.date, context.year, context.month_hint);
    EventRow row;
    row.date = date ? iso_text(*date) : std::string();
    row.time = base::text::trim(event.time.value_or(""));
    row.event = base::text::trim(event.name);
    row.currency = base::text::trim(event.currency);
    row.consensus = site_value_text(event.forecast, event.published.forecast);
    row.previous = site_value_text(event.previous, event.published.previous);
    row.actual = site_value_text(event.actual, event.published.actual);
    row._date = date;
    row.impact = impact_labelled(event.impact);
    row.outcome = outcome_labelled(event.outcome);
    row.published_actual = event.published.actual;
    row.published_consensus = event.published.forecast;
    row.published_previous = event.published.previous;
    row.indicator_id = event.indicator_id;
    return row;
}

namespace {

// The text trimmed, its buffer reused when it is trimmed already (the common case).
std::string trimmed(std::string&& text) {
    // The view points into text, so an equal size means nothing was cut and the buffer can be
    // handed on; otherwise the kept part is copied out while text still lives.
    const std::string_view kept = base::text::trim_view(text);
    if (kept.size() == text.size()) {
        return std::move(text);
    }
    return std::string(kept);
}

} // namespace

// Must build the same row as the const overload: a field added to one belongs in the other.
EventRow _normalize_orrery_event(orrery::CalendarRecord&& event, OrreryDateContext context) {
    const auto date = _orrery_date(event.date, context.year, context.month_hint);
    EventRow row;
    row.date = date ? iso_text(*date) : std::string();
    row.time = event.time ? trimmed(std::move(*event.time)) : std::string();
    row.event = trimmed(std::move(event.name));
    row.currency = trimmed(std::move(event.currency));
    // These three calls read the published texts, so they have to stay ahead of the moves further
    // down, which leave those texts in an unspecified state.
    row.consensus = site_value_text(event.forecast, event.published.forecast);
    row.previous = site_value_text(event.previous, event.published.previous);
    row.actual = site_value_text(event.actual, event.published.actual);
    row._date = date;
    row.impact = impact_labelled(event.impact);
    row.outcome = outcome_labelled(event.outcome);
    row.published_actual = std::move(event.published.actual);
    row.published_consensus = std::move(event.published.forecast);
    row.published_previous = std::move(event.published.previous);
    row.indicator_id = std::move(event.indicator_id);
    return row;
}

EventRow _normalize_quillon_event(const quillon::WidgetRecord& event) {
    const std::string_view stamp = base::text::trim_view(event.date);
    // Only the first U+0020 separates date and time; other white space stays where it is.
    const auto blank = stamp.find(' ');
    // Without a blank, find gives npos and substr takes the whole stamp, so a date alone still
    // parses and the time stays empty. "2024.03.05 13:30" splits into "2024.03.05" and "13:30"; a
    // second blank between them would stay at the front of the time.
    const std::string_view date_part = stamp.substr(0, blank);
    const std::string_view time_part =
        blank == std::string_view::npos ? std::string_view() : stamp.substr(blank + 1);
    const auto date = parse_date_with_format(date_part, "%Y.%m.%d");

    EventRow row;
    row.date = date ? iso_text(*date) : std::string();
    row.time = std::string(time_part);
    row.event = base::text::trim(event.event);
    row.country = base::text::trim(event.country);
    row.currency = base::text::trim(event.currency);
    row.consensus = base::text::trim(event.consensus);
    row.previous = base::text::trim(event.previous);
    row.actual = base::text::trim(event.actual);
    row._date = date;
    // The widget writes the values only as text: the published texts are the values.
    row.published_actual = row.actual;
    row.published_consensus = row.consensus;
    row.published_previous = row.previous;
    row.untimed = event.untimed;
    row.impact = impact_labelled(event.impact);
    row.outcome = outcome_labelled(event.outcome);
    row.indicator_id = event.indicator_id;
    return row;
}

} // namespace tidewell
