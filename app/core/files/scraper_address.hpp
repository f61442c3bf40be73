#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace tidewell {

// Why a text is not usable as the scraping service's base address; `reason` completes
// "Not a scraping service address: ".
struct ScraperAddressError {
    std::string reason;
};

// The scraping service's base address in the form requests are built from: "http://" or
// "https://", a host, and optionally a port and a path, without the slashes at the end.
// Surrounding white space is dropped; a query, a fragment, user credentials, white space or
// control characters inside are refused, since "/api/scraper/get/" is appended to it and the
// API key goes with every request sent there.
std::variant<std::string, ScraperAddressError> checked_scraper_address(std::string_view text);

} // namespace tidewell
