#pragma once

#include "app/core/fetch/both_sources.hpp"
#include "app/core/fetch/fetch_cache.hpp"
#include "app/core/rows/currency_choices.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/window/common/observable_text.hpp"
#include "app/window/common/text_colour.hpp"
#include "app/window/common/window_setup.hpp"
#include "app/window/fetch/fetch_result_queue.hpp"
#include "app/window/table/loaded_rows.hpp"
#include "base/endpoints.hpp"

#include <QMainWindow>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QBoxLayout;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace orrery {
class ForexFactory;
}
namespace quillon {
class Quillon;
}

namespace tidewell {

namespace window {
class AlertsController;
class ArchiveStatus;
class CalendarFileController;
class DisplayChoices;
class FetchControls;
class HistoryAction;
class IcsExport;
class KeyCheck;
class Preferences;
class RefreshScheduler;
class ResultsView;
class RowSurprises;
class ScraperAddressSetting;
class ViewMemory;
class WindowShortcuts;
} // namespace window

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
    void _toggle_api_key_visibility();
    void _activate_api_key(const std::string& api_key);
    void _apply_api_key();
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
    void _render_rows();
    void _sort_by(std::string_view column);
    void _export_csv();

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
    // What the running or last fetch asked for, and when fetches started.
    FetchedView _fetch_view;
    // The source of the loaded rows (a running fetch may ask another).
    std::string _rows_source;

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
    QLineEdit* search_entry = nullptr;
    QLabel* status_label = nullptr;
    QTableView* tree = nullptr;
    QLabel* count_label = nullptr;
    QPushButton* export_button = nullptr;
    QLineEdit* api_key_entry = nullptr;
    QLabel* api_key_status = nullptr;
    QPushButton* show_api_key_button = nullptr;
    QPushButton* apply_api_key_button = nullptr;
    QVBoxLayout* settings_panels = nullptr; // the Settings page's column of panels

    // Controllers
    window::RefreshScheduler* scheduler = nullptr;
    window::AlertsController* alerts = nullptr;
    window::CalendarFileController* calendar_file = nullptr;
    window::FetchControls* fetch_controls = nullptr; // lock, progress and Cancel of a fetch
    window::KeyCheck* key_check = nullptr;
    window::ScraperAddressSetting* scraper_address = nullptr;
    window::HistoryAction* history_action = nullptr;
    window::ArchiveStatus* archive_status = nullptr;
    window::IcsExport* ics_export = nullptr;
    window::WindowShortcuts* shortcuts = nullptr;
    window::ResultsView* results_view = nullptr;
    window::RowSurprises* row_surprises = nullptr; // the loaded rows' surprises, read off-thread
    window::DisplayChoices* display = nullptr;
    window::ViewMemory* view_memory = nullptr;

protected:
    // Closing leaves Tidewell in the tray when the user chose so; Ctrl+Q and the tray's Quit end
    // it.
    void closeEvent(QCloseEvent* event) override;

private:
    void make_clients(const std::string& api_key);

    WindowSetup setup_;
    std::unique_ptr<window::Preferences> preferences_;
};

} // namespace tidewell
