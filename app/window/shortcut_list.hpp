#pragma once

#include <array>
#include <string_view>

namespace tidewell::window {

// One line of the "Keyboard shortcuts" list.
struct ShortcutEntry {
    // The keys as QKeySequence writes them in its portable form; alternatives joined by " or ".
    std::string_view keys;
    std::string_view action;
};

// Every key the window answers to, in the order the list shows them. The README's table of
// shortcuts follows this one.
inline constexpr std::array<ShortcutEntry, 9> WINDOW_SHORTCUTS = {{
    {"F5 or Ctrl+R", "Fetch events for the chosen source and time frame"},
    {"Esc", "Cancel a running fetch; in the search box, clear the search"},
    {"Ctrl+F", "Go to the search box"},
    {"Ctrl+E", "Export the visible rows as CSV"},
    {"Enter", "In the table, open the history of the row's indicator"},
    {"Ctrl+B", "In the table, turn the alert on the row's indicator on or off"},
    {"Enter", "In a date entry, fetch events; in the API key entry, apply the key"},
    {"F1", "Show this list of keyboard shortcuts"},
    {"Ctrl+Q", "Quit Tidewell, also when it is kept in the tray"},
}};

} // namespace tidewell::window
