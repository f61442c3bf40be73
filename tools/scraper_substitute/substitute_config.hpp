#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace tidewell::substitute {

inline constexpr const char* sample_api_key = "tidewell-sample-key";

// How the substitute answers; every field has a command-line option.
struct SubstituteConfig {
    std::string api_key = sample_api_key;
    std::string calendar_base = "https://www.forexfactory.com";
    std::string widget_base = "https://calendar.fxstreet.com";
    // The date pages are generated around; no value: the machine's local date at each request.
    std::optional<std::chrono::year_month_day> today;
    // Serve recorded page files from here instead of generating pages.
    std::optional<std::filesystem::path> replay_dir;
    std::chrono::milliseconds delay{0};
    // Answer every request with this status and an empty body.
    std::optional<int> forced_status;
    // List the alert demo a few minutes ahead of now (pages of the live date only).
    bool alert_demo = false;
};

} // namespace tidewell::substitute
