#pragma once

#include "app/window/tidewell_app.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QTableView;

namespace tidewell::test {

// Drives a window as its user does and reads what the user sees, so that tests, benchmarks
// and tools reach the window through this one place instead of through its members.
class WindowDriver {
public:
    explicit WindowDriver(TidewellApp& window)
        : window_(window) {}

    // Runs what "Fetch events" runs, also while the button is held, as a shortcut may.
    void press_fetch();
    bool fetching() const;
    // Processes events until the running fetch is over; false when it outlives `limit`.
    bool wait_for_fetch(std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Fetches with the current choices and waits for the outcome; throws when it never comes.
    void fetch_and_wait();
    // A fetch that brought `rows` ends.
    void finish_fetch(std::vector<EventRow> rows);
    // Rows arrive as a fetch (or, with `refresh`, an automatic refresh) hands them over.
    void show_rows(std::vector<EventRow> rows, bool refresh = false);
    // Processes events until every surprise look-up has answered; false when one outlives
    // `limit`.
    bool wait_for_surprises(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Runs `then` each time a look-up has answered and the window has taken its answer.
    void on_surprise_answer(std::function<void()> then);
    // The loaded rows' surprises arrive as a look-up of the archive hands them over.
    void give_surprises(const std::vector<std::optional<double>>& surprises);

    // Picks an entry of the source or time-frame menu, as a click on it does (a pick fetches).
    void pick_source(std::string_view label);
    void pick_time_frame(std::string_view label);
    // Writes the menu's value without the pick's command, as a restored view does; the value
    // need not be an entry.
    void preset_source(std::string label);
    void preset_time_frame(std::string label);
    // Enables the date entries for "Specific dates" and disables them otherwise.
    void update_date_entries();
    void set_dates(const std::string& start, const std::string& end);
    void type_search(const std::string& text);
    std::string source() const;
    std::string time_frame() const;
    std::string search() const;

    // The results table, for what only its widget shows (selection, geometry, pixels).
    QTableView* table() const;
    // A click on a column heading: sorts by it, or turns the order round.
    void click_heading(std::string_view title);
    // The entries of the headings' context menu, whether each is ticked, and a click on one.
    std::vector<std::pair<std::string, bool>> heading_menu() const;
    void click_heading_menu(std::string_view entry);
    bool column_shown(std::string_view title) const;
    // Ticks or clears "Surprises only", and sets its threshold, as the user does.
    void set_surprises_only(bool on);
    void set_surprise_threshold(double deviations);
    std::string sort_key() const;
    bool sort_reverse() const;
    // The texts of the table's shown columns, row by row; one column's texts by its title.
    std::vector<std::vector<std::string>> texts() const;
    std::vector<std::string> column(std::string_view title) const;
    // Rests the mouse on a cell of the table (rows as the table shows them) until its tooltip
    // is asked for, as the desktop does; returns the tooltip's text ("" when none shows).
    std::string hover(int row, std::string_view column);
    // The text of the tooltip showing, "" when none does.
    std::string tooltip() const;
    // Processes events until the releases the hovered rows asked for are read and taken;
    // false when they outlive `limit`.
    bool wait_for_row_history(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // The rows the last fetch brought, and the same rows as shown.
    const window::LoadedRows& rows() const;

    std::string status() const;
    std::string count() const;
    // The key in use, whether the Settings page shows it in clear, and the key each client
    // sends.
    std::string api_key() const;
    // Puts a key into use as the window does with the saved key at start.
    void activate_key(const std::string& key);
    bool key_shown() const;
    std::string site_client_key() const;
    std::string widget_client_key() const;

    void export_csv();

private:
    TidewellApp& window_;
};

inline WindowDriver drive(TidewellApp& window) {
    return WindowDriver(window);
}

} // namespace tidewell::test
