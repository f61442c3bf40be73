/*
 * Writes dates as ISO text and looks up a row's display fields by column title.
 */
#include "app/core/rows/event_row.hpp"

#include <cstdio>

namespace tidewell {

std::string iso_text(CalendarDate date) {
    // Sixteen bytes hold even a five-digit negative year with three-digit month and day numbers:
    // 14 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// Titles match exactly, letter case included. The pointer refers into this row, so it is valid
// only while the row lives, and callers must check for nullptr.
const std::string* EventRow::field(std::string_view column) const {
    if (column == "Date") {
        return &date;
    }
    if (column == "Time") {
        return &time;
    }
    if (column == "Event") {
        return &event;
    }
    if (column == "Country") {
        return &country;
    }
    if (column == "Currency") {
        return &currency;
    }
    if (column == "Consensus") {
        return &consensus;
    }
    if (column == "Previous") {
        return &previous;
    }
    if (column == "Actual") {
        return &actual;
    }
    return nullptr;
}

} // namespace tidewell
