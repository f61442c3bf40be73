#pragma once

#include "app/window/tidewell_app.hpp"
#include "support/scraping_service.hpp"
#include "support/scratch_files.hpp"
#include "window_driver.hpp"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tidewell::test {

// The application object shared by every test of the program, on the offscreen platform.
QApplication& qt_application();

// One event row of a calendar-widget page.
struct WidgetEvent {
    std::string date_heading; // "Tuesday, Mar 10"; empty: no heading row before it
    std::string time;         // "14:30"
    std::string country;
    std::string currency;
    std::string event;
    std::string actual;
    std::string consensus;
    std::string previous;
};

// An event row with the widget's volatility column.
struct RatedWidgetEvent {
    WidgetEvent event;
    std::string volatility; // "1" to "3"; empty: an empty cell
};

// Calendar-widget markup holding the events in order; the rated ones with a volatility column.
std::string widget_page(const std::vector<WidgetEvent>& events);
std::string rated_widget_page(const std::vector<RatedWidgetEvent>& events);

// The machine's local moment at a UTC instant, for pinning the clock at one instant whatever
// zone the tests run in.
std::chrono::local_seconds local_moment_of(std::chrono::sys_seconds instant);

// Processes events until `done` holds or the time runs out; the result of `done`.
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(20));

// A window with its own settings folder, pointed at the scraping stand-in; optionally with a
// saved key.
struct WindowUnderTest {
    explicit WindowUnderTest(const std::string& saved_key = {},
                             const std::string& startup_warnings = {});

    TempFolder folder;
    TempFolder view_folder; // the remembered view and the kept fetch, apart from the key
    ScrapingService service;
    std::filesystem::path settings_path;
    std::filesystem::path preferences_path;
    std::unique_ptr<TidewellApp> window;

    WindowDriver driver() const { return WindowDriver(*window); }
    // Starts a fetch with the current choices and waits until its outcome is shown.
    void fetch_and_wait();
    // The texts of the table's shown columns, row by row.
    std::vector<std::vector<std::string>> table() const;
    std::vector<std::string> column(const std::string& title) const;
};

std::string status_text(const TidewellApp& window);
std::string colour_name(const QColor& colour);
// Whether `label` draws its text as written: it must look exactly like a plain-text label with
// the same text, font, colours and place.
bool drawn_as_written(QLabel* label);
// The text the visible tooltip shows: Qt reads it as markup when it looks like markup.
std::string shown_tooltip_text();

} // namespace tidewell::test
