// Fetching again on its own, and the next release in the table and the footer.
#include "app/core/rows/date_parsing.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/next_release.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/date_entries.hpp"
#include "app/window/event_table_model.hpp"
#include "app/window/fetch_gate.hpp"
#include "app/window/results_view.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

namespace tidewell {
namespace {

// The machine's wall clock at an instant, "10:31".
std::string local_clock_text(std::chrono::sys_seconds instant) {
    const auto local = utc_to_zone(instant, machine_zone());
    return clock_text(local.value_or(std::chrono::local_seconds{instant.time_since_epoch()}));
}

} // namespace

void TidewellApp::_plan_refresh() {
    const RefreshMode mode = refresh_mode_for(_refresh.get()).value_or(RefreshMode::off);
    const std::chrono::sys_seconds since =
        _last_fetch_start ? std::max(*_last_fetch_start, _refresh_chosen_at) : _refresh_chosen_at;
    _next_refresh = _fetch_in_progress ? std::nullopt
                                       : next_refresh(mode, *_rows, _rows.published_timings(),
                                                      _last_fetch_start, since);
    next_refresh_label->setText(
        _next_refresh ? QString::fromStdString("Next refresh " + local_clock_text(*_next_refresh))
                      : QString());
    next_refresh_label->setVisible(_next_refresh.has_value());
}

void TidewellApp::_on_clock_tick() {
    _show_next_release();
    results_view->_show_table_marks();
    _check_alerts();
    // A refresh that falls due while "Fill history" runs waits for the fill.
    if (!_next_refresh || _fetch_in_progress || fetch_question_open_ || fetch_gate_->taken() ||
        base::clock::utc_now() < *_next_refresh) {
        return;
    }
    // A refresh asks nothing of the user: without a key or with dates that do not read it
    // waits for the next plan instead of prompting.
    bool ready = !_api_key.empty();
    if (ready && _timeframe.get() == SPECIFIC_DATES_LABEL) {
        const auto [start, end] = window::read_date_entries(*start_entry, *end_entry);
        ready = start && end && !(*end < *start);
    }
    if (!ready) {
        _refresh_chosen_at = base::clock::utc_now();
        _plan_refresh();
        return;
    }
    _automatic_fetch = true;
    _on_fetch();
    if (!_fetch_in_progress) {
        _automatic_fetch = false;
        _plan_refresh();
    }
}

void TidewellApp::_show_next_release() {
    // Only a row the table shows can be the next release: the filters and the search hide the
    // others.
    const auto now = base::clock::utc_now();
    const auto next =
        next_release(_rows.shown_timings(), results_view->table_model()->shown_order(), now);
    results_view->table_model()->mark_row(
        next ? std::optional<window::RowIndex>(static_cast<window::RowIndex>(next->index))
             : std::nullopt);
    next_release_label->setText(next ? QString::fromStdString(next_release_text(
                                           _rows.shown()[next->index], next->moment - now))
                                     : QString());
}

} // namespace tidewell
