#pragma once

#include "app/window/tidewell_app.hpp"
#include "support/local_server.hpp"
#include "support/scratch_files.hpp"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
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

// A scraping-service stand-in on 127.0.0.1: answers widget addresses with the JSON-wrapped
// widget page and every other address with the calendar-site markup. While held, answers
// wait until released (or until the stand-in goes).
class ScrapingStandIn {
public:
    ScrapingStandIn();
    ~ScrapingStandIn();

    void set_widget_page(std::string page);
    void set_site_page(std::string page);
    void hold();
    // Holds only the answers for page addresses that contain `fragment`.
    void hold_pages(std::string fragment);
    // Lets every held answer go.
    void release();
    // Answers every request with this status and a short body; 200 restores the pages.
    void set_status(int status);

    // Base addresses that send every request here; the site and widget addresses are only
    // names inside the requests and are never contacted.
    base::Endpoints endpoints() const;
    std::vector<std::string> requested_pages() const;
    std::vector<std::string> authorizations() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::vector<std::string> held_fragments_;
    bool closing_ = false;
    int status_ = 200;
    std::string widget_page_;
    std::string site_page_;
    LocalServer server_; // last: stops (and lets held answers go) before the rest is gone
};

inline constexpr const char* WIDGET_BASE = "http://127.0.0.1:9/widget";
inline constexpr const char* SITE_BASE = "http://127.0.0.1:9/site";

// Processes events until `done` holds or the time runs out; the result of `done`.
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(20));

// A window with its own settings folder, pointed at a stand-in; optionally with a saved key.
struct WindowUnderTest {
    explicit WindowUnderTest(const std::string& saved_key = {},
                             const std::string& startup_warnings = {});

    TempFolder folder;
    TempFolder view_folder; // the remembered view and the kept fetch, apart from the key
    ScrapingStandIn service;
    std::filesystem::path settings_path;
    std::filesystem::path preferences_path;
    std::unique_ptr<TidewellApp> window;

    // Starts a fetch with the current choices and waits until its outcome is shown.
    void fetch_and_wait();
    // The table's texts, row by row.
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
