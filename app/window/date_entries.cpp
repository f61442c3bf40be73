/*
 * Reads two line edits as optional dates, each on its own, so a start that is no date does not
 * keep the end from being read.
 */
#include "app/window/date_entries.hpp"

#include "app/core/date_parsing.hpp"
#include "base/text/text.hpp"

#include <QLineEdit>

namespace tidewell::window {
namespace {

std::optional<CalendarDate> entered_date(const QLineEdit& entry) {
    return parse_date(base::text::trim(entry.text().toStdString()));
}

} // namespace

EnteredDates read_date_entries(const QLineEdit& start_entry, const QLineEdit& end_entry) {
    return {entered_date(start_entry), entered_date(end_entry)};
}

} // namespace tidewell::window
