/*
 * Builds the list of Windows zone names that lead to a usable IANA zone, and finds and labels its
 * entries. The first call of widget_time_zones reads ICU, and later calls share that list.
 * widget_time_zone_named tries a text as a Windows name first, then as an IANA id translated to
 * one, so both routes end in an entry of the same list.
 */
#include "app/core/zones/widget_time_zones.hpp"

#include "app/core/zones/zone_rules.hpp"
#include "base/text/text.hpp"
#include "quillon/widget_zone.hpp"

#include <algorithm>
#include <memory>
#include <set>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace tidewell {
namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// ICU's Windows name for an IANA zone (aliases included); empty when it has none.
std::string windows_name_of(std::string_view iana_zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString name;
    icu::TimeZone::getWindowsID(unicode(iana_zone), name, status);
    std::string text;
    // A failed call leaves the text empty, so callers treat it like a zone that has no Windows
    // name.
    if (U_SUCCESS(status)) {
        name.toUTF8String(text);
    }
    return text;
}

std::vector<WidgetTimeZone> read_widget_time_zones() {
    // ICU maps Windows names to zones, not the other way round: every zone is asked for its
    // Windows name.
    std::set<std::string> names;
    UErrorCode status = U_ZERO_ERROR;
    // ICU hands ownership of the enumeration to the caller, hence the unique_ptr.
    const std::unique_ptr<icu::StringEnumeration> ids(
        icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_ANY, nullptr, nullptr, status));
    if (U_SUCCESS(status) && ids) {
        while (const char* id = ids->next(nullptr, status)) {
            if (U_FAILURE(status)) {
                break;
            }
            if (std::string name = windows_name_of(id); !name.empty()) {
                // Several zones share a Windows name: Asia/Kolkata and Asia/Calcutta both give
                // India Standard Time, which the set keeps once.
                names.insert(std::move(name));
            }
        }
    }
    std::vector<WidgetTimeZone> zones;
    for (const std::string& name : names) {
        std::string zone = quillon::iana_zone_for_windows_name(name);
        // A name without a zone that ICU knows is left out, so the iana_zone of a listed entry can
        // be used for conversion.
        if (!zone.empty() && is_known_zone(zone)) {
            zones.push_back({name, std::move(zone)});
        }
    }
    // As a reader looks them up: "Afghanistan" before "AUS Central".
    std::ranges::stable_sort(zones, {}, [](const WidgetTimeZone& zone) {
        // The set orders by byte value, where "AUS Central" precedes "Afghanistan" because
        // capitals sort before small letters.
        return base::text::ascii_lower(zone.windows_name);
    });
    return zones;
}

} // namespace

const std::vector<WidgetTimeZone>& widget_time_zones() {
    // A local static is initialised once even when threads call together, and the returned
    // reference stays valid between calls.
    static const std::vector<WidgetTimeZone> zones = read_widget_time_zones();
    return zones;
}

std::string widget_time_zone_label(const WidgetTimeZone& zone, std::chrono::sys_seconds now) {
    std::string label = zone.windows_name + " \u2014 " + zone.iana_zone;
    if (const auto offset = utc_offset_text(now, zone.iana_zone)) {
        label += " (" + *offset + ")";
    }
    return label;
}

std::optional<WidgetTimeZone> widget_time_zone_named(std::string_view text) {
    const std::string trimmed = base::text::trim(text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    const auto& zones = widget_time_zones();
    const auto listed = [&zones](std::string_view name) -> std::optional<WidgetTimeZone> {
        const std::string wanted = base::text::ascii_lower(name);
        const auto found = std::ranges::find_if(zones, [&wanted](const WidgetTimeZone& zone) {
            return base::text::ascii_lower(zone.windows_name) == wanted;
        });
        return found != zones.end() ? std::optional(*found) : std::nullopt;
    };
    if (auto zone = listed(trimmed)) {
        return zone;
    }
    // The placeholders "Etc/Unknown" and "Factory" are no zones, whatever ICU maps them to.
    if (!is_known_zone(trimmed)) {
        return std::nullopt;
    }
    const std::string name = windows_name_of(trimmed);
    // Going back through the list gives the listed entry: "Asia/Kolkata" returns the one whose
    // iana_zone is Asia/Calcutta, not the id that was typed.
    return name.empty() ? std::nullopt : listed(name);
}

} // namespace tidewell
