// The saved view as a view on the preferences: the menus' labels in the window, their keys in
// the file.
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/window/settings/preferences.hpp"
#include "app/window/table/surprise_threshold.hpp"

#include <algorithm>

namespace tidewell::window {
namespace {

// Caps the currencies_known list that write_view stores. It has to agree with the length the
// reader accepts, so change the two together.
constexpr std::size_t CURRENCIES_KNOWN_LIMIT = 500;

// Matches the stored key exactly. A key not in the table gives the default's label, so the
// window's menu is handed one of its own entries whatever the file held.
std::string source_label(std::string_view key) {
    const auto found = std::ranges::find(SOURCE_CHOICES, key, &SourceChoice::saved);
    return std::string(found != SOURCE_CHOICES.end() ? found->label : DEFAULT_SOURCE.label);
}

// The reverse of source_label. A label not in the table is stored as the default's key, so menu
// text itself does not reach the file.
std::string source_key(std::string_view label) {
    const auto found = std::ranges::find(SOURCE_CHOICES, label, &SourceChoice::label);
    return std::string(found != SOURCE_CHOICES.end() ? found->saved : DEFAULT_SOURCE.saved);
}

std::string timeframe_label(std::string_view key) {
    const auto found = std::ranges::find(TIMEFRAME_CHOICES, key, &TimeframeChoice::key);
    return std::string(found != TIMEFRAME_CHOICES.end() ? found->label : DEFAULT_TIMEFRAME.label);
}

// REFRESH_KEYS and REFRESH_CHOICES are matched by position: a key found at index 2 gives the label
// at index 2. An entry added, removed or moved in one needs the same change in the other, or saved
// keys come back as the wrong label. An unknown key gives the first label.
std::string refresh_label(std::string_view key) {
    const auto found = std::ranges::find(REFRESH_KEYS, key);
    return std::string(found != REFRESH_KEYS.end()
                           ? REFRESH_CHOICES[static_cast<std::size_t>(found - REFRESH_KEYS.begin())]
                           : REFRESH_CHOICES.front());
}

std::string refresh_key(std::string_view label) {
    const auto found = std::ranges::find(REFRESH_CHOICES, label);
    return std::string(found != REFRESH_CHOICES.end()
                           ? REFRESH_KEYS[static_cast<std::size_t>(found - REFRESH_CHOICES.begin())]
                           : REFRESH_KEYS.front());
}

} // namespace

PreferencesRead Preferences::read_view() const {
    PreferencesRead read;
    if (unreadable()) {
        read.warning = "Saved preferences could not be read from " + location() + " (" +
                       *unreadable() + "); the defaults are used.";
        return read;
    }
    // Both early returns leave `view` at its member defaults and skip the per-key warning, since
    // no single key is to blame.
    if (damaged()) {
        read.warning =
            "Saved preferences in " + location() + " are damaged; the defaults are used.";
        return read;
    }

    using enum PreferenceKey;
    // One reader serves every key below, so the names it refuses gather in one list and end up in
    // a single warning.
    KeyReader reading(*this);
    SavedView& view = read.view;
    view.geometry = reading.get<QByteArray>(window_geometry);
    view.source = source_label(reading.get<std::string>(view_source));
    view.timeframe = timeframe_label(reading.get<std::string>(view_time_frame));
    view.start_date = reading.get<std::string>(view_start_date);
    view.end_date = reading.get<std::string>(view_end_date);
    view.sort_key = reading.get<std::string>(view_sort_column);
    view.sort_reverse = reading.get<bool>(view_sort_descending);
    view.refresh = refresh_label(reading.get<std::string>(view_refresh));
    view.widget_currencies = reading.get<std::string>(widget_currencies);
    view.widget_time_zone = reading.get<std::string>(widget_time_zone);
    view.impacts_off = reading.get<std::vector<std::string>>(impacts_off);
    view.currencies_off = reading.get<std::vector<std::string>>(currencies_off);
    view.currencies_known = reading.get<std::vector<std::string>>(currencies_known);
    // Only the exact word "hidden" gives true; write_view stores "hidden" or "shown".
    view.hide_new_currencies = reading.get<std::string>(new_currencies) == "hidden";
    view.surprises_only = reading.get<bool>(surprises_only);
    // The threshold is stored as text, so it is parsed again after the key's own check, and text
    // that gives no number falls back to the default.
    view.surprise_threshold =
        surprise_threshold_from_text(reading.get<std::string>(surprise_threshold))
            .value_or(SURPRISE_THRESHOLD_DEFAULT);
    view.surprise_column = reading.get<bool>(surprise_column);
    view.show_times_in =
        parse_show_times_in(reading.get<std::string>(show_times_in)).value_or(ShowTimesIn{});
    view.clock_format = clock_format_from_key(reading.get<std::string>(clock_format))
                            .value_or(ClockFormat::published);
    view.column_widths = reading.get<std::map<std::string, int>>(column_widths);
    // Has to follow the last get: names refused by a later one would be missing from the warning.
    read.warning = refused_values_warning(*this, reading.refused());
    return read;
}

// Turns the labels back into keys and stages each value with set; the file is touched only by the
// save at the end, so the whole view is written in one go.
std::optional<std::string> Preferences::write_view(const SavedView& view) {
    using enum PreferenceKey;
    set(window_geometry, view.geometry);
    set(view_source, source_key(view.source));
    set(view_time_frame,
        std::string(timeframe_key(view.timeframe).value_or(DEFAULT_TIMEFRAME.key)));
    set(view_start_date, view.start_date);
    set(view_end_date, view.end_date);
    set(view_sort_column, view.sort_key);
    set(view_sort_descending, view.sort_reverse);
    set(view_refresh, refresh_key(view.refresh));
    set(widget_currencies, view.widget_currencies);
    set(widget_time_zone, view.widget_time_zone);
    set(impacts_off, view.impacts_off);
    set(currencies_off, view.currencies_off);
    // Past the limit a list would read back as damaged; the codes switched off come first.
    std::vector<std::string> known = view.currencies_off;
    // The list starts as the switched-off codes and gains the other known ones: off {JPY} with
    // known {EUR, JPY, USD} gives JPY, EUR, USD. At the limit the codes that lose their place are
    // therefore ones still switched on.
    for (const std::string& code : view.currencies_known) {
        if (known.size() >= CURRENCIES_KNOWN_LIMIT) {
            break;
        }
        if (std::find(known.begin(), known.end(), code) == known.end()) {
            known.push_back(code);
        }
    }
    // Cuts only when the switched-off codes alone exceed the limit, as the loop adds none past it.
    // The min matters for short lists: a plain resize to 500 would pad 30 codes with 470 empty
    // strings.
    known.resize(std::min(known.size(), CURRENCIES_KNOWN_LIMIT));
    set(currencies_known, known);
    set(new_currencies, std::string(view.hide_new_currencies ? "hidden" : "shown"));
    set(surprises_only, view.surprises_only);
    set(surprise_threshold, surprise_threshold_text(view.surprise_threshold));
    set(surprise_column, view.surprise_column);
    set(show_times_in, show_times_in_text(view.show_times_in));
    set(clock_format, std::string(clock_format_key(view.clock_format)));
    set(column_widths, view.column_widths);
    return save();
}

} // namespace tidewell::window
