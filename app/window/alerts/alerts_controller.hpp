#pragma once

#include "app/core/alerts/alert_settings.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/window/alerts/alert_preferences.hpp"

#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSystemTrayIcon;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace tidewell::window {

class AlertBanner;
class AlertCenter;
class EventTableModel;
class LoadedRows;
class Preferences;

// Alerts: watched rows (the bell, "Alert me" in a row's context menu, Ctrl+B), the "Alerts"
// panel of the Settings page with its rules, notifications before the releases that alert and
// when their actual arrives, shown on the desktop or in the window's banner, and the tray icon
// with the next watched release, which can keep Tidewell running when the window is closed.
class AlertsController : public QObject {
    Q_OBJECT

public:
    // What the controller asks of the rest of the window.
    struct Hooks {
        // The source of the loaded rows.
        std::function<const std::string&()> rows_source;
        // A fetch runs (its status line is not to be overwritten).
        std::function<bool()> fetching;
        // Refresh is "Off", and switching it to "At releases" (the view is saved with it).
        std::function<bool()> refresh_off;
        std::function<void()> refresh_at_releases;
    };

    // What start() needs; all of it outlives the controller.
    struct Places {
        Preferences& preferences;
        std::filesystem::path ledger_file;
        // The bus of the desktop's notification service; nothing: the session bus.
        std::optional<std::string> notification_bus;
        EventTableModel& table;
        QTableView& tree;
        QLabel& status_label;
        // The Settings page's column of panels.
        QVBoxLayout& settings_panels;
    };

    // `window` is shown and closed from the tray, and the parent of questions.
    AlertsController(QWidget* window, const LoadedRows& rows, Hooks hooks);

    // The band above the table where alerts show when the desktop cannot show them.
    AlertBanner* build_banner(QWidget* parent);
    // Reads the alert choices, starts asking the bus, builds the Alerts panel, marks the watched
    // rows in the table and watches the current row on Ctrl+B.
    void start(const Places& places, std::vector<std::string>& startup_messages);

    const AlertSettings& rules() const { return alerts_.rules; }
    // Replaces the rules, keeps them in the preferences file and offers the automatic refresh
    // the first time a release can alert.
    void set_rules(AlertSettings rules);
    // Watches the indicator of the row at `table_row` (as the table shows the rows), or stops.
    void toggle_watch(int table_row);
    bool row_watched(int table_row) const;

    // The alerts due now ahead of the loaded rows' releases.
    void check();
    // The alerts of releases whose actual a fetch from `source` brought, told once the fetch's
    // rows are loaded as `row_set`, with the rows they replaced (previous_rows(), taken before
    // the new rows). They wait for the rows' surprises (rows_measured), so that their text can
    // give each release's; the worker that reads them never holds up the window.
    void check_after(std::uint64_t row_set, std::string source,
                     std::shared_ptr<const std::vector<EventRow>> previous);
    // The loaded rows, when they come from `source`; nothing otherwise (rows of another source
    // say nothing of the new rows' actual values before the fetch).
    std::shared_ptr<const std::vector<EventRow>> previous_rows(std::string_view source) const;
    // The rows of `row_set` with their surprises: the alerts that waited for them are due.
    void rows_measured(std::uint64_t row_set, std::shared_ptr<const std::vector<EventRow>> rows);
    // The tray's tooltip names the next watched release.
    void update_tray();

    // Whether closing the window leaves Tidewell in the tray.
    bool keeps_running_in_tray() const;
    // Ends Tidewell even when it would stay in the tray (Ctrl+Q, the tray's "Quit").
    void quit();

    AlertCenter* center = nullptr;
    AlertBanner* banner = nullptr;
    QSystemTrayIcon* tray_icon = nullptr; // where the desktop has a tray
    QCheckBox* high_box = nullptr;
    QLineEdit* currencies_entry = nullptr;
    QComboBox* lead_menu = nullptr;
    QCheckBox* keep_in_tray_box = nullptr;

private:
    void build_settings(QVBoxLayout& panels);
    void make_tray();
    void show_window();
    void show_in_window(const QString& title, const QString& body);
    // The release at `table_row`, if the table shows that many.
    const EventRow* row_at(int table_row) const;
    void warn(const QString& text);

    QWidget* window_;
    const LoadedRows& rows_;
    Hooks hooks_;
    Preferences* preferences_ = nullptr;
    EventTableModel* table_ = nullptr;
    QLabel* status_label_ = nullptr;
    AlertPreferences alerts_;
    bool quitting_ = false;
    // Fetches whose alerts wait for their rows' surprises, by row set.
    struct AwaitedCheck {
        std::uint64_t row_set = 0;
        std::string source;
        std::shared_ptr<const std::vector<EventRow>> previous;
    };
    std::vector<AwaitedCheck> awaited_;
};

} // namespace tidewell::window
