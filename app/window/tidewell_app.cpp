#include "app/window/tidewell_app.hpp"

#include "app/core/files/settings_store.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/window/alerts_controller.hpp"
#include "app/window/archive_status.hpp"
#include "app/window/calendar_file_controller.hpp"
#include "app/window/choice_keys.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/data_files.hpp"
#include "app/window/date_entries.hpp"
#include "app/window/day_bands.hpp"
#include "app/window/event_table_model.hpp"
#include "app/window/fetch_controller.hpp"
#include "app/window/fetch_controls.hpp"
#include "app/window/preferences.hpp"
#include "app/window/refresh_scheduler.hpp"
#include "app/window/scraper_address_setting.hpp"
#include "app/window/shortcuts_dialog.hpp"
#include "app/window/startup_message.hpp"
#include "app/window/table_columns.hpp"
#include "app/window/window_shortcuts.hpp"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tidewell {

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
        _api_key.clear();
        startup_messages.push_back(std::string("Saved API key could not be loaded: ") +
                                   error.what());
    } catch (const SettingsValueError& error) {
        _api_key.clear();
        startup_messages.push_back(std::string("Saved API key could not be loaded: ") +
                                   error.what());
    }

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
    make_clients("");

    _fetch_in_progress = false;
    window::FetchControlsSetup controls;
    controls.window = this;
    controls.fetch_in_progress = &_fetch_in_progress;
    controls.api_key = &_api_key;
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
                _finish_fetch(std::move(*rows), std::nullopt, std::nullopt, std::move(side_failure),
                              std::move(archive_warning));
            });
    connect(fetcher, &window::FetchController::archive_busy, this,
            [this] { archive_status->show_busy(); });
    connect(fetcher, &window::FetchController::failed, this,
            [this](const std::string& message, std::optional<int> http_status) {
                _finish_fetch({}, message, http_status);
            });

    _sort_key = "_date";
    _sort_reverse = false;

    _source.set(std::string(DEFAULT_SOURCE.label));
    _timeframe.set(std::string(DEFAULT_TIMEFRAME.label));
    _search.set("");
    _search.trace_write([this] { _render_rows(); });

    scheduler = new window::RefreshScheduler(
        this, _rows,
        {.fetching = [this] { return _fetch_in_progress; },
         .held = [this] { return fetch_controls->held(); },
         .ready =
             [this] {
                 if (_api_key.empty()) {
                     return false;
                 }
                 if (_timeframe.get() != SPECIFIC_DATES_LABEL) {
                     return true;
                 }
                 const auto [start, end] = window::read_date_entries(*start_entry, *end_entry);
                 return start && end && !(*end < *start);
             },
         .fetch = [this] { _on_fetch(); }});
    alerts = new window::AlertsController(
        this, _rows,
        {.rows_source = [this]() -> const std::string& { return _rows_source; },
         .fetching = [this] { return _fetch_in_progress; },
         .refresh_off = [this] { return scheduler->refresh.get() == REFRESH_CHOICES.front(); },
         .refresh_at_releases =
             [this] {
                 scheduler->choose(RefreshMode::at_releases);
                 _save_view();
             }});
    connect(scheduler, &window::RefreshScheduler::ticked, this, [this] {
        _show_table_marks();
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

    _build_sidebar();
    _build_results();
    day_bands = new window::DayBands(tree);
    _build_settings();
    _build_time_zone_choice();
    _build_clock_format_choice();
    _build_new_currencies_choice();
    _build_widget_choices();
    shortcuts->install({.search_entry = search_entry,
                        .page = calendar_tab,
                        .fetch =
                            [this] {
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
    _restore_view(startup_messages);

    if (!_api_key.empty()) {
        api_key_entry->insert(QString::fromStdString(_api_key));
        _activate_api_key(_api_key);
        // Only the default key file moves to the user's folder in an installed copy.
        const QString loaded = QString::fromStdString(
            "Saved API key loaded from " +
            (setup_.settings_path ? std::string("the app folder") : settings_place_text()) + ".");
        api_key_status->setText(loaded);
        set_text_colour(api_key_status, window::SUCCESS_COLOUR);
        status_label->setText(loaded);
    }
    _show_cached_fetch(startup_messages);
    alerts->start({*preferences_, window::alert_ledger_file(setup_), setup_.notification_bus,
                   *table_model_, *tree, *status_label, *settings_panels},
                  startup_messages);
    calendar_file = new window::CalendarFileController(
        this,
        {*preferences_, window::default_calendar_file(setup_), *status_label, *settings_panels},
        _rows,
        {.rows_source = [this]() -> const std::string& { return _rows_source; },
         .rules = [this]() -> const AlertSettings& { return alerts->rules(); }},
        startup_messages);
    archive_status = new window::ArchiveStatus(window::history_file(setup_), status_label, this);
    archive_status->check(startup_messages);
    // The first screen names the chosen source and time frame.
    for (window::ObservableText* choice : {&_source, &_timeframe}) {
        choice->trace_write([this] { _show_table_marks(); });
    }
    scheduler->start();
    _show_table_marks();

    if (auto text = window::startup_status_text(startup_messages)) {
        status_label->setText(QString::fromStdString(*text));
        set_text_colour(status_label, window::WARNING_COLOUR);
    }
}

TidewellApp::~TidewellApp() {
    // A change still waiting for its save (a date typed a moment ago) is not lost.
    if (view_save_timer_ != nullptr && view_save_timer_->isActive()) {
        view_save_timer_->stop();
        _save_view();
    }
}

const std::shared_ptr<window::FetchResultQueue>& TidewellApp::_fetch_results() const {
    return fetch_controls->fetcher->queue();
}

void TidewellApp::make_clients(const std::string& api_key) {
    _orrery_client = std::make_shared<orrery::ForexFactory>(api_key, 0, true, setup_.endpoints);
    _quillon_client = std::make_shared<quillon::Quillon>(
        api_key, std::string(quillon::DEFAULT_TIMEZONE), setup_.endpoints);
}

bool TidewellApp::eventFilter(QObject* watched, QEvent* event) {
    if (tree != nullptr && watched == tree->viewport() && event->type() == QEvent::Resize) {
        fit_columns();
    }
    if (watched == this && view_save_timer_ != nullptr) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            view_save_timer_->start();
        } else if (event->type() == QEvent::Close) {
            view_save_timer_->stop();
            _save_view();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TidewellApp::closeEvent(QCloseEvent* event) {
    if (alerts->keeps_running_in_tray()) {
        event->ignore();
        hide();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TidewellApp::fit_columns() {
    QHeaderView* header = tree->horizontalHeader();
    window::ColumnRoom room;
    room.sources_shown = !tree->isColumnHidden(window::column_index(window::TableColumn::sources));
    room.country_shown = !tree->isColumnHidden(window::column_index(window::TableColumn::country));
    // Column headings are centred and the sort arrow sits at the right end of one of them: its
    // title clears the arrow when it has the arrow's room on both sides.
    const QStyle* style = header->style();
    const int arrow_room = style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) +
                           style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics heading_metrics(header->font());
    for (std::size_t column = 0; column < window::TABLE_COLUMNS.size(); ++column) {
        const std::string_view title = window::TABLE_COLUMNS[column];
        const bool sorted = header->sortIndicatorSection() == static_cast<int>(column);
        room.heading_widths[column] =
            heading_metrics.horizontalAdvance(
                QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()))) +
            2 * (window::HEADING_SIDE_PADDING + (sorted ? arrow_room : 0));
    }
    if (const auto widest = country_width_.widest(_rows, tree->font())) {
        // The delegate's text margins on both sides, and a little air.
        const int margins =
            2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) + 8;
        room.country_width = *widest + margins;
    }
    const auto widths = window::column_widths(tree->viewport()->width(), room);
    fitting_columns_ = true;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        // A column the user sized keeps its width.
        const auto sized = _column_widths.find(std::string(window::TABLE_COLUMNS[column]));
        header->resizeSection(static_cast<int>(column),
                              sized != _column_widths.end() ? sized->second : widths[column]);
    }
    fitting_columns_ = false;
}

} // namespace tidewell
