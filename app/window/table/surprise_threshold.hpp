#pragma once

#include <optional>
#include <string>
#include <string_view>

// The threshold of "Surprises only": how many standard deviations a surprise must reach, in
// tenths from SURPRISE_THRESHOLD_LOWEST to SURPRISE_THRESHOLD_HIGHEST.
namespace tidewell::window {

inline constexpr double SURPRISE_THRESHOLD_DEFAULT = 1.0;
inline constexpr double SURPRISE_THRESHOLD_LOWEST = 0.5;
inline constexpr double SURPRISE_THRESHOLD_HIGHEST = 5.0;
inline constexpr double SURPRISE_THRESHOLD_STEP = 0.1;

// "1.5": one decimal, as the preferences file keeps it.
std::string surprise_threshold_text(double threshold);
// The threshold a text such as "1.5" names, rounded to a tenth; nothing for any other text or
// a value outside the range.
std::optional<double> surprise_threshold_from_text(std::string_view text);

} // namespace tidewell::window
