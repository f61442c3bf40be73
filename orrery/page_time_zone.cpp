#include "orrery/page_time_zone.hpp"

#include "base/text/text.hpp"

#include <memory>
#include <optional>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace orrery {
namespace {

constexpr std::string_view script_key = "timezone_name";
constexpr std::string_view header_label = "Calendar Time Zone:";

bool is_zone_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '_' || c == '-' || c == '+';
}

// `timezone_name: 'Australia/Perth'` (either quote) anywhere in a script's text.
std::optional<std::string> zone_in_script(std::string_view script) {
    for (std::size_t at = script.find(script_key); at != std::string_view::npos;
         at = script.find(script_key, at + 1)) {
        if (at > 0 && (is_zone_character(script[at - 1]) || script[at - 1] == '.')) {
            continue; // part of a longer name
        }
        std::size_t pos = at + script_key.size();
        while (pos < script.size() && (script[pos] == ' ' || script[pos] == '\t')) {
            ++pos;
        }
        if (pos >= script.size() || script[pos] != ':') {
            continue;
        }
        ++pos;
        while (pos < script.size() && (script[pos] == ' ' || script[pos] == '\t')) {
            ++pos;
        }
        if (pos >= script.size() || (script[pos] != '\'' && script[pos] != '"')) {
            continue;
        }
        const char quote = script[pos++];
        const std::size_t end = script.find(quote, pos);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        return std::string(script.substr(pos, end - pos));
    }
    return std::nullopt;
}

// "Calendar Time Zone: Australia/Perth (GMT +8)": the name after the label.
std::optional<std::string> zone_in_header(std::string_view text) {
    if (!text.starts_with(header_label)) {
        return std::nullopt;
    }
    const std::string rest = base::text::trim(text.substr(header_label.size()));
    std::size_t end = 0;
    while (end < rest.size() && is_zone_character(rest[end])) {
        ++end;
    }
    return rest.substr(0, end);
}

} // namespace

bool is_time_zone_id(std::string_view zone) {
    if (zone.empty()) {
        return false;
    }
    const icu::UnicodeString name = icu::UnicodeString::fromUTF8(
        icu::StringPiece(zone.data(), static_cast<int32_t>(zone.size())));
    const std::unique_ptr<icu::TimeZone> opened(icu::TimeZone::createTimeZone(name));
    if (!opened || *opened == icu::TimeZone::getUnknown()) {
        return false;
    }
    // ICU opens both placeholders with UTC's rules: "Etc/Unknown" is its own name for a zone it
    // does not know, "Factory" the zone of machines whose zone was never set.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString canonical;
    UBool system_zone = false;
    icu::TimeZone::getCanonicalID(name, canonical, system_zone, status);
    icu::UnicodeString id;
    opened->getID(id);
    for (const icu::UnicodeString& placeholder :
         {icu::UnicodeString(u"Etc/Unknown"), icu::UnicodeString(u"Factory")}) {
        if (id == placeholder || (U_SUCCESS(status) && canonical == placeholder)) {
            return false;
        }
    }
    return true;
}

std::string page_time_zone(const base::html::Document& page) {
    for (const base::html::Element& script : page.descendants("script")) {
        if (auto zone = zone_in_script(script.full_text()); zone && is_time_zone_id(*zone)) {
            return std::move(*zone);
        }
    }
    // The label and a zone name stand at the start of the header's text; reading every
    // division's whole text would cost the page's size for each level of nesting.
    constexpr std::size_t header_bytes = header_label.size() + 1024;
    for (const base::html::Element& division : page.descendants("div")) {
        // Most divisions are told apart by the label's length of text.
        if (!division.stripped_text(header_label.size()).starts_with(header_label)) {
            continue;
        }
        if (auto zone = zone_in_header(division.stripped_text(header_bytes));
            zone && is_time_zone_id(*zone)) {
            return std::move(*zone);
        }
    }
    return {};
}

} // namespace orrery
