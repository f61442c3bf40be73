// Fetching on a worker thread while the window stays responsive.
#include "app/core/alerts/arrived_actuals.hpp"
#include "app/core/rows/date_parsing.hpp"
#include "app/core/rows/event_facets.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/fetch/fetch_summary.hpp"
#include "app/core/fetch/request_cost.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/data_files.hpp"
#include "app/window/date_entries.hpp"
#include "app/window/fetch_controller.hpp"
#include "app/window/fetch_gate.hpp"
#include "app/window/filter_panel.hpp"
#include "app/window/prompts.hpp"
#include "app/window/table_columns.hpp"
#include "app/window/table_marks.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <utility>

namespace tidewell {
namespace {

// How long the actuals a refresh brought stay marked.
constexpr std::chrono::seconds ARRIVED_ACTUAL_MARK_TIME{6};

} // namespace

void TidewellApp::_on_fetch() {
    // One fetch at a time, whatever asks for it: a refresh that falls due while the range-cost
    // question is open must not start beside the fetch the answer starts.
    if (_fetch_in_progress || fetch_question_open_) {
        return;
    }
    if (fetch_gate_->taken_by_other(this)) {
        status_label->setText("History is being filled; fetch again when the fill is done.");
        set_text_colour(status_label, window::WARNING_COLOUR);
        return;
    }
    if (_api_key.empty()) {
        status_label->setText("An API key is required. Enter it in the Settings tab.");
        set_text_colour(status_label, window::WARNING_COLOUR);
        return;
    }
    // A label outside the menu goes through as it is, and fetch_events refuses it.
    const std::optional<Timeframe> frame = timeframe_labelled(_timeframe.get());
    const std::string timeframe(frame ? key_of(*frame) : _timeframe.get());
    std::optional<CalendarDate> start;
    std::optional<CalendarDate> end;
    if (frame == Timeframe::specific) {
        const window::EnteredDates dates = window::read_date_entries(*start_entry, *end_entry);
        start = dates.start;
        end = dates.end;
        if (!start || !end) {
            window::prompts::error(this, "Invalid date range",
                                   "Enter both dates using YYYY-MM-DD (or MM/DD/YYYY).");
            return;
        }
        if (*end < *start) {
            window::prompts::error(this, "Invalid date range",
                                   "The end date must be on or after the start date.");
            return;
        }
    }

    // Every request is paid for: a long range of months is sent only when the user agrees. An
    // automatic refresh repeats a fetch the user already agreed to.
    // With a zone chosen to show times in, the dates are days of that zone.
    const std::optional<std::string> days_zone = target_zone(_show_times_in);
    if (const std::size_t requests =
            service_requests(_source.get(), timeframe, start, end, days_zone);
        requests > REQUESTS_WITHOUT_ASKING && !_automatic_fetch) {
        fetch_question_open_ = true;
        const bool agreed = window::prompts::question(
            this, "Large date range", QString::fromStdString(range_cost_question(requests)));
        fetch_question_open_ = false;
        if (!agreed) {
            return;
        }
    }

    if (!fetch_gate_->take(this)) {
        return;
    }
    _fetch_in_progress = true;
    for (QWidget* control : fetch_locked_controls()) {
        control->setEnabled(false);
    }
    progress->setRange(0, 0);
    status_label->setText("Fetching calendar events...");
    offer_key_check(std::nullopt);
    cancel_button->show();
    cancel_shortcut_->setEnabled(true);
    _fetch_view = FetchedView{_source.get(), _timeframe.get(), start, end};
    _last_fetch_start = base::clock::utc_now();
    _plan_refresh();

    apply_widget_choices();
    FetchContext context{_api_key, nullptr, nullptr, setup_.endpoints};
    context.days_zone = days_zone;
    fetcher_->start({_source.get(), timeframe, start, end, std::move(context), _orrery_client,
                     _quillon_client, window::history_file(setup_)});
}

void TidewellApp::_poll_fetch_result() {
    fetcher_->poll();
}

void TidewellApp::_finish_fetch(std::vector<EventRow> rows, std::optional<FetchFailure> failure,
                                std::optional<SourceFailure> side_failure,
                                std::optional<std::string> archive_warning) {
    unlock_fetch_controls();
    const bool automatic = std::exchange(_automatic_fetch, false);

    if (failure && failure->message.empty()) {
        failure.reset();
    }
    if (failure && automatic) {
        // The rows on screen stay; only the status line tells.
        status_label->setText(QString::fromStdString(
            "Refresh failed at " + clock_text(base::clock::local_now()) + ": " + failure->message));
        set_text_colour(status_label, window::FAILURE_COLOUR);
        _plan_refresh();
        return;
    }
    if (failure) {
        status_label->setText(QString::fromStdString("Fetch failed: " + failure->message));
        set_text_colour(status_label, window::FAILURE_COLOUR);
        _take_rows({});
    } else {
        std::string loaded = loaded_text(rows.size(), _source.get(), side_failure);
        if (archive_warning) {
            loaded += ' ' + *archive_warning;
        }
        status_label->setText(QString::fromStdString(loaded));
        set_text_colour(status_label,
                        side_failure || archive_warning ? window::WARNING_COLOUR : window::GRAY85);
        _keep_fetch(rows);
        _write_calendar_file(rows, _fetch_view.source);
        _check_alerts_after(rows);
        _take_rows(std::move(rows), automatic);
    }
    offer_key_check(failure);
}

void TidewellApp::_take_rows(std::vector<EventRow> rows, bool refresh) {
    const std::vector<window::EventKey> selected =
        refresh ? window::selected_events(*tree, *table_model_, _rows.shown())
                : std::vector<window::EventKey>();
    const int scrolled = tree->verticalScrollBar()->value();
    if (refresh) {
        _arrived_actuals = arrived_actuals(_rows.published(), rows);
        _arrived_until = base::clock::utc_now() + ARRIVED_ACTUAL_MARK_TIME;
    } else {
        _arrived_actuals.clear();
    }
    _rows.take(std::move(rows), _show_times_in);
    _rows_source = _fetch_view.source;
    // Hiding or showing a column resizes its section; that is no width the user chose.
    fitting_columns_ = true;
    // "Sources" only says something for rows merged from both calendars.
    tree->setColumnHidden(window::column_index(window::TableColumn::sources),
                          !window::shows_sources(_rows.published()));
    tree->setColumnHidden(window::column_index(window::TableColumn::country),
                          !window::shows_country(_rows.published()));
    fitting_columns_ = false;
    fit_columns();
    filter_panel->show_currencies(currencies_present(_rows.published()));
    present_rows();
    if (refresh) {
        window::select_events(*tree, *table_model_, _rows.shown(), selected);
        tree->verticalScrollBar()->setValue(scrolled);
    } else {
        _scroll_to_upcoming();
    }
    _plan_refresh();
    _update_tray();
}

} // namespace tidewell
