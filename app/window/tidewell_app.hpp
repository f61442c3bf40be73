#pragma once

#include "app/core/fetch/both_sources.hpp"
#include "app/core/zones/clock_format.hpp"
#include "app/core/rows/currency_choices.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/fetch/fetch_cache.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/past_rows.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/core/zones/widget_time_zones.hpp"
#include "app/window/alert_preferences.hpp"
#include "app/window/calendar_file.hpp"
#include "app/window/country_width.hpp"
#include "app/window/fetch_result_queue.hpp"
#include "app/window/loaded_rows.hpp"
#include "app/window/observable_text.hpp"
#include "base/endpoints.hpp"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QShortcut;
class QSystemTrayIcon;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class QTimer;
class QToolButton;

namespace orrery {
class ForexFactory;
}
namespace quillon {
class Quillon;
}

namespace tidewell {

namespace window {
class AlertBanner;
class AlertCenter;
class DayBands;
class EventTableModel;
class FetchController;
class FetchGate;
class FilterPanel;
class HistoryPane;
class Preferences;
class ShortcutsDialog;
} // namespace window

// Where the window's clients send their requests and where the key is kept. Tests point both
// at their own server and folder.
struct WindowSetup {
    // Spelled out so that setups naming only the first members stay complete.
    WindowSetup(base::Endpoints endpoints_ = base::Endpoints::configured(),
                std::optional<std::filesystem::path> settings_path_ = std::nullopt,
                std::optional<std::filesystem::path> preferences_path_ = std::nullopt,
                std::optional<std::filesystem::path> cache_path_ = std::nullopt,
                std::optional<std::string> notification_bus_ = std::nullopt)
        : endpoints(std::move(endpoints_))
        , settings_path(std::move(settings_path_))
        , preferences_path(std::move(preferences_path_))
        , cache_path(std::move(cache_path_))
        , notification_bus(std::move(notification_bus_)) {}

    base::Endpoints endpoints;
    std::optional<std::filesystem::path> settings_path; // nothing: the default location
    // The remembered view and the last fetch. Nothing: "preferences.ini" and "last_fetch.json"
    // beside a given settings file, else the platform's preferences file and data folder.
    std::optional<std::filesystem::path> preferences_path;
    std::optional<std::filesystem::path> cache_path;
    // The D-Bus address of the bus the desktop's notification service is on; nothing: the
    // session bus.
    std::optional<std::string> notification_bus;
};

// The main window: a source and time-frame sidebar, the searchable and sortable table of
// events with its CSV export, and the Settings page for the API key. Its state and handlers
// are public so that tests drive exactly what the widgets drive.
class TidewellApp : public QMainWindow {
    Q_OBJECT

public:
    explicit TidewellApp(const std::string& startup_warnings = {}, WindowSetup setup = {});
    ~TidewellApp() override;

    void _build_sidebar();
    void _build_results();
    void _build_settings();
    void _build_filters(QBoxLayout* sidebar_column);
    void _toggle_api_key_visibility();
    void _activate_api_key(const std::string& api_key);
    void _apply_api_key();
    // Saves the entry's scraping-service address (an empty entry: the built-in one) and sends
    // the requests that follow there.
    void _apply_scraper_url();
    void _on_selection_changed(const std::string& value);
    void _on_timeframe_changed(const std::string& value);
    void _set_date_entry_state();
    void _on_fetch();
    void _poll_fetch_result();
    // `failure`: why a failed fetch gave no rows (a failure without message counts as none);
    // `side_failure`: the calendar that failed in a fetch from both that got the other's rows;
    // `archive_warning`: what went wrong when the rows went into the history archive.
    void _finish_fetch(std::vector<EventRow> rows, std::optional<FetchFailure> failure,
                       std::optional<SourceFailure> side_failure = std::nullopt,
                       std::optional<std::string> archive_warning = std::nullopt);
    // The one way new rows reach the screen (a fetch, an automatic refresh, the kept fetch at
    // start): they replace the loaded rows, and the currency boxes, the zone line, the table,
    // the next release and the refresh plan all follow them.
    // An automatic refresh (`refresh`) keeps the selected events selected and the table where it
    // was, and marks the actuals it brought; any other load scrolls to the first row to come.
    void _take_rows(std::vector<EventRow> rows, bool refresh = false);
    void _cancel_fetch();
    void _render_rows();
    void _sort_by(std::string_view column);
    void _export_csv();
    // The visible rows as an iCalendar file the user picks (ics_export_action.cpp).
    void _export_ics();
    // A row's history (history_action.cpp): Enter, a double click or "History" in the row's
    // context menu open the pane with the archived releases of the row's indicator.
    void _connect_history();
    // The history archive's state in the status line (archive_status.cpp): the start-up check,
    // run off the window's thread, and a write that waits for another program's lock.
    void _check_archive(std::vector<std::string>& startup_messages);
    void _show_archive_busy();
    // The context menu of the row at `at` (viewport coordinates), shown without waiting.
    void _open_row_menu(const QPoint& at);
    // `table_row` counts the rows as the table shows them.
    void _show_history(int table_row);
    void _build_time_zone_choice();
    void _set_show_times_in(const ShowTimesIn& choice);
    // FX Street's currencies and time zone on the Settings page (widget_choices.cpp): a key of
    // WIDGET_CURRENCY_CHOICES and a Windows zone name; anything else leaves the choice as it is.
    void _build_widget_choices();
    void _set_widget_currencies(std::string_view key);
    void _set_widget_time_zone(std::string_view windows_name);
    // Makes the shown rows from `_rows` under the current choice and renders them.
    void _refresh_shown_rows();
    // "Clock times" on the Settings page (clock_format_choice.cpp).
    void _build_clock_format_choice();
    void _set_clock_format(ClockFormat format);
    // "New currencies" on the Settings page (new_currencies_choice.cpp).
    void _build_new_currencies_choice();
    void _set_new_currencies(NewCurrencies policy);
    // The table's marks that follow the clock (table_marks.cpp): rows that are over are dimmed,
    // actuals that just arrived are marked until their time is up.
    void _show_table_marks();
    // Scrolls the table to the first shown row that is not over.
    void _scroll_to_upcoming();
    // The remembered view and the last fetch (view_memory.cpp).
    void _restore_view(std::vector<std::string>& startup_messages);
    void _save_view();
    void _show_cached_fetch(std::vector<std::string>& startup_messages);
    void _keep_fetch(const std::vector<EventRow>& rows);
    // Refreshing on its own and the next release (auto_refresh.cpp).
    void _plan_refresh();
    void _on_clock_tick();
    void _show_next_release();
    // Alerts (alerts_action.cpp, alert_settings_panel.cpp): watched rows, the rules on the Settings
    // page, notifications before releases and when their actual arrives, the tray icon.
    void _build_alerts(std::vector<std::string>& startup_messages);
    void _build_alert_settings();
    // Watches the indicator of the row at `table_row` (as the table shows the rows), or stops.
    void _toggle_watch(int table_row);
    bool _row_watched(int table_row) const;
    void _set_alert_rules(AlertSettings rules);
    void _check_alerts();
    // The alerts of releases whose actual a fetch brought: `rows` are about to replace the
    // loaded rows.
    void _check_alerts_after(const std::vector<EventRow>& rows);
    void _show_alert_in_window(const QString& title, const QString& body);
    void _update_tray();
    // The calendar file for calendar apps (calendar_file_panel.cpp): its panel on the Settings
    // page, switching it on or off, and rewriting it with a fetch's rows (as published) of
    // `source`; a failure shows on the status lines.
    void _build_calendar_file_settings(std::vector<std::string>& startup_messages);
    void _set_calendar_file(bool enabled);
    void _write_calendar_file(const std::vector<EventRow>& rows, std::string_view source);
    // The "Keyboard shortcuts" list (F1 or the "?" button), raised when already open.
    void _show_shortcuts();

    // State.
    // The rows of the last fetch, and the same rows as shown: the one owner of the rows on
    // screen. `_rows->size()` and `*_rows` read the rows as fetched.
    window::LoadedRows _rows;
    std::string _api_key;
    // Shared with the fetch worker, which may outlive the window when it is closed mid-fetch.
    std::shared_ptr<orrery::ForexFactory> _orrery_client;
    std::shared_ptr<quillon::Quillon> _quillon_client;
    bool _fetch_in_progress = false;
    // The hand-over from the fetch worker; the fetch machinery owns it.
    const std::shared_ptr<window::FetchResultQueue>& _fetch_results() const;
    std::string _sort_key;
    bool _sort_reverse = false;
    window::ObservableText _source;
    window::ObservableText _timeframe;
    window::ObservableText _search;
    bool _api_key_visible = false;
    ShowTimesIn _show_times_in;
    // Written into the widget client as each fetch starts.
    std::string _widget_currencies{WIDGET_CURRENCY_CHOICES.front().key};
    std::string _widget_time_zone{DEFAULT_WIDGET_TIME_ZONE};
    window::ObservableText _refresh;
    // What the running or last fetch asked for, and when fetches started.
    FetchedView _fetch_view;
    // The source of the loaded rows (a running fetch may ask another).
    std::string _rows_source;
    window::AlertPreferences _alerts;
    window::CalendarFileChoice _calendar_file;
    bool _automatic_fetch = false;
    std::optional<std::chrono::sys_seconds> _last_fetch_start;
    std::chrono::sys_seconds _refresh_chosen_at{};
    std::optional<std::chrono::sys_seconds> _next_refresh;
    // Widths of the columns the user sized, by title; the others follow the table's width.
    std::map<std::string, int> _column_widths;
    ClockFormat _clock_format = ClockFormat::published;
    // The actuals the last automatic refresh brought (one flag per loaded row) and until when
    // they stay marked.
    std::vector<bool> _arrived_actuals;
    std::chrono::sys_seconds _arrived_until{};

    // Widgets.
    QTabWidget* tabs = nullptr;
    QWidget* calendar_tab = nullptr;
    QWidget* settings_tab = nullptr;
    QComboBox* source_menu = nullptr;
    QComboBox* timeframe_menu = nullptr;
    QLineEdit* start_entry = nullptr;
    QLineEdit* end_entry = nullptr;
    QPushButton* fetch_button = nullptr;
    QProgressBar* progress = nullptr;
    window::FilterPanel* filter_panel = nullptr;
    QLabel* progress_note = nullptr; // "2 of 6 months" while a range is fetched
    QPushButton* cancel_button = nullptr;
    QLineEdit* search_entry = nullptr;
    QLabel* status_label = nullptr;
    QTableView* tree = nullptr;
    window::DayBands* day_bands = nullptr; // the table's day headings and now line
    QLabel* count_label = nullptr;
    QPushButton* export_button = nullptr;
    QPushButton* export_ics_button = nullptr;
    QLineEdit* api_key_entry = nullptr;
    QLabel* api_key_status = nullptr;
    QPushButton* show_api_key_button = nullptr;
    QPushButton* apply_api_key_button = nullptr;
    QPushButton* check_api_key_button = nullptr; // beside the status line after a refused key
    QVBoxLayout* settings_panels = nullptr;      // the Settings page's column of panels
    QLineEdit* scraper_url_entry = nullptr;      // the scraping service's address, when saved
    QPushButton* apply_scraper_url_button = nullptr;
    QComboBox* show_times_in_menu = nullptr;
    QComboBox* clock_format_menu = nullptr;
    QComboBox* new_currencies_menu = nullptr;
    QComboBox* widget_currencies_menu = nullptr;
    QComboBox* widget_time_zone_menu = nullptr;
    QLabel* time_zone_label = nullptr;
    QComboBox* refresh_menu = nullptr;
    QLabel* next_refresh_label = nullptr;
    QLabel* next_release_label = nullptr;
    QTimer* clock_timer = nullptr;
    QPointer<QMenu> row_menu;                           // the open context menu of a row, if any
    QPointer<window::HistoryPane> history_pane;         // the open history pane, if any
    QPointer<window::ShortcutsDialog> shortcuts_dialog; // the open shortcut list, if any
    QToolButton* help_button = nullptr;                 // "?" at the right of the tab bar
    window::AlertCenter* alert_center = nullptr;
    window::AlertBanner* alert_banner = nullptr;
    QSystemTrayIcon* tray_icon = nullptr; // where the desktop has a tray
    QCheckBox* alert_high_box = nullptr;
    QLineEdit* alert_currencies_entry = nullptr;
    QComboBox* alert_lead_menu = nullptr;
    QCheckBox* keep_in_tray_box = nullptr;
    QCheckBox* calendar_file_box = nullptr;
    QLabel* calendar_file_address_label = nullptr;
    QPushButton* copy_calendar_address_button = nullptr;
    QLabel* calendar_file_status = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing leaves Tidewell in the tray when the user chose so; Ctrl+Q and the tray's Quit end
    // it.
    void closeEvent(QCloseEvent* event) override;

private:
    void fit_columns();
    void install_shortcuts();
    void show_sort_indicator();
    QPushButton* build_key_check(QWidget* parent);
    // Shows "Check API key" when the fetch failed because the service refused the key; hides
    // it otherwise (no failure: a fetch is starting or succeeded).
    void offer_key_check(const std::optional<FetchFailure>& failure);
    QWidget* build_cancel_row(QWidget* parent);
    // The address line under the key's buttons on the Settings page.
    void build_scraper_address(QBoxLayout* column, QWidget* panel);
    // The settings file's address, when it names one, replaces the built-in one.
    void load_scraper_address(std::vector<std::string>& startup_messages);
    void make_clients(const std::string& api_key);
    // The Settings page's FX Street choices, into the widget client.
    void apply_widget_choices();
    void show_fetch_progress(std::size_t done, std::size_t total);
    // What a running fetch disables, in the order it does so: the controls that could change the
    // source, the time frame, the dates, the key or the service address.
    std::array<QWidget*, 9> fetch_locked_controls() const;
    void unlock_fetch_controls();
    // The Fetch button waits while "Fill history" holds the fetch gate.
    void follow_fetch_gate();
    // The zone line and the table, after the shown rows changed.
    void present_rows();

    WindowSetup setup_;
    std::string builtin_scraper_url_; // setup_'s address before the settings file's replaced it
    window::EventTableModel* table_model_ = nullptr;
    window::FetchController* fetcher_ = nullptr;
    window::FetchGate* fetch_gate_ = nullptr; // shared with "Fill history"
    QShortcut* cancel_shortcut_ = nullptr;
    std::unique_ptr<window::Preferences> preferences_;
    QTimer* view_save_timer_ = nullptr;
    bool restoring_view_ = false;
    bool fetch_question_open_ = false; // the range-cost question of a fetch is on screen
    bool fitting_columns_ = false;
    window::CountryWidth country_width_;
    PastFlags past_flags_;
    bool quitting_ = false;
};

// The colour a label's text is drawn in.
QColor text_colour(const QLabel* label);
void set_text_colour(QLabel* label, const QColor& colour);

} // namespace tidewell
