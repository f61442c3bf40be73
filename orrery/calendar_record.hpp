#pragma once

#include <optional>
#include <string>
#include <variant>

namespace orrery {

// A number field of a calendar-site record: the whole number 0 it starts with, or the
// floating-point value read from the page. The two are written differently in CSV.
using RecordNumber = std::variant<long long, double>;

// The value cells as the page wrote them ("4.50%", "215K"), stripped of markup; empty when the
// cell was empty or missing.
struct PublishedValues {
    std::string actual;
    std::string forecast;
    std::string previous;

    friend bool operator==(const PublishedValues&, const PublishedValues&) = default;
};

// One row of the calendar-site table, with the keys "Date", "Time", "Currency", "Name",
// "Actual", "Forecast", "Previous", and what the row shows beyond them.
struct CalendarRecord {
    std::string date;
    std::optional<std::string> time; // no value: empty time cell before any time was seen
    std::string currency;
    std::string name;
    RecordNumber actual = 0LL;
    RecordNumber forecast = 0LL;
    RecordNumber previous = 0LL;
    std::string impact;  // "High", "Medium", "Low", "Non-Economic", or empty when not rated
    std::string outcome; // "better", "worse", or empty when the site did not judge the release
    PublishedValues published;
    // The calendar's own id of the indicator (the same for every release of it), when the
    // page's calendar state gives one; never written to the record CSV.
    std::string indicator_id{};

    friend bool operator==(const CalendarRecord&, const CalendarRecord&) = default;
};

} // namespace orrery
