/*
 * Converts the surprise threshold between its number and its one-decimal text, refusing text that
 * does not parse to its very end or falls outside the range.
 */
#include "app/window/table/surprise_threshold.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tidewell::window {

std::string surprise_threshold_text(double threshold) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", threshold);
    return text;
}

std::optional<double> surprise_threshold_from_text(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    // Rounding comes before the range check: "0.46" becomes 0.5 and is accepted, "5.06" becomes
    // 5.1 and is refused.
    const double tenths = std::round(value * 10) / 10;
    if (tenths < SURPRISE_THRESHOLD_LOWEST || tenths > SURPRISE_THRESHOLD_HIGHEST) {
        return std::nullopt;
    }
    return tenths;
}

} // namespace tidewell::window
