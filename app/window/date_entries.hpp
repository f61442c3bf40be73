#pragma once

#include "app/core/calendar_date.hpp"

#include <optional>

class QLineEdit;

namespace tidewell::window {

// The date window typed into the sidebar's two date entries.
struct EnteredDates {
    std::optional<CalendarDate> start;
    std::optional<CalendarDate> end;
};

// Each entry's text trimmed of Unicode white space and read with parse_date; a date is missing
// when its text does not read as one.
EnteredDates read_date_entries(const QLineEdit& start_entry, const QLineEdit& end_entry);

} // namespace tidewell::window
