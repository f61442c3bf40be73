/*
 * Restores the window's saved view at start, then watches the window and its controls and writes
 * the whole view back when something changes. Signals either call _save_view directly or go
 * through save_soon, which restarts a single-shot timer that ends in _save_view. Both do nothing
 * while restoring_view_ is set, which it is from construction until _restore_view has put the
 * values back. _show_cached_fetch compares the kept rows with the restored controls, so it has to
 * run after _restore_view; _keep_fetch writes the rows it will read at the next start.
 */
#include "app/window/settings/view_memory.hpp"

#include "app/core/rows/date_parsing.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/common/date_entries.hpp"
#include "app/window/common/observable_text.hpp"
#include "app/window/common/screen_fit.hpp"
#include "app/window/fetch/fetch_cache_file.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/settings/preferences.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/table/results_view.hpp"
#include "base/clock.hpp"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace tidewell::window {

ViewMemory::ViewMemory(Preferences& preferences, std::filesystem::path kept_fetch_file,
                       ViewParts parts, QObject* parent)
    : QObject(parent)
    , preferences_(preferences)
    , kept_fetch_file_(std::move(kept_fetch_file))
    , parts_(std::move(parts))
    , view_save_timer_(new QTimer(this)) {
    view_save_timer_->setSingleShot(true);
    // Starting a running timer begins the wait again, so changes at 0, 100 and 300 ms lead to one
    // write at 700 ms.
    view_save_timer_->setInterval(SAVE_DELAY_MS);
    connect(view_save_timer_, &QTimer::timeout, this, [this] { _save_view(); });
}

void ViewMemory::_restore_view(std::vector<std::string>& startup_messages) {
    const PreferencesRead read = preferences_.read_view();
    if (read.warning) {
        startup_messages.push_back(*read.warning);
    }
    const SavedView& view = read.view;

    // The setters below may reach _save_view or save_soon while the controls are half restored;
    // the flag keeps that mixture from being written over the saved view.
    restoring_view_ = true;
    if (!view.geometry.isEmpty()) {
        // Taken first, because restoreGeometry replaces the size. With no saved geometry the
        // window keeps the size it has.
        const QSize built_in = parts_.window.size();
        parts_.window.restoreGeometry(view.geometry);
        keep_on_screens(parts_.window, built_in);
    }
    parts_.source.set(view.source);
    parts_.timeframe.set(view.timeframe);
    parts_.start_entry.setText(QString::fromStdString(view.start_date));
    parts_.end_entry.setText(QString::fromStdString(view.end_date));
    parts_.dates_restored();
    // These two are references, so the assignments change the owner's sort order directly and no
    // signal tells of it; the indicator is brought up to date by hand afterwards.
    parts_.sort_key = view.sort_key;
    parts_.sort_reverse = view.sort_reverse;
    ResultsView& results = parts_.results;
    results.show_sort_indicator();
    results._column_widths = view.column_widths;
    results.fit_columns();
    DisplayChoices& display = parts_.display;
    display._set_widget_currencies(view.widget_currencies);
    display._set_widget_time_zone(view.widget_time_zone);
    parts_.refresh.set(view.refresh);
    results.filter_panel->restore(view.impacts_off, view.currencies_off, view.currencies_known);
    results.filter_panel->restore_surprises(view.surprises_only, view.surprise_threshold);
    results.show_surprise_column(view.surprise_column);
    display._set_new_currencies(view.hide_new_currencies ? NewCurrencies::hidden
                                                         : NewCurrencies::shown);
    display._set_show_times_in(view.show_times_in);
    display._set_clock_format(view.clock_format);
    // From here on saves go through. The connections below are made after the values are set, so
    // the restore does not trigger them; a second call of this method would connect them twice.
    restoring_view_ = false;

    // A choice is saved at once; the window's place and size once a move or resize settles.
    parts_.window.installEventFilter(this);
    for (ObservableText* value : {&parts_.source, &parts_.timeframe, &parts_.refresh}) {
        value->trace_write([this] { _save_view(); });
    }
    connect(&display, &DisplayChoices::view_changed, this, &ViewMemory::_save_view);
    // A date being typed is saved once the typing pauses, not at every keystroke; clicks in the
    // table and the filters, which come in quick runs, once they stop.
    for (QLineEdit* entry : {&parts_.start_entry, &parts_.end_entry}) {
        connect(entry, &QLineEdit::textChanged, this, &ViewMemory::save_soon);
    }
    connect(results.filter_panel, &FilterPanel::changed, this, &ViewMemory::save_soon);
    results.keep_user_widths();
    connect(&results, &ResultsView::column_sized, this, &ViewMemory::save_soon);
    connect(&results, &ResultsView::surprise_column_switched, this, &ViewMemory::_save_view);
}

void ViewMemory::_save_view() {
    if (restoring_view_) {
        return;
    }
    // The write below reads the controls' present values, pending changes included, so a delayed
    // save still waiting would just repeat it.
    view_save_timer_->stop();
    const ResultsView& results = parts_.results;
    const DisplayChoices& display = parts_.display;
    // Built afresh from the controls: a SavedView field that is not filled in here would reach
    // write_view with its default value.
    SavedView view;
    view.geometry = parts_.window.saveGeometry();
    view.source = parts_.source.get();
    view.timeframe = parts_.timeframe.get();
    view.start_date = parts_.start_entry.text().toStdString();
    view.end_date = parts_.end_entry.text().toStdString();
    view.sort_key = parts_.sort_key;
    view.sort_reverse = parts_.sort_reverse;
    view.column_widths = results._column_widths;
    view.widget_currencies = display._widget_currencies;
    view.widget_time_zone = display._widget_time_zone;
    view.refresh = parts_.refresh.get();
    view.impacts_off = results.filter_panel->impacts_off();
    view.currencies_off = results.filter_panel->currencies_off();
    view.currencies_known = results.filter_panel->currencies_known();
    view.hide_new_currencies = results.filter_panel->new_currencies() == NewCurrencies::hidden;
    view.surprises_only = results.filter_panel->surprises_only();
    view.surprise_threshold = results.filter_panel->surprise_threshold();
    view.surprise_column = results.surprise_column_shown();
    view.show_times_in = display._show_times_in;
    view.clock_format = display._clock_format;
    // The timer is already stopped, so a failed write is not tried again until the next change or
    // the window's close.
    if (const auto failure = preferences_.write_view(view)) {
        qWarning("Preferences could not be saved to %s: %s", preferences_.location().c_str(),
                 failure->c_str());
    }
}

void ViewMemory::save_soon() {
    if (!restoring_view_) {
        view_save_timer_->start();
    }
}

void ViewMemory::flush() {
    if (view_save_timer_->isActive()) {
        _save_view();
    }
}

bool ViewMemory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &parts_.window) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            save_soon();
        } else if (event->type() == QEvent::Close) {
            // Closing saves at once, whether or not a change is waiting, as the timer may not get
            // to fire once the window is gone.
            _save_view();
        }
    }
    // The base class returns false, so the window still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void ViewMemory::_show_cached_fetch(std::vector<std::string>& startup_messages) {
    std::optional<CachedFetch> cache;
    try {
        cache = read_fetch_cache(kept_fetch_file_);
    } catch (const FetchCacheError& error) {
        // A read that throws is reported at start; an empty result, handled below, ends the method
        // without a message.
        startup_messages.push_back(std::string("Saved events were not shown: ") + error.what() +
                                   ".");
        return;
    }
    if (!cache) {
        return;
    }
    FetchedView view{parts_.source.get(), parts_.timeframe.get(), std::nullopt, std::nullopt};
    if (view.timeframe == SPECIFIC_DATES_LABEL) {
        const EnteredDates dates = read_date_entries(parts_.start_entry, parts_.end_entry);
        view.start = dates.start;
        view.end = dates.end;
    }
    // The days are compared in the machine's zone, not in UTC: in a zone two hours ahead, a fetch
    // at 23:30 UTC on the 4th counts as the 5th (01:30 local).
    const std::string zone = machine_zone();
    const auto fetched_local = utc_to_zone(cache->fetched_at, zone);
    const auto now_local = utc_to_zone(base::clock::utc_now(), zone);
    // Without both local times the days cannot be compared, so the rows are left out without a
    // message.
    if (!fetched_local || !now_local) {
        return;
    }
    const CalendarDate fetched_on{std::chrono::floor<std::chrono::days>(*fetched_local)};
    const CalendarDate today{std::chrono::floor<std::chrono::days>(*now_local)};
    if (!cache_matches_view(*cache, view, fetched_on, today)) {
        return;
    }

    // The cache is moved from here and not read again; the status text uses the local times worked
    // out above.
    parts_.show_fetch(std::move(*cache));
    parts_.status_label.setText(
        QString::fromStdString(cached_fetch_status(*fetched_local, *now_local)));
    set_text_colour(&parts_.status_label, GRAY85);
}

void ViewMemory::_keep_fetch(const CachedFetch& fetch) {
    try {
        write_fetch_cache(kept_fetch_file_, fetch);
    } catch (const FetchCacheError& error) {
        qWarning("%s", error.what());
    }
}

} // namespace tidewell::window
