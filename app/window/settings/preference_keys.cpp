/*
 * Holds the rules for each value in the preferences file: its name, type, fallback, and which
 * saved values are accepted. `make_entries` builds the table once, using small factories that turn
 * lists of choices into checks and into converters for older menu labels. `preference_entry` hands
 * out references into that table. `Preferences::read` runs the checks on what it finds and uses
 * the fallback where a value is refused, while `Preferences::set` takes only the name, type and
 * list form from here and checks nothing.
 */
#include "app/window/settings/preference_keys.hpp"

#include "app/core/alerts/alert_settings.hpp"
#include "app/core/rows/event_facets.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/rows/watch_key.hpp"
#include "app/core/zones/clock_format.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/core/zones/widget_time_zones.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/table/surprise_threshold.hpp"
#include "app/window/table/table_columns.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

namespace tidewell::window {
namespace {

// The limits are inclusive. Those on texts count bytes, not characters, because they are compared
// with `std::string::size`; the list limit counts items and the width limit bounds one column.
constexpr std::size_t DATE_TEXT_LIMIT = 64;
constexpr std::size_t CURRENCY_CODE_LIMIT = 16;
constexpr std::size_t CURRENCY_LIST_LIMIT = 500;
constexpr std::size_t PATH_LIMIT = 4096;
constexpr int COLUMN_MAX_WIDTH = 4000;

using Check = std::function<bool(const PreferenceValue&)>;

// Throws `std::bad_variant_access` when the value is not a text, so only entries of type text or
// list may use checks built on it. For a list, `Preferences::read` passes one item at a time, each
// as a text.
const std::string& text_of(const PreferenceValue& value) {
    return std::get<std::string>(value);
}

// A text of at most `limit` bytes.
Check text_up_to(std::size_t limit) {
    return [limit](const PreferenceValue& value) { return text_of(value).size() <= limit; };
}

// One of the texts `allowed` holds.
template <typename Range>
Check one_of(const Range& allowed) {
    // The texts are copied into the check, so `allowed` may be a temporary such as the result of
    // `members`. The check lives as long as the table, far longer than the call that makes it.
    std::vector<std::string> texts(std::begin(allowed), std::end(allowed));
    return [texts = std::move(texts)](const PreferenceValue& value) {
        return std::ranges::find(texts, text_of(value)) != texts.end();
    };
}

template <typename Range, typename Member>
std::vector<std::string> members(const Range& range, Member member) {
    std::vector<std::string> texts;
    for (const auto& item : range) {
        // `std::invoke` lets `member` be a pointer to a data member, as for `SourceChoice::saved`,
        // or a plain function, as for `clock_format_key`.
        texts.emplace_back(std::invoke(member, item));
    }
    return texts;
}

// Bounds the length only: 1 to 16 bytes of any content. "USD" passes, while an empty item, as
// "USD,,EUR" gives between its commas, fails and has the whole list refused.
bool currency_code(const PreferenceValue& value) {
    const std::string& code = text_of(value);
    return !code.empty() && code.size() <= CURRENCY_CODE_LIMIT;
}

// `NOT_RATED` is accepted besides the members of `IMPACT_LEVELS`, which is why the entry for
// `impacts_off` allows one item more than that list holds.
bool impact_level(const PreferenceValue& value) {
    const std::string& level = text_of(value);
    return level == FilterPanel::NOT_RATED ||
           std::ranges::find(IMPACT_LEVELS, level) != IMPACT_LEVELS.end();
}

// The key of a menu label, as `choices` pair them.
template <typename Range, typename Label, typename Key>
std::function<std::optional<std::string>(std::string_view)> label_to_key(const Range& choices,
                                                                         Label label, Key key) {
    // `choices` is captured by reference, unlike in `one_of`, so it must live as long as the
    // table. Pass a constant with static lifetime here, never a temporary. A text that matches no
    // label gives nullopt, and `Preferences::read` then refuses the value.
    return [&choices, label, key](std::string_view text) -> std::optional<std::string> {
        for (const auto& choice : choices) {
            if (std::invoke(label, choice) == text) {
                return std::string(std::invoke(key, choice));
            }
        }
        return std::nullopt;
    };
}

// Goes from label to mode to key, since no table of pairs is at hand to give to `label_to_key`. A
// label without a mode gives nullopt.
std::optional<std::string> refresh_label_to_key(std::string_view text) {
    const std::optional<RefreshMode> mode = refresh_mode_for(text);
    return mode ? std::optional<std::string>(key_of(*mode)) : std::nullopt;
}

// The alternative held by each `.fallback` must match its `.type`: `Preferences::read` returns the
// fallback without passing it through the check, and callers take it out by type. An entry without
// `.check` accepts any value of its type, and a list without `.most_items` has no limit on its
// length.
std::vector<PreferenceEntry> make_entries() {
    using enum PreferenceKey;
    using enum PreferenceType;
    // "_date" is added by hand because it is the fallback of `view_sort_column`; without it here,
    // the default sort would be refused when read back after a save.
    std::vector<std::string> sort_keys = {"_date"};
    sort_keys.insert(sort_keys.end(), TABLE_COLUMNS.begin(), TABLE_COLUMNS.end());
    const std::array clock_formats = {ClockFormat::published, ClockFormat::twenty_four_hour,
                                      ClockFormat::twelve_hour};

    const std::vector<std::string> no_items;
    return {
        {.key = window_geometry,
         .name = "window/geometry",
         .type = bytes,
         .fallback = QByteArray{},
         .refusal = Refusal::quiet},
        {.key = view_source,
         .name = "view/source",
         .type = text,
         .fallback = std::string(DEFAULT_SOURCE.saved),
         .check = one_of(members(SOURCE_CHOICES, &SourceChoice::saved)),
         .earlier_form = label_to_key(SOURCE_CHOICES, &SourceChoice::label, &SourceChoice::saved)},
        {.key = view_time_frame,
         .name = "view/time_frame",
         .type = text,
         .fallback = std::string(DEFAULT_TIMEFRAME.key),
         .check = one_of(members(TIMEFRAME_CHOICES, &TimeframeChoice::key)),
         .earlier_form =
             label_to_key(TIMEFRAME_CHOICES, &TimeframeChoice::label, &TimeframeChoice::key)},
        {.key = view_start_date,
         .name = "view/start_date",
         .type = text,
         .fallback = std::string(),
         .check = text_up_to(DATE_TEXT_LIMIT)},
        {.key = view_end_date,
         .name = "view/end_date",
         .type = text,
         .fallback = std::string(),
         .check = text_up_to(DATE_TEXT_LIMIT)},
        {.key = view_sort_column,
         .name = "view/sort_column",
         .type = text,
         .fallback = std::string("_date"),
         .check = one_of(sort_keys)},
        {.key = view_sort_descending,
         .name = "view/sort_descending",
         .type = flag,
         .fallback = false},
        {.key = view_refresh,
         .name = "view/refresh",
         .type = text,
         .fallback = std::string(REFRESH_KEYS.front()),
         .check = one_of(REFRESH_KEYS),
         .earlier_form = refresh_label_to_key},
        {.key = widget_currencies,
         .name = "fetch/widget_currencies",
         .type = text,
         .fallback = std::string(WIDGET_CURRENCY_CHOICES.front().key),
         .check = one_of(members(WIDGET_CURRENCY_CHOICES, &WidgetCurrencyChoice::key))},
        {.key = widget_time_zone,
         .name = "fetch/widget_time_zone",
         .type = text,
         .fallback = std::string(DEFAULT_WIDGET_TIME_ZONE),
         .check = one_of(members(widget_time_zones(), &WidgetTimeZone::windows_name))},
        {.key = impacts_off,
         .name = "filters/impacts_off",
         .type = list,
         .fallback = no_items,
         .check = impact_level,
         .most_items = IMPACT_LEVELS.size() + 1},
        {.key = currencies_off,
         .name = "filters/currencies_off",
         .type = list,
         .fallback = no_items,
         .check = currency_code,
         .most_items = CURRENCY_LIST_LIMIT},
        {.key = currencies_known,
         .name = "filters/currencies_known",
         .type = list,
         .fallback = no_items,
         .check = currency_code,
         .most_items = CURRENCY_LIST_LIMIT},
        {.key = new_currencies,
         .name = "filters/new_currencies",
         .type = text,
         .fallback = std::string("hidden"),
         .check = one_of(std::array{"shown", "hidden"})},
        {.key = surprises_only, .name = "filters/surprises_only", .type = flag, .fallback = false},
        {.key = surprise_threshold,
         .name = "filters/surprise_threshold",
         .type = text,
         .fallback = surprise_threshold_text(SURPRISE_THRESHOLD_DEFAULT),
         .check =
             [](const PreferenceValue& value) {
                 // Parsed only to see whether it can be; the preference stays a text, and whoever
                 // uses it parses it again.
                 return surprise_threshold_from_text(text_of(value)).has_value();
             }},
        // A zone this ICU does not know shows the times as published, without a word.
        {.key = show_times_in,
         .name = "display/show_times_in",
         .type = text,
         .fallback = std::string("published"),
         .check =
             [](const PreferenceValue& value) {
                 // As with the threshold, the parsed result is discarded and the text itself is
                 // what `read` returns.
                 return parse_show_times_in(text_of(value)).has_value();
             },
         .refusal = Refusal::quiet},
        {.key = clock_format,
         .name = "display/clock_format",
         .type = text,
         .fallback = std::string(clock_format_key(ClockFormat::published)),
         .check = one_of(members(clock_formats, clock_format_key))},
        {.key = column_widths,
         .name = "column_widths",
         .type = numbers_by_name,
         .fallback = std::map<std::string, int>{},
         .check =
             [](const PreferenceValue& value) {
                 // Needs a map with at least one entry, since `begin` is dereferenced at once.
                 // `Preferences::read` calls this once for each name, with a map of exactly one,
                 // so a bad width costs only its own column.
                 const auto& [title, width] = *std::get<std::map<std::string, int>>(value).begin();
                 // The name must be a current table column, so the width of a column no longer in
                 // the table is refused. Both bounds are inclusive: 4000 passes and 4001 does not.
                 return std::ranges::find(TABLE_COLUMNS, title) != TABLE_COLUMNS.end() &&
                        width >= COLUMN_MIN_WIDTH && width <= COLUMN_MAX_WIDTH;
             }},
        {.key = surprise_column, .name = "view/surprise_column", .type = flag, .fallback = false},
        {.key = alerts_high_impact, .name = "alerts/high_impact", .type = flag, .fallback = false},
        {.key = alerts_currencies,
         .name = "alerts/currencies",
         .type = list,
         .fallback = no_items,
         .check = currency_code,
         .most_items = CURRENCY_LIST_LIMIT,
         .list_form = ListForm::items},
        {.key = alerts_lead_minutes,
         .name = "alerts/lead_minutes",
         .type = number,
         .fallback = DEFAULT_ALERT_LEAD,
         .check =
             [](const PreferenceValue& value) {
                 // Only the listed leads count; a number that lies between two of them is refused
                 // rather than rounded.
                 return std::ranges::find(ALERT_LEADS, std::get<int>(value)) != ALERT_LEADS.end();
             }},
        // Each watch stands alone: an entry that cannot be used drops itself, not the others.
        {.key = alerts_watched,
         .name = "alerts/watched",
         .type = list,
         .fallback = no_items,
         .check = [](const PreferenceValue& value) { return watch_key_fits(text_of(value)); },
         .most_items = WATCHED_LIMIT,
         .list_form = ListForm::items,
         .refusal = Refusal::drop_items},
        {.key = alerts_keep_in_tray,
         .name = "alerts/keep_in_tray",
         .type = flag,
         .fallback = false},
        {.key = alerts_refresh_offered,
         .name = "alerts/refresh_offered",
         .type = flag,
         .fallback = false},
        {.key = calendar_file_enabled,
         .name = "calendar_file/enabled",
         .type = flag,
         .fallback = false},
        // Empty: the default file beside the kept fetch.
        {.key = calendar_file_path,
         .name = "calendar_file/path",
         .type = text,
         .fallback = std::string(),
         .check =
             [](const PreferenceValue& value) {
                 // An empty text passes as the choice of the default file. Otherwise the path must
                 // be absolute and end in a file name: "/home/me/events.ics" passes, while
                 // "events.ics" and "/home/me/" are refused.
                 const std::string& text = text_of(value);
                 const std::filesystem::path path(text);
                 return text.empty() ||
                        (text.size() <= PATH_LIMIT && path.is_absolute() && path.has_filename());
             }},
    };
}

} // namespace

const PreferenceEntry& preference_entry(PreferenceKey key) {
    // Built at the first call and never changed afterwards, so the references returned stay valid
    // until the program ends.
    static const std::vector<PreferenceEntry> entries = make_entries();
    // The result of the search is dereferenced without a test for the end, so a new
    // `PreferenceKey` needs its entry in `make_entries` before anything asks for it.
    return *std::ranges::find(entries, key, &PreferenceEntry::key);
}

} // namespace tidewell::window
