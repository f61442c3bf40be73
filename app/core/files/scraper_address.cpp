/*
 * Turns typed text into a base address for requests, or into the reason for refusing it. The text
 * is trimmed, its scheme matched and lower-cased, and the slashes at its end dropped before it is
 * split into authority, host and port. The path is kept as written.
 */
#include "app/core/files/scraper_address.hpp"

#include "base/text/text.hpp"

#include <algorithm>
#include <string>

namespace tidewell {
namespace {

// The scheme, lower-cased, with its "://"; empty when the text has no http(s) scheme.
std::string_view scheme_of(std::string_view text) {
    for (const std::string_view scheme :
         {std::string_view("http://"), std::string_view("https://")}) {
        if (text.size() >= scheme.size() &&
            base::text::ascii_lower(text.substr(0, scheme.size())) == scheme) {
            // The view points at the literal, not into `text`, so it stays valid while the caller
            // edits its address.
            return scheme;
        }
    }
    return {};
}

// The host part of the authority ("host:port"): an IPv6 host keeps its brackets.
std::string_view host_of(std::string_view authority) {
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

} // namespace

std::variant<std::string, ScraperAddressError> checked_scraper_address(std::string_view text) {
    std::string address = base::text::trim(text);
    if (address.empty()) {
        return ScraperAddressError{"the address is empty"};
    }
    // With a signed char, the bytes of non-ASCII UTF-8 would be negative and count as control
    // characters.
    if (std::ranges::any_of(address, [](unsigned char c) { return c <= 0x20 || c == 0x7F; })) {
        return ScraperAddressError{"it holds white space or control characters"};
    }
    const std::string_view scheme = scheme_of(address);
    if (scheme.empty()) {
        return ScraperAddressError{"it must start with http:// or https://"};
    }
    // The scheme is written lower-case, so that the address reads the same wherever it shows.
    std::copy(scheme.begin(), scheme.end(), address.begin());
    if (address.find_first_of("?#\\") != std::string::npos) {
        return ScraperAddressError{"it must not have a query (?), a fragment (#) or a backslash"};
    }
    while (address.size() > scheme.size() && address.ends_with('/')) {
        address.pop_back();
    }
    const std::size_t path_start = address.find('/', scheme.size());
    const std::string_view authority = std::string_view(address).substr(
        scheme.size(),
        path_start == std::string::npos ? std::string::npos : path_start - scheme.size());
    if (authority.find('@') != std::string_view::npos) {
        return ScraperAddressError{"it must not carry a user name or password (@)"};
    }
    const std::string_view host = host_of(authority);
    // An unclosed bracket comes back from host_of as the whole authority, so "[::1" is caught
    // here.
    if (host.empty() || host == "[]" || (host.starts_with('[') && !host.ends_with(']'))) {
        return ScraperAddressError{"it names no host"};
    }
    if (const std::string_view after_host = authority.substr(host.size()); !after_host.empty()) {
        const std::string_view port = after_host.substr(1);
        // The limit of five digits is tested before std::stoi, which therefore sees 99999 at most
        // and cannot overflow.
        if (!after_host.starts_with(':') || port.empty() || port.size() > 5 ||
            !std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(std::string(port)) > 65535) {
            return ScraperAddressError{"its port is not a number from 0 to 65535"};
        }
    }
    return address;
}

} // namespace tidewell
