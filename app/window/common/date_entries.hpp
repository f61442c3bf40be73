#pragma once

#include "app/core/rows/calendar_date.hpp"

#include <optional>

class QLineEdit;
class QWidget;

namespace tidewell::window {

// The date window typed into the sidebar's two date entries.
struct EnteredDates {
    std::optional<CalendarDate> start;
    std::optional<CalendarDate> end;
};

// Each entry's text trimmed of Unicode white space and read with parse_date; a date is missing
// when its text does not read as one.
EnteredDates read_date_entries(const QLineEdit& start_entry, const QLineEdit& end_entry);

// A calendar button at the end of `entry`, also opened by Alt+Down there: it pops up a month
// at the entry's date (today when the text is no date), and a picked day is written into the
// entry as YYYY-MM-DD. Typing into the entry works as before.
void add_calendar_popup(QLineEdit* entry);

// The calendar that `entry` has popped up and that is still open; nullptr when none is.
QWidget* open_calendar_popup(const QLineEdit* entry);

} // namespace tidewell::window
