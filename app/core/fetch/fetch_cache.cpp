/*
 * Saves the last fetch as JSON text, reads it back, decides whether it still answers a view, and
 * words its age for the status line. Writing and reading go through the same two field tables,
 * which keeps each name in the file tied to one field of a row. Reading trusts nothing about the
 * text: depth, format and version are checked before the members, and a value of the wrong kind
 * ends in FetchCacheError. No partly read cache is handed out.
 */
#include "app/core/fetch/fetch_cache.hpp"

#include "app/core/files/bounded_json.hpp"
#include "app/core/rows/date_parsing.hpp"
#include "app/core/rows/fetch_choices.hpp"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

namespace tidewell {
namespace {

using nlohmann::json;

// Written as "format" and compared on reading, so a changed text makes files already saved
// unreadable.
constexpr std::string_view FORMAT_NAME = "tidewell last fetch";

// The text fields of a row under their names in the file.
constexpr std::array<std::pair<std::string_view, std::string EventRow::*>, 12> ROW_TEXTS = {{
    {"date", &EventRow::date},
    {"time", &EventRow::time},
    {"event", &EventRow::event},
    {"country", &EventRow::country},
    {"currency", &EventRow::currency},
    {"consensus", &EventRow::consensus},
    {"previous", &EventRow::previous},
    {"actual", &EventRow::actual},
    {"published_actual", &EventRow::published_actual},
    {"published_consensus", &EventRow::published_consensus},
    {"published_previous", &EventRow::published_previous},
    {"time_zone", &EventRow::time_zone},
}};

// Text fields written only when not empty; files from before they were kept lack them.
constexpr std::array<std::pair<std::string_view, std::string EventRow::*>, 5> OPTIONAL_ROW_TEXTS = {
    {
        {"indicator_id", &EventRow::indicator_id},
        {"widget_actual", &EventRow::widget_actual},
        {"widget_consensus", &EventRow::widget_consensus},
        {"widget_event", &EventRow::widget_event},
        {"widget_identity", &EventRow::widget_identity},
    }};

// The file nests three levels (document, rows, row); anything much deeper is not one this
// program wrote, and is refused before it costs memory or stack.
constexpr int MAX_CACHE_DEPTH = 32;

// A fetch moment outside years 1970..9999 is not one this program wrote.
constexpr long long LATEST_SECOND = 253402300799;

// A missing date is written as null, not left out, because date_member takes null for no date but
// refuses a missing member.
json date_value(const std::optional<CalendarDate>& date) {
    return date ? json(iso_text(*date)) : json(nullptr);
}

// Being noreturn, it lets the readers below use a value right after its check with no further
// branch.
[[noreturn]] void damaged(const std::string& what) {
    throw FetchCacheError("the saved events are damaged (" + what + ")");
}

// The reference points into object, so it must not outlive the parsed document.
const json& member(const json& object, std::string_view name) {
    const auto found = object.find(name);
    if (found == object.end()) {
        damaged("no " + std::string(name));
    }
    return *found;
}

// Also a reference into the document; the callers here copy it into a field or pass it on at once.
const std::string& text_member(const json& object, std::string_view name) {
    const json& value = member(object, name);
    if (!value.is_string()) {
        damaged(std::string(name) + " is not text");
    }
    return value.get_ref<const std::string&>();
}

// Three outcomes: null gives no date, a text such as "2026-03-09" gives that day, and any other
// text or kind is damage.
std::optional<CalendarDate> date_member(const json& object, std::string_view name) {
    const json& value = member(object, name);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        damaged(std::string(name) + " is not a date");
    }
    auto date = parse_date_with_format(value.get_ref<const std::string&>(), "%Y-%m-%d");
    if (!date) {
        damaged(std::string(name) + " is not a date");
    }
    return date;
}

// Builds one row or throws. Members with names it does not ask for are ignored.
EventRow read_row(const json& object) {
    if (!object.is_object()) {
        damaged("a row is not an object");
    }
    EventRow row;
    // These twelve are written for each row even when empty, so a missing one means damage.
    for (const auto& [name, field] : ROW_TEXTS) {
        row.*field = text_member(object, name);
    }
    for (const auto& [name, field] : OPTIONAL_ROW_TEXTS) {
        // A missing name leaves the field as a new row has it, but one that is present must still
        // be text.
        if (object.contains(name)) {
            row.*field = text_member(object, name);
        }
    }
    // The marks as the table writes them; "sources" only in rows merged from both calendars.
    row.impact = impact_labelled(text_member(object, "impact"));
    row.outcome = outcome_labelled(text_member(object, "outcome"));
    if (object.contains("sources")) {
        row.sources = sources_labelled(text_member(object, "sources"));
    }
    row._date = date_member(object, "day");
    // Written only for rows without a time; files from before it was kept lack it.
    if (const auto untimed = object.find("untimed"); untimed != object.end()) {
        if (!untimed->is_boolean()) {
            damaged("untimed is not true or false");
        }
        row.untimed = untimed->get<bool>();
    }
    return row;
}

} // namespace

// Writes what decode_fetch_cache expects. A new member that the reader requires would make older
// files fail, so it needs either the optional treatment used below or a new FETCH_CACHE_VERSION.
std::string encode_fetch_cache(const CachedFetch& cache) {
    json rows = json::array();
    for (const EventRow& row : cache.rows) {
        json object = json::object();
        for (const auto& [name, field] : ROW_TEXTS) {
            object[std::string(name)] = row.*field;
        }
        for (const auto& [name, field] : OPTIONAL_ROW_TEXTS) {
            if (!(row.*field).empty()) {
                object[std::string(name)] = row.*field;
            }
        }
        object["impact"] = std::string(label_of(row.impact));
        object["outcome"] = std::string(label_of(row.outcome));
        // Left out for RowSources::single; read_row then leaves the field as a new row has it.
        if (row.sources != RowSources::single) {
            object["sources"] = std::string(label_of(row.sources));
        }
        object["day"] = date_value(row._date);
        if (row.untimed) {
            object["untimed"] = true;
        }
        rows.push_back(std::move(object));
    }
    const json document = {
        {"format", FORMAT_NAME},
        {"version", FETCH_CACHE_VERSION},
        {"source", cache.view.source},
        {"time_frame", cache.view.timeframe},
        {"start", date_value(cache.view.start)},
        {"end", date_value(cache.view.end)},
        {"fetched_at", cache.fetched_at.time_since_epoch().count()},
        {"rows", std::move(rows)},
    };
    // One space of indent, with non-ASCII characters written as they are. The library's default
    // handler would throw on invalid UTF-8 and lose the whole cache over one bad text; the price
    // of replacing is that such a text does not read back unchanged.
    return document.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

// The format is checked before the version, so that foreign JSON is not reported as a file of
// another version.
CachedFetch decode_fetch_cache(std::string_view text) {
    json document;
    try {
        document = parse_bounded_json(text, MAX_CACHE_DEPTH);
    } catch (const JsonTooDeep&) {
        damaged("nested too deep");
    } catch (const json::exception&) {
        damaged("not JSON");
    }
    if (!document.is_object()) {
        damaged("not a JSON object");
    }
    const auto format = document.find("format");
    // A value that is not text compares unequal, so it needs no check of its own kind.
    if (format == document.end() || *format != FORMAT_NAME) {
        throw FetchCacheError("the saved events are not in this program's format");
    }
    const json& version = member(document, "version");
    // Must be a whole number: 1.0 is refused and named as "format 1.0", while the text "1" is
    // named only by its kind, "format string".
    if (!version.is_number_integer() || version.get<long long>() != FETCH_CACHE_VERSION) {
        // Only a number is named: any other value could be as long as the file.
        throw FetchCacheError("the saved events were written by another version (format " +
                              (version.is_number() ? version.dump() : version.type_name()) + ")");
    }
    CachedFetch cache;
    cache.view.source = text_member(document, "source");
    cache.view.timeframe = text_member(document, "time_frame");
    cache.view.start = date_member(document, "start");
    cache.view.end = date_member(document, "end");
    const json& fetched_at = member(document, "fetched_at");
    // The bounds are checked before the count becomes a moment. An unsigned number too large for
    // long long turns negative in the conversion and is refused by the first bound.
    if (!fetched_at.is_number_integer() || fetched_at.get<long long>() < 0 ||
        fetched_at.get<long long>() > LATEST_SECOND) {
        damaged("fetched_at is not a moment");
    }
    cache.fetched_at = std::chrono::sys_seconds{std::chrono::seconds{fetched_at.get<long long>()}};
    const json& rows = member(document, "rows");
    if (!rows.is_array()) {
        damaged("rows is not a list");
    }
    cache.rows.reserve(rows.size());
    // One damaged row throws and gives up the whole cache, so a shortened list is never shown as
    // complete.
    for (const json& row : rows) {
        cache.rows.push_back(read_row(row));
    }
    return cache;
}

// Example: "Today" fetched on 9 March does not answer "Today" on 10 March, but typed dates of 1 to
// 5 March match on whichever day they are asked for again.
bool cache_matches_view(const CachedFetch& cache, const FetchedView& view, CalendarDate fetched_on,
                        CalendarDate today) {
    if (cache.view.source != view.source || cache.view.timeframe != view.timeframe) {
        return false;
    }
    if (view.timeframe == SPECIFIC_DATES_LABEL) {
        // Both dates must be given: two missing dates would compare equal, yet a view without them
        // matches nothing.
        return view.start && view.end && cache.view.start == view.start &&
               cache.view.end == view.end;
    }
    return fetched_on == today;
}

// Taking off the floored day leaves a time from 0:00 to under 24 hours, also for moments before
// 1970. Seconds are dropped: 10:42:59 gives "10:42", five characters and the closing null in a
// buffer of eight.
std::string clock_text(std::chrono::local_seconds moment) {
    const std::chrono::hh_mm_ss time{moment - std::chrono::floor<std::chrono::days>(moment)};
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()));
    return text;
}

// Tried from the smallest unit up, so each branch knows the age reaches its unit: 119 seconds give
// "1 minute ago" and 47 hours give "1 day ago". A negative age, as after the clock was set back,
// reads "less than a minute ago".
std::string age_text(std::chrono::seconds age) {
    using namespace std::chrono;
    auto counted = [](long long amount, const char* unit) {
        return std::to_string(amount) + " " + unit + (amount == 1 ? "" : "s") + " ago";
    };
    if (age < minutes{1}) {
        return "less than a minute ago";
    }
    if (age < hours{1}) {
        return counted(floor<minutes>(age).count(), "minute");
    }
    if (age < days{1}) {
        return counted(floor<hours>(age).count(), "hour");
    }
    return counted(floor<days>(age).count(), "day");
}

// Both moments must be wall-clock times of the same zone, since their days are compared and their
// difference is the age shown.
std::string cached_fetch_status(std::chrono::local_seconds fetched,
                                std::chrono::local_seconds now) {
    using std::chrono::floor;
    const auto fetched_day = floor<std::chrono::days>(fetched);
    std::string when = "at " + clock_text(fetched);
    // The calendar day decides, not the age: fetched at 23:50 on 9 March and shown at 00:10 the
    // next day, it reads "on 2026-03-09 at 23:50 (20 minutes ago)".
    if (fetched_day != floor<std::chrono::days>(now)) {
        when = "on " + iso_text(CalendarDate{fetched_day}) + " " + when;
    }
    return "Showing events fetched " + when + " (" + age_text(now - fetched) +
           "). Press F5 to refresh.";
}

} // namespace tidewell
