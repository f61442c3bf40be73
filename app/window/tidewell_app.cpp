/*
 * Builds the main window and connects its parts. The settings and the API key are read first, then
 * come the clients, the fetch controls, the scheduler, the alerts, the results table and the
 * settings page; the saved view and the kept fetch are put back once those exist, and the
 * scheduler starts last. After that, fetches report to _finish_fetch through the fetcher's
 * signals, and each scheduler tick refreshes the table's marks and checks the alerts. The parts
 * share the window's rows, source, time frame and sort order, so the order of construction
 * matters.
 */
#include "app/window/tidewell_app.hpp"

#include "app/core/files/settings_store.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/window/alerts/alerts_controller.hpp"
#include "app/window/alerts/calendar_file_controller.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/choice_keys.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/common/date_entries.hpp"
#include "app/window/common/startup_message.hpp"
#include "app/window/fetch/archive_status.hpp"
#include "app/window/fetch/fetch_controller.hpp"
#include "app/window/fetch/fetch_controls.hpp"
#include "app/window/fetch/scraper_address_setting.hpp"
#include "app/window/settings/data_files.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/settings/preferences.hpp"
#include "app/window/settings/shortcuts_dialog.hpp"
#include "app/window/settings/view_memory.hpp"
#include "app/window/settings/window_keys.hpp"
#include "app/window/settings/window_shortcuts.hpp"
#include "app/window/table/day_bands.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/table/row_surprises.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/clock.hpp"
#include "base/text/text.hpp"
#include "orrery/forex_factory.hpp"
#include "quillon/quillon.hpp"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tidewell {

// The settings errors caught here do not stop the window from opening. Their texts are gathered in
// `startup_messages`, which is passed on through the later steps, and the status line shows the
// outcome at the end.
TidewellApp::TidewellApp(const std::string& startup_warnings, WindowSetup setup)
    : setup_(std::move(setup)) {
    window::apply_dark_appearance();
    setWindowTitle("Tidewell");
    resize(1180, 700);
    setMinimumSize(850, 520);

    // Preferences of a window given its own settings file live beside that file.
    if (!setup_.preferences_path && setup_.settings_path) {
        setup_.preferences_path = setup_.settings_path->parent_path() / "preferences.ini";
    }

    std::vector<std::string> startup_messages;
    if (std::string warnings = base::text::trim(startup_warnings); !warnings.empty()) {
        startup_messages.push_back(std::move(warnings));
    }

    try {
        _api_key = _load_api_key(setup_.settings_path);
    } catch (const SettingsIoError& error) {
        // An empty key stands for "no key" from here on: the activation further down is skipped,
        // and the scheduler's `ready` answers false.
        _api_key.clear();
        startup_messages.push_back(std::string("Saved API key could not be loaded: ") +
                                   error.what());
    } catch (const SettingsValueError& error) {
        _api_key.clear();
        startup_messages.push_back(std::string("Saved API key could not be loaded: ") +
                                   error.what());
    }

    // This callback and those below capture the window and read its members only when they run.
    // They can therefore name widgets and controllers that are set later in the constructor, as
    // long as nothing calls them before that.
    scraper_address = new window::ScraperAddressSetting(
        setup_.endpoints.scraper, setup_.settings_path,
        [this](const std::string& text, const QColor& colour) {
            api_key_status->setText(QString::fromStdString(text));
            set_text_colour(api_key_status, colour);
        },
        this);
    scraper_address->load(startup_messages);
    // The clients copy the address when made; the widget choices go into them at each fetch.
    connect(scraper_address, &window::ScraperAddressSetting::changed, this,
            [this] { make_clients(_api_key); });
    // Gives both client pointers an object from the start. A saved key is passed to
    // _activate_api_key further down, once its entry field is there to be filled.
    make_clients("");

    // One flag for the whole window: the fetch controls hold its address, while the scheduler and
    // the alerts ask for it through callbacks.
    _fetch_in_progress = false;
    window::FetchControlsSetup controls;
    controls.window = this;
    controls.fetch_in_progress = &_fetch_in_progress;
    controls.api_key = &_api_key;
    // The list is put together at each call, from the widgets the members point to at that moment.
    controls.locked_controls = [this] {
        return std::vector<QWidget*>{fetch_button,
                                     source_menu,
                                     timeframe_menu,
                                     start_entry,
                                     end_entry,
                                     apply_api_key_button,
                                     api_key_entry,
                                     scraper_address->entry,
                                     scraper_address->apply_button};
    };
    controls.date_entries = [this] { return std::vector<QWidget*>{start_entry, end_entry}; };
    controls.set_date_entry_state = [this] { _set_date_entry_state(); };
    fetch_controls = new window::FetchControls(std::move(controls), this);
    connect(fetch_controls, &window::FetchControls::cancelled, this, [this] {
        // Ends the automatic state first; the scheduler plans again only after the clients have
        // been replaced and the status is written.
        scheduler->end_automatic();
        // The abandoned worker keeps the queue and the clients it holds, so nothing it still
        // does reaches the window or a later fetch.
        make_clients(_api_key);
        status_label->setText("Fetch cancelled.");
        set_text_colour(status_label, window::GRAY85);
        // The refresh plan was paused while the fetch ran; a cancel keeps it.
        scheduler->plan();
    });
    window::FetchController* fetcher = fetch_controls->fetcher;
    connect(fetcher, &window::FetchController::rows, this,
            [this](const std::shared_ptr<std::vector<EventRow>>& rows,
                   std::optional<SourceFailure> side_failure,
                   std::optional<std::string> archive_warning) {
                // The rows are moved out of the shared vector, so another slot on this signal
                // could find it empty.
                _finish_fetch(std::move(*rows), std::nullopt, std::move(side_failure),
                              std::move(archive_warning));
            });
    connect(fetcher, &window::FetchController::archive_busy, this,
            [this] { archive_status->show_busy(); });
    // A failure ends in the same method as a success, with no rows and the failure filled in.
    connect(fetcher, &window::FetchController::failed, this,
            [this](FetchFailure failure) { _finish_fetch({}, std::move(failure)); });

    // Defaults for a first start, set before ViewMemory puts back the saved view.
    _sort_key = "_date";
    _sort_reverse = false;

    _source.set(std::string(DEFAULT_SOURCE.label));
    _timeframe.set(std::string(DEFAULT_TIMEFRAME.label));
    _search.set("");
    // Traced only after the first set(""), because _render_rows must not run before there is a
    // results view.
    _search.trace_write([this] { _render_rows(); });

    scheduler = new window::RefreshScheduler(
        this, _rows,
        {.fetching = [this] { return _fetch_in_progress; },
         .held = [this] { return fetch_controls->held(); },
         .ready =
             [this] {
                 // Whether an automatic refresh could fetch now: without a key it could not. Time
                 // frames other than specific dates need nothing more.
                 if (_api_key.empty()) {
                     return false;
                 }
                 if (_timeframe.get() != SPECIFIC_DATES_LABEL) {
                     return true;
                 }
                 const auto [start, end] = window::read_date_entries(*start_entry, *end_entry);
                 // Both dates must be readable and in order. Equal dates pass, so a single day can
                 // be refreshed; an end before its start cannot.
                 return start && end && !(*end < *start);
             },
         .fetch = [this] { _on_fetch(); }});
    alerts = new window::AlertsController(
        this, _rows,
        {.rows_source = [this]() -> const std::string& { return _rows_source; },
         .fetching = [this] { return _fetch_in_progress; },
         .refresh_off =
             [this] { return refresh_mode_for(scheduler->refresh.get()) == RefreshMode::off; },
         .refresh_at_releases =
             [this] {
                 scheduler->choose(RefreshMode::at_releases);
                 view_memory->_save_view();
             }});
    // Connected before the results view exists, which works because the scheduler is not started
    // until the end of the constructor. The marks are brought up to date before the alerts are
    // checked.
    connect(scheduler, &window::RefreshScheduler::ticked, this, [this] {
        results_view->_show_table_marks();
        alerts->check();
    });

    auto* central = new QWidget(this);
    auto* central_layout = new QVBoxLayout(central);
    central_layout->setContentsMargins(12, 12, 12, 12);
    tabs = new QTabWidget(central);
    central_layout->addWidget(tabs);
    setCentralWidget(central);
    calendar_tab = new QWidget(tabs);
    settings_tab = new QWidget(tabs);
    tabs->addTab(calendar_tab, "Calendar");
    tabs->addTab(settings_tab, "Settings");
    shortcuts = new window::WindowShortcuts(this, tabs);
    auto* calendar_grid = new QGridLayout(calendar_tab);
    calendar_grid->setContentsMargins(0, 0, 0, 0);
    calendar_grid->setSpacing(0);
    calendar_grid->setColumnStretch(1, 1);
    calendar_grid->setRowStretch(0, 1);

    results_view = new window::ResultsView(
        _rows, _sort_key, _sort_reverse,
        [this] {
            // The text for an empty table: the first-screen text, made from the chosen source and
            // time frame, until a fetch has a start time. A kept fetch sets that time too, so
            // after one is put back the text is gone.
            return scheduler->last_fetch_start()
                       ? QString()
                       : window::first_screen_text(_source.get(), _timeframe.get());
        },
        this);
    connect(results_view, &window::ResultsView::rows_to_render, this, [this] { _render_rows(); });
    // Needs the results view, which it refers to for as long as it lives, and the alerts for the
    // connection below, so it comes after both.
    row_surprises =
        new window::RowSurprises(_rows, *results_view, window::history_file(setup_), this);
    // Release alerts wait for the surprises, which a worker reads from the archive. The signal
    // comes once for each row set asked for, even if those rows have been replaced, so no alert is
    // left waiting.
    connect(row_surprises, &window::RowSurprises::measured, alerts,
            &window::AlertsController::rows_measured);
    display = new window::DisplayChoices(this);
    connect(display, &window::DisplayChoices::show_times_in_changed, results_view,
            &window::ResultsView::_refresh_shown_rows);
    connect(display, &window::DisplayChoices::settings_wanted, this,
            [this] { tabs->setCurrentWidget(settings_tab); });
    connect(results_view, &window::ResultsView::zone_caption_changed, display,
            &window::DisplayChoices::show_zone_caption);

    _build_sidebar();
    _build_results();
    connect(display, &window::DisplayChoices::clock_format_changed, results_view->table_model(),
            &window::EventTableModel::set_clock_format);
    _build_settings();
    // `filter_panel` is dereferenced here, and the date entries, the status label and the tree in
    // the calls below, so all of them must exist by this point.
    display->build(settings_panels, *results_view->filter_panel);
    shortcuts->install({.search_entry = search_entry,
                        .page = calendar_tab,
                        .fetch =
                            [this] {
                                // A shortcut does not pass through the button, so it has to
                                // respect the button's state itself. The fetch button is one of
                                // the locked controls, and while it is disabled the key does
                                // nothing.
                                if (fetch_button->isEnabled()) {
                                    _on_fetch();
                                }
                            },
                        .export_csv =
                            [this] {
                                if (export_button->isEnabled()) {
                                    _export_csv();
                                }
                            },
                        .quit = [this] { alerts->quit(); }});
    window::install_choice_keys(*this);
    preferences_ = std::make_unique<window::Preferences>(setup_.preferences_path);
    // Works directly on the window's own choices, sort order and widgets, and on the preferences
    // made just above, so those have to exist first.
    view_memory = new window::ViewMemory(
        *preferences_, window::kept_fetch_file(setup_),
        {*this, _source, _timeframe, scheduler->refresh, *start_entry, *end_entry, _sort_key,
         _sort_reverse, *results_view, *display, *status_label, [this] { _set_date_entry_state(); },
         [this](CachedFetch kept) {
             // A kept fetch is put back as if it had just come in. Its view and start time are set
             // before its rows, so whatever _take_rows sets off already sees the right ones.
             _fetch_view = kept.view;
             scheduler->set_last_fetch_start(kept.fetched_at);
             _take_rows(std::move(kept.rows));
         }},
        this);
    view_memory->_restore_view(startup_messages);
    // The restored refresh choice counts from the start, not from the kept fetch.
    scheduler->restore_choice(scheduler->refresh.get());

    if (!_api_key.empty()) {
        api_key_entry->insert(QString::fromStdString(_api_key));
        // Comes after the saved view is restored and replaces the keyless start made earlier.
        _activate_api_key(_api_key);
        // Only the default key file moves to the user's folder in an installed copy.
        const QString loaded = QString::fromStdString(
            "Saved API key loaded from " +
            (setup_.settings_path ? std::string("the app folder") : settings_place_text()) + ".");
        api_key_status->setText(loaded);
        set_text_colour(api_key_status, window::SUCCESS_COLOUR);
        // Holds only if the start brought no messages; otherwise the startup text at the end takes
        // its place.
        status_label->setText(loaded);
    }
    // Runs before the alerts and the calendar file start, so that both begin with the kept rows
    // already loaded, if there are any.
    view_memory->_show_cached_fetch(startup_messages);
    alerts->start({*preferences_, window::alert_ledger_file(setup_), setup_.notification_bus,
                   *results_view->table_model(), *tree, *status_label, *settings_panels},
                  startup_messages);
    // Made after the alerts because its `rules` callback asks them. It gets callbacks instead of
    // copies, so it sees the source and the rules as they are at each call.
    calendar_file = new window::CalendarFileController(
        this,
        {*preferences_, window::default_calendar_file(setup_), *status_label, *settings_panels},
        _rows,
        {.rows_source = [this]() -> const std::string& { return _rows_source; },
         .rules = [this]() -> const AlertSettings& { return alerts->rules(); }},
        startup_messages);
    archive_status = new window::ArchiveStatus(window::history_file(setup_), status_label, this);
    // Has to come before the startup text is put together, since the check can add a message of
    // its own.
    archive_status->check(startup_messages);
    // The first screen names the chosen source and time frame.
    for (window::ObservableText* choice : {&_source, &_timeframe}) {
        // Traced only now, so restoring the saved choices above does not redraw the marks each
        // time; the single call below draws the first screen.
        choice->trace_write([this] { results_view->_show_table_marks(); });
    }
    // A tick uses the results view and the alerts, and a refresh uses the clients and the date
    // entries, so the scheduler may start only when all of these are in place.
    scheduler->start();
    results_view->_show_table_marks();

    // Comes last because nearly every step above may have added a message. With none to show, the
    // status line keeps what it says.
    if (auto text = window::startup_status_text(startup_messages)) {
        status_label->setText(QString::fromStdString(*text));
        set_text_colour(status_label, window::WARNING_COLOUR);
    }
}

// The view memory is a child object, which Qt deletes only after the window's own members are
// gone, `preferences_` among them. The last save therefore has to happen here, while they still
// exist.
TidewellApp::~TidewellApp() {
    // A change still waiting for its save (a date typed a moment ago) is not lost.
    if (view_memory != nullptr) {
        view_memory->flush();
    }
}

const std::shared_ptr<window::FetchResultQueue>& TidewellApp::_fetch_results() const {
    return fetch_controls->fetcher->queue();
}

// Makes new clients instead of changing the old ones. A worker that still holds the earlier pair
// keeps it alive and finishes with the key and address it began with, while the next fetch takes
// the new pair. Called for a changed address and after a cancel as well.
void TidewellApp::make_clients(const std::string& api_key) {
    _orrery_client = std::make_shared<orrery::ForexFactory>(api_key, 0, true, setup_.endpoints);
    _quillon_client = std::make_shared<quillon::Quillon>(
        api_key, std::string(quillon::DEFAULT_TIMEZONE), setup_.endpoints);
}

void TidewellApp::closeEvent(QCloseEvent* event) {
    // While the alerts keep the app running in the tray, closing only hides the window: the event
    // is ignored, so the window is not closed and its timers and alerts go on.
    if (alerts->keeps_running_in_tray()) {
        event->ignore();
        hide();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace tidewell
