#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Small writing helpers shared by the two page generators.
namespace tidewell::sample {

// Text made safe for HTML content and attribute values.
std::string escape_html(std::string_view text);

// English names: "Mon" / "Monday", "Jan" / "January".
std::string_view short_weekday_name(std::chrono::weekday day);
std::string_view weekday_name(std::chrono::weekday day);
std::string short_month_name(std::chrono::month month);

// "8:30am", "12:05pm"
std::string twelve_hour_time(std::chrono::minutes time_of_day);
// "08:30", "14:05"
std::string twenty_four_hour_time(std::chrono::minutes time_of_day);

} // namespace tidewell::sample
