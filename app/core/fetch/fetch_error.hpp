#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace tidewell {

// A refused or failed fetch; what() is the message shown after "Fetch failed: ".
class FetchError : public std::runtime_error {
public:
    explicit FetchError(const std::string& message, std::optional<int> status = std::nullopt)
        : std::runtime_error(message)
        , http_status(status) {}

    // The scraping service's answer status when it answered other than 200 (401 and 403 mean
    // the key was refused); nothing for every other failure.
    std::optional<int> http_status;
};

// A fetch given up because its caller asked it to stop; nobody shows its outcome.
class FetchCancelled : public FetchError {
public:
    FetchCancelled()
        : FetchError("the fetch was cancelled") {}
};

} // namespace tidewell
