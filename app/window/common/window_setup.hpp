#pragma once

#include "base/endpoints.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace tidewell {

// Where the window's clients send their requests and where the key is kept. Tests point both
// at their own server and folder.
struct WindowSetup {
    // Spelled out so that setups naming only the first members stay complete.
    WindowSetup(base::Endpoints endpoints_ = base::Endpoints::configured(),
                std::optional<std::filesystem::path> settings_path_ = std::nullopt,
                std::optional<std::filesystem::path> preferences_path_ = std::nullopt,
                std::optional<std::filesystem::path> cache_path_ = std::nullopt,
                std::optional<std::string> notification_bus_ = std::nullopt)
        : endpoints(std::move(endpoints_))
        , settings_path(std::move(settings_path_))
        , preferences_path(std::move(preferences_path_))
        , cache_path(std::move(cache_path_))
        , notification_bus(std::move(notification_bus_)) {}

    base::Endpoints endpoints;
    std::optional<std::filesystem::path> settings_path; // nothing: the default location
    // The remembered view and the last fetch. Nothing: "preferences.ini" and "last_fetch.json"
    // beside a given settings file, else the platform's preferences file and data folder.
    std::optional<std::filesystem::path> preferences_path;
    std::optional<std::filesystem::path> cache_path;
    // The D-Bus address of the bus the desktop's notification service is on; nothing: the
    // session bus.
    std::optional<std::string> notification_bus;
};

} // namespace tidewell
