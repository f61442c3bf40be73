#pragma once

#include <optional>
#include <string>
#include <variant>

namespace orrery {

// A number field of a calendar-site record: the whole number 0 it starts with, or the
// floating-point value read from the page. The two are written differently in CSV.
using RecordNumber = std::variant<long long, double>;

// One row of the calendar-site table, with the keys "Date", "Time", "Currency", "Name",
// "Actual", "Forecast", "Previous".
struct CalendarRecord {
    std::string date;
    std::optional<std::string> time; // no value: empty time cell before any time was seen
    std::string currency;
    std::string name;
    RecordNumber actual = 0LL;
    RecordNumber forecast = 0LL;
    RecordNumber previous = 0LL;

    friend bool operator==(const CalendarRecord&, const CalendarRecord&) = default;
};

} // namespace orrery
