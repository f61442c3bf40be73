#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

// How a source writes a time of day: the calendar site as "8:30am", the widget as "08:30:00".
enum class ClockForm { twelve_hour, twenty_four_hour };

struct ClockTime {
    std::chrono::seconds since_midnight{0};
    ClockForm form = ClockForm::twelve_hour;

    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// Reads a time of day in either form ("8:30am", "12:00pm", "08:30:00", "8:30"); no value for
// anything else ("All Day", "Tentative", "Day 2", "").
std::optional<ClockTime> parse_clock_time(std::string_view text);

// Writes a time of day in the given form: "8:30am" or "08:30:00".
std::string format_clock_time(std::chrono::seconds since_midnight, ClockForm form);

} // namespace tidewell
