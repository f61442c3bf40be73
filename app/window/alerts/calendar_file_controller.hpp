#pragma once

#include "app/core/alerts/alert_settings.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/window/alerts/calendar_file.hpp"

#include <QObject>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tidewell::window {

class LoadedRows;
class Preferences;

// The "Calendar file" panel of the Settings page: a calendar file that the user's calendar app
// subscribes to, rewritten after every fetch with the releases that alert. A failed write shows
// in the panel and on the status line.
class CalendarFileController : public QObject {
    Q_OBJECT

public:
    struct Places {
        Preferences& preferences;
        // The file when the preferences name none.
        std::filesystem::path default_file;
        QLabel& status_label;
        QVBoxLayout& settings_panels;
    };
    // The loaded rows with their source, and the alert rules that pick the releases.
    struct Hooks {
        std::function<const std::string&()> rows_source;
        std::function<const AlertSettings&()> rules;
    };

    // Reads the choice and builds the panel.
    CalendarFileController(QObject* parent, const Places& places, const LoadedRows& rows,
                           Hooks hooks, std::vector<std::string>& startup_messages);

    // Switches the file on (written at once with the loaded rows) or off; the choice is kept.
    void set_enabled(bool enabled);
    // Rewrites the file, when it is on, with `rows` (as published) fetched from `source`.
    void write(const std::vector<EventRow>& rows, std::string_view source);

    // The choice as read from the preferences.
    CalendarFileChoice choice;

    QCheckBox* enabled_box = nullptr;
    QLabel* address_label = nullptr;
    QPushButton* copy_address_button = nullptr;
    QLabel* status = nullptr;

private:
    std::filesystem::path file() const;

    Preferences& preferences_;
    std::filesystem::path default_file_;
    QLabel& status_label_;
    const LoadedRows& rows_;
    Hooks hooks_;
};

} // namespace tidewell::window
