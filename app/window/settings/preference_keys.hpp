#pragma once

#include <QByteArray>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tidewell::window {

// Every value the preferences file holds. The view, the display choices, the alert choices and
// the calendar-file choice are read and written by these names only.
enum class PreferenceKey {
    window_geometry,
    view_source,
    view_time_frame,
    view_start_date,
    view_end_date,
    view_sort_column,
    view_sort_descending,
    view_refresh,
    widget_currencies,
    widget_time_zone,
    impacts_off,
    currencies_off,
    currencies_known,
    new_currencies,
    surprises_only,
    surprise_threshold,
    show_times_in,
    clock_format,
    column_widths,
    surprise_column,
    alerts_high_impact,
    alerts_currencies,
    alerts_lead_minutes,
    alerts_watched,
    alerts_keep_in_tray,
    alerts_refresh_offered,
    calendar_file_enabled,
    calendar_file_path,
};

enum class PreferenceType {
    text,            // std::string
    flag,            // bool, written "true" or "false"
    number,          // int
    list,            // std::vector<std::string>
    bytes,           // QByteArray, as QSettings writes @ByteArray
    numbers_by_name, // std::map<std::string, int>: a group whose keys are names
};

using PreferenceValue = std::variant<std::string, bool, int, std::vector<std::string>, QByteArray,
                                     std::map<std::string, int>>;

// How a list is written: as one text with its items joined by commas (split again on reading),
// or as QSettings writes a list ("USD, EUR"; the items are trimmed on reading).
enum class ListForm { one_text, items };

// What a value this program does not write gives, besides the key's default.
enum class Refusal {
    warn,       // the key is named in the start-up warning
    quiet,      // nothing more
    drop_items, // lists: each item that fails its check, or lies past the limit, drops alone
};

struct PreferenceEntry {
    PreferenceKey key;
    std::string_view name; // "view/source"; for numbers_by_name the group, "column_widths"
    PreferenceType type;
    PreferenceValue fallback;
    // Whether a value read is one this program writes: a text, a number, one item of a list, or
    // one name with its number (a map of one entry). Empty: any value of the type.
    std::function<bool(const PreferenceValue&)> check{};
    std::size_t most_items = 0; // lists: more items than this are refused (or dropped)
    ListForm list_form = ListForm::one_text;
    Refusal refusal = Refusal::warn;
    // Texts of an older form still read, as the value they stand for (a menu label kept before
    // keys were); written in the current form by the next save.
    std::function<std::optional<std::string>(std::string_view)> earlier_form{};
};

// The entry of a key; every key has one.
const PreferenceEntry& preference_entry(PreferenceKey key);

} // namespace tidewell::window
