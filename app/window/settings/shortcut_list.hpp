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
// shortcuts is this one with each action starting in small letters.
inline constexpr std::array<ShortcutEntry, 15> WINDOW_SHORTCUTS = {{
    {"F5 or Ctrl+R", "Fetch events for the chosen source and time frame"},
    {"Esc", "Cancel a running fetch; in the search box, clear the search"},
    {"Alt+1 or Alt+2 or Alt+3", "Event source FX Street, Forex Factory or Both, and fetch"},
    {"Ctrl+1 or Ctrl+2 or Ctrl+3 or Ctrl+4",
     "Time frame Today, This week, This month or Specific dates, as picked in its menu"},
    {"Alt+Left or Alt+Right",
     "Fetch the previous or next week, month or day; the date entries move with it"},
    {"Ctrl+H", "Toggle High only: the high-impact rows alone, or every impact again"},
    {"Ctrl+N", "Go to the next release: select its row and scroll to it"},
    {"Ctrl+F", "Go to the search box"},
    {"Ctrl+E", "Export the visible rows as CSV"},
    {"Enter", "In the table, open the history of the row's indicator"},
    {"Ctrl+B", "In the table, turn the alert on the row's indicator on or off"},
    {"Enter", "In a date entry, fetch events; in the API key entry, apply the key"},
    {"Alt+Down", "In a date entry, pick the date from a calendar"},
    {"F1", "Show this list of keyboard shortcuts"},
    {"Ctrl+Q", "Quit Tidewell, also when it is kept in the tray"},
}};

} // namespace tidewell::window
