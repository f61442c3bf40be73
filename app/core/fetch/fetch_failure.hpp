#pragma once

#include "orrery/scraper/scraper.hpp"

#include <optional>
#include <string>

namespace tidewell {

// Why a fetch ended without rows.
enum class FailureKind {
    invalid_request, // its own arguments: no key, an unknown source or time frame, dates reversed
    key_refused,     // the scraping service answered 401 or 403
    service_status,  // the scraping service answered with another status than 200
    transport,       // no answer: no connection, the time limit, an unusable address
    bad_page,        // an answer that could not be read, or a page without its calendar
    too_large,       // an answer or a page past the size limits
    cancelled,       // the caller asked the fetch to stop
    archive,         // the history archive could not take the fetched rows
    unexpected,      // anything else that stopped it
};

// A failed fetch: what kind of failure, the message shown after "Fetch failed: " (for a failed
// page, the client's console line) and the scraping service's answer status behind it, if any.
struct FetchFailure {
    FailureKind kind = FailureKind::unexpected;
    std::string message;
    std::optional<int> status;

    friend bool operator==(const FetchFailure&, const FetchFailure&) = default;
};

// The failure of a page as a client reports it: its trouble, console line and answer status.
FetchFailure page_failure(orrery::scraper::Trouble trouble, std::string line,
                          std::optional<int> status);

// Whether the key is the likely cause, so that the user is led to it.
bool blames_the_key(const FetchFailure& failure);

} // namespace tidewell
