#include "app/window/tidewell_app.hpp"

#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/core/files/settings_store.hpp"
#include "app/window/choice_keys.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/day_bands.hpp"
#include "app/window/event_table_model.hpp"
#include "app/window/fetch_controller.hpp"
#include "app/window/fetch_gate.hpp"
#include "app/window/preferences.hpp"
#include "app/window/shortcuts_dialog.hpp"
#include "app/window/startup_message.hpp"
#include "app/window/table_columns.hpp"
#include "app/window/window_keys.hpp"
#include "base/clock.hpp"
#include "base/text/text.hpp"
#include "orrery/forex_factory.hpp"
#include "quillon/quillon.hpp"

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
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tidewell {

QColor text_colour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

void set_text_colour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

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

    load_scraper_address(startup_messages);
    make_clients("");

    _fetch_in_progress = false;
    fetch_gate_ = new window::FetchGate(this);
    connect(fetch_gate_, &window::FetchGate::changed, this, [this] { follow_fetch_gate(); });
    fetcher_ = new window::FetchController(this);
    connect(fetcher_, &window::FetchController::progress, this,
            [this](std::size_t done, std::size_t total) { show_fetch_progress(done, total); });
    connect(fetcher_, &window::FetchController::rows, this,
            [this](const std::shared_ptr<std::vector<EventRow>>& rows,
                   std::optional<SourceFailure> side_failure,
                   std::optional<std::string> archive_warning) {
                _finish_fetch(std::move(*rows), std::nullopt, std::move(side_failure),
                              std::move(archive_warning));
            });
    connect(fetcher_, &window::FetchController::archive_busy, this,
            [this] { _show_archive_busy(); });
    connect(fetcher_, &window::FetchController::failed, this,
            [this](FetchFailure failure) { _finish_fetch({}, std::move(failure)); });

    _sort_key = "_date";
    _sort_reverse = false;

    _source.set(std::string(DEFAULT_SOURCE.label));
    _timeframe.set(std::string(DEFAULT_TIMEFRAME.label));
    _refresh.set(std::string(REFRESH_CHOICES.front()));
    _search.set("");
    _search.trace_write([this] { _render_rows(); });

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
    help_button = new QToolButton(tabs);
    help_button->setText("?");
    help_button->setToolTip("Keyboard shortcuts (F1)");
    help_button->setAutoRaise(true);
    connect(help_button, &QToolButton::clicked, this, [this] { _show_shortcuts(); });
    tabs->setCornerWidget(help_button, Qt::TopRightCorner);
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
    install_shortcuts();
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
    _build_alerts(startup_messages);
    _build_calendar_file_settings(startup_messages);
    _check_archive(startup_messages);
    // The first screen names the chosen source and time frame.
    for (window::ObservableText* choice : {&_source, &_timeframe}) {
        choice->trace_write([this] { _show_table_marks(); });
    }
    _refresh.trace_write([this] {
        _refresh_chosen_at = base::clock::utc_now();
        _plan_refresh();
    });
    _plan_refresh();
    _show_next_release();
    _show_table_marks();
    clock_timer = new QTimer(this);
    clock_timer->setInterval(1000);
    connect(clock_timer, &QTimer::timeout, this, [this] { _on_clock_tick(); });
    clock_timer->start();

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
    return fetcher_->queue();
}

void TidewellApp::make_clients(const std::string& api_key) {
    _orrery_client = std::make_shared<orrery::ForexFactory>(api_key, 0, true, setup_.endpoints);
    _quillon_client = std::make_shared<quillon::Quillon>(
        api_key, std::string(quillon::DEFAULT_TIMEZONE), setup_.endpoints);
}

void TidewellApp::install_shortcuts() {
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, [this] {
        search_entry->setFocus(Qt::ShortcutFocusReason);
        search_entry->selectAll();
    });
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* fetch = new QShortcut(keys, this);
        connect(fetch, &QShortcut::activated, this, [this] {
            if (fetch_button->isEnabled()) {
                _on_fetch();
            }
        });
    }
    auto* export_csv = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    connect(export_csv, &QShortcut::activated, this, [this] {
        if (export_button->isEnabled()) {
            _export_csv();
        }
    });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { _show_shortcuts(); });
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, [this] {
        quitting_ = true;
        close();
    });
    window::install_choice_keys(*this);
    new window::ShortcutPrecedence(this, calendar_tab);
    window::clear_on_escape(search_entry);
}

void TidewellApp::_show_shortcuts() {
    if (!shortcuts_dialog) {
        shortcuts_dialog = new window::ShortcutsDialog(this);
        shortcuts_dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    shortcuts_dialog->show();
    shortcuts_dialog->raise();
    shortcuts_dialog->activateWindow();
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
