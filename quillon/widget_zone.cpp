/*
 * Turns a Windows time zone name, percent-encoded or plain, into an IANA zone by decoding it and
 * asking ICU.
 */
#include "quillon/widget_zone.hpp"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace quillon {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string percent_decoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test must come first, as it guards both reads ahead. "%20" gives 2 * 16 + 0 =
        // 32, a blank; a '%' without two hex digits behind it is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

} // namespace

std::string iana_zone_for_windows_name(std::string_view windows_name) {
    const std::string name = percent_decoded(windows_name);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString id;
    // A null region asks for the name's default zone rather than one country's.
    icu::TimeZone::getIDForWindowsID(icu::UnicodeString::fromUTF8(name), nullptr, id, status);
    // ICU reports an unknown name by an empty id, not by a failing status, so both are tested.
    if (U_FAILURE(status) || id.isEmpty()) {
        return {};
    }
    std::string zone;
    id.toUTF8String(zone);
    return zone;
}

} // namespace quillon
