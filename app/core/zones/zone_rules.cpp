#include "app/core/zones/zone_rules.hpp"

#include "orrery/page_time_zone.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <unicode/basictz.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace tidewell {
namespace {

using namespace std::chrono;

// The zone's rules, or nullptr for an unknown zone. Opening a zone costs far more than reading
// an offset from it, and a table of rows asks for the same few zones again and again, so each
// thread keeps the zones it opened (a bounded number: names typed by the user are kept too).
const icu::TimeZone* open_zone(std::string_view zone) {
    if (zone.empty()) {
        return nullptr;
    }
    thread_local std::map<std::string, std::unique_ptr<icu::TimeZone>, std::less<>> opened;
    if (const auto found = opened.find(zone); found != opened.end()) {
        return found->second.get();
    }
    std::unique_ptr<icu::TimeZone> created;
    if (orrery::is_time_zone_id(zone)) {
        created.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
            icu::StringPiece(zone.data(), static_cast<int32_t>(zone.size())))));
    }
    constexpr std::size_t kept_zones = 64;
    if (opened.size() >= kept_zones) {
        opened.clear();
    }
    return opened.emplace(std::string(zone), std::move(created)).first->second.get();
}

UDate to_udate(seconds since_epoch) {
    return static_cast<UDate>(since_epoch.count()) * 1000.0;
}

// Raw plus daylight offset of `zone` at a moment read as UTC (`local` false) or as wall time.
std::optional<seconds> offset_at(const icu::TimeZone& zone, UDate date, bool local) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0;
    int32_t dst = 0;
    const auto* rules = dynamic_cast<const icu::BasicTimeZone*>(&zone);
    if (local && rules != nullptr) {
        rules->getOffsetFromLocal(date, UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER, raw, dst,
                                  status);
    } else {
        zone.getOffset(date, local, raw, dst, status);
    }
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return duration_cast<seconds>(milliseconds{static_cast<long long>(raw) + dst});
}

// The offset of the named zone at a moment; no value for an unknown zone.
std::optional<seconds> zone_offset(std::string_view zone, seconds since_epoch, bool local) {
    const icu::TimeZone* opened = open_zone(zone);
    if (opened == nullptr) {
        return std::nullopt;
    }
    return offset_at(*opened, to_udate(since_epoch), local);
}

} // namespace

bool is_known_zone(std::string_view zone) {
    return open_zone(zone) != nullptr;
}

std::optional<sys_seconds> zone_to_utc(local_seconds moment, std::string_view zone) {
    const auto offset = zone_offset(zone, moment.time_since_epoch(), true);
    if (!offset) {
        return std::nullopt;
    }
    return sys_seconds{moment.time_since_epoch() - *offset};
}

std::optional<local_seconds> utc_to_zone(sys_seconds instant, std::string_view zone) {
    const auto offset = zone_offset(zone, instant.time_since_epoch(), false);
    if (!offset) {
        return std::nullopt;
    }
    return local_seconds{instant.time_since_epoch() + *offset};
}

std::optional<std::string> utc_offset_text(sys_seconds instant, std::string_view zone) {
    const auto offset = zone_offset(zone, instant.time_since_epoch(), false);
    if (!offset) {
        return std::nullopt;
    }
    const long long minutes_east = offset->count() / 60;
    const long long magnitude = std::llabs(minutes_east);
    char text[40];
    std::snprintf(text, sizeof text, "UTC%c%02lld:%02lld", minutes_east < 0 ? '-' : '+',
                  magnitude / 60, magnitude % 60);
    return text;
}

std::vector<std::string> zone_ids() {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::StringEnumeration> ids(icu::TimeZone::createTimeZoneIDEnumeration(
        UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
    std::vector<std::string> zones;
    if (U_SUCCESS(status) && ids) {
        while (const char* id = ids->next(nullptr, status)) {
            if (U_FAILURE(status)) {
                break;
            }
            zones.emplace_back(id);
        }
    }
    if (std::find(zones.begin(), zones.end(), "UTC") == zones.end()) {
        zones.emplace_back("UTC");
    }
    std::sort(zones.begin(), zones.end());
    return zones;
}

std::string machine_zone() {
    const std::unique_ptr<icu::TimeZone> detected(icu::TimeZone::detectHostTimeZone());
    if (!detected || *detected == icu::TimeZone::getUnknown()) {
        return "UTC";
    }
    icu::UnicodeString id;
    detected->getID(id);
    std::string text;
    id.toUTF8String(text);
    // A machine set to "Factory" (or a name ICU cannot place) has no zone to show times in.
    return is_known_zone(text) ? text : "UTC";
}

} // namespace tidewell
