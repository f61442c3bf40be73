// Fetching on a worker thread while the window stays responsive.
#include "app/core/alerts/arrived_actuals.hpp"
#include "app/core/fetch/fetch_summary.hpp"
#include "app/core/fetch/request_cost.hpp"
#include "app/core/rows/date_parsing.hpp"
#include "app/core/rows/event_facets.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/window/alerts/alerts_controller.hpp"
#include "app/window/alerts/calendar_file_controller.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/common/date_entries.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/fetch/fetch_controller.hpp"
#include "app/window/fetch/fetch_controls.hpp"
#include "app/window/fetch/fetch_gate.hpp"
#include "app/window/fetch/key_check.hpp"
#include "app/window/settings/data_files.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/settings/view_memory.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/table/row_surprises.hpp"
#include "app/window/table/table_columns.hpp"
#include "app/window/table/table_marks.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <utility>

namespace tidewell {

// Runs its checks from the cheapest to the one that asks the user, and changes nothing of the
// fetch state until lock() succeeds. Each refusal simply returns, and the scheduler learns from
// its fetching() hook whether a fetch began.
void TidewellApp::_on_fetch() {
    // One fetch at a time, whatever asks for it: a refresh that falls due while the range-cost
    // question is open must not start beside the fetch the answer starts.
    if (_fetch_in_progress || fetch_controls->question_open()) {
        return;
    }
    if (fetch_controls->gate_held_elsewhere()) {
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
    // For the other timeframes both dates stay empty. A label outside the menu gives no frame, so
    // it skips this block too.
    if (frame == Timeframe::specific) {
        const window::EnteredDates dates = window::read_date_entries(*start_entry, *end_entry);
        start = dates.start;
        end = dates.end;
        if (!start || !end) {
            window::prompts::error(this, "Invalid date range",
                                   "Enter both dates using YYYY-MM-DD (or MM/DD/YYYY).");
            return;
        }
        // Equal dates pass: a range from 2024-05-01 to 2024-05-01 is one day.
        if (*end < *start) {
            window::prompts::error(this, "Invalid date range",
                                   "The end date must be on or after the start date.");
            return;
        }
    }

    // Every request is paid for: a long range of months is sent only when the user agrees. An
    // automatic refresh repeats a fetch the user already agreed to.
    // With a zone chosen to show times in, the dates are days of that zone.
    const std::optional<std::string> days_zone = target_zone(display->_show_times_in);
    // Asks only above the limit: exactly REQUESTS_WITHOUT_ASKING requests go out without a
    // question.
    if (const std::size_t requests =
            service_requests(_source.get(), timeframe, start, end, days_zone);
        requests > REQUESTS_WITHOUT_ASKING && !scheduler->automatic()) {
        // While this question is open, question_open() turns away other calls at the top of the
        // method.
        if (!fetch_controls->ask("Large date range",
                                 QString::fromStdString(range_cost_question(requests)))) {
            return;
        }
    }

    // Taken only after the question, so a "no" leaves nothing to undo. _finish_fetch gives the
    // lock back, so a return added between here and start() would have to unlock first.
    if (!fetch_controls->lock()) {
        return;
    }
    status_label->setText("Fetching calendar events...");
    key_check->offer(std::nullopt);
    // Records what this fetch was asked for. _finish_fetch and _take_rows read the source back
    // from here when the rows arrive.
    _fetch_view = FetchedView{_source.get(), _timeframe.get(), start, end};
    scheduler->fetch_started();

    // Has to come before start(), which hands the same client to the fetch.
    display->apply_widget_choices(*_quillon_client);
    FetchContext context{_api_key, nullptr, nullptr, setup_.endpoints};
    // The same zone that service_requests() counted with, so that the cost the user agreed to
    // matches the days fetched.
    context.days_zone = days_zone;
    fetch_controls->fetcher->start({_source.get(), timeframe, start, end, std::move(context),
                                    _orrery_client, _quillon_client, window::history_file(setup_)});
}

void TidewellApp::_poll_fetch_result() {
    fetch_controls->fetcher->poll();
}

// Ends a fetch in one of three ways: a failed automatic refresh keeps the old rows, a failed fetch
// by the user empties the table, and a success replaces the rows, keeps them for the next start
// and checks them for alerts.
void TidewellApp::_finish_fetch(std::vector<EventRow> rows, std::optional<FetchFailure> failure,
                                std::optional<SourceFailure> side_failure,
                                std::optional<std::string> archive_warning) {
    // Done before any branch, so that every way out leaves the controls unlocked.
    fetch_controls->unlock();
    // Reading the flag also clears it, so it is read once and kept for the branches below.
    const bool automatic = scheduler->end_automatic();

    // A failure without a message counts as none, and the rows are then taken as a success.
    if (failure && failure->message.empty()) {
        failure.reset();
    }
    if (failure && automatic) {
        // The rows on screen stay; only the status line tells.
        status_label->setText(QString::fromStdString(
            "Refresh failed at " + clock_text(base::clock::local_now()) + ": " + failure->message));
        set_text_colour(status_label, window::FAILURE_COLOUR);
        // The other outcomes plan the next refresh in _take_rows. This one does not go there, and
        // without this call automatic refreshes would stop after one failure.
        scheduler->plan();
        return;
    }
    if (failure) {
        status_label->setText(QString::fromStdString("Fetch failed: " + failure->message));
        set_text_colour(status_label, window::FAILURE_COLOUR);
        // _take_rows still sets the source to that of the failed fetch, so the empty table belongs
        // to it.
        _take_rows({});
    } else {
        std::string loaded = loaded_text(rows.size(), _source.get(), side_failure);
        if (archive_warning) {
            loaded += ' ' + *archive_warning;
        }
        status_label->setText(QString::fromStdString(loaded));
        set_text_colour(status_label,
                        side_failure || archive_warning ? window::WARNING_COLOUR : window::GRAY85);
        // Stamped with the time the fetch started, or with the present time if no start is known.
        // `rows` is not moved yet, because the calendar file and the table still need it.
        view_memory->_keep_fetch(CachedFetch{
            _fetch_view, scheduler->last_fetch_start().value_or(base::clock::utc_now()), rows});
        calendar_file->write(rows, _fetch_view.source);
        // The old rows must be fetched before _take_rows replaces them. check_after then compares
        // them with the new set, which it reads from _rows, so these three lines cannot change
        // places.
        auto previous = alerts->previous_rows(_fetch_view.source);
        _take_rows(std::move(rows), automatic);
        alerts->check_after(_rows.row_set(), _fetch_view.source, std::move(previous));
    }
    // Gets the failure of a fetch the user started, or nothing after a success.
    key_check->offer(failure);
}

// The rows go in before the plan and the tray tip, since both are worked out from the rows now
// loaded. `refresh` tells the results view that an automatic fetch brought them.
void TidewellApp::_take_rows(std::vector<EventRow> rows, bool refresh) {
    _rows_source = _fetch_view.source;
    results_view->take_rows(std::move(rows), display->_show_times_in, refresh);
    row_surprises->rows_taken(_rows_source);
    scheduler->plan();
    alerts->update_tray();
}

} // namespace tidewell
