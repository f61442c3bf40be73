#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

// What the user chose to be alerted for: kept apart from the rules that use it, so that window
// headers can hold it without the rules' includes.
namespace tidewell {

// The minutes before a release that its alert may come; any other choice reads as the default.
inline constexpr std::array<int, 4> ALERT_LEADS = {1, 5, 15, 30};
inline constexpr int DEFAULT_ALERT_LEAD = 5;
// How late an alert before a release may still come; after that it is dropped.
inline constexpr std::chrono::minutes ALERT_LATENESS{2};

struct AlertSettings {
    // Alert for every High impact release (in `currencies`, when any are listed).
    bool high_impact = false;
    std::vector<std::string> currencies;
    int lead_minutes = DEFAULT_ALERT_LEAD;
    // The indicators alerted for whatever their impact (watch_key).
    std::vector<std::string> watched;

    friend bool operator==(const AlertSettings&, const AlertSettings&) = default;
};

} // namespace tidewell
