#pragma once

#include "app/core/rows/event_row.hpp"
#include "orrery/calendar_record.hpp"
#include "quillon/widget_record.hpp"

#include <optional>

namespace tidewell {

struct OrreryDateContext {
    int year;                           // required
    std::optional<int> month_hint = {}; // the month the date must fall in
};

EventRow _normalize_orrery_event(const orrery::CalendarRecord& event, OrreryDateContext context);
// The same row, its texts moved out of the record rather than copied.
EventRow _normalize_orrery_event(orrery::CalendarRecord&& event, OrreryDateContext context);
EventRow _normalize_quillon_event(const quillon::WidgetRecord& event);

} // namespace tidewell
