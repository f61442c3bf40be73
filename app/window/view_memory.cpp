// The view kept between runs (preferences) and the rows of the last fetch (cache file).
#include "app/core/rows/date_parsing.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/data_files.hpp"
#include "app/window/date_entries.hpp"
#include "app/window/event_table_model.hpp"
#include "app/window/fetch_cache_file.hpp"
#include "app/window/filter_panel.hpp"
#include "app/window/preferences.hpp"
#include "app/window/refresh_scheduler.hpp"
#include "app/window/screen_fit.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"

#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace tidewell {
namespace {

// Dereferences settings_path, so callers check first that it is set. With settings in "/a/b.ini",
// the name "preferences.ini" gives "/a/preferences.ini".
std::filesystem::path beside_settings(const WindowSetup& setup, const char* name) {
    return setup.settings_path->parent_path() / name;
}

} // namespace

// Reads the saved view, applies it to the widgets and state, and only then connects the signals
// that save later changes. The widgets, the scheduler and the filter panel must exist before this
// runs.
void TidewellApp::_restore_view(std::vector<std::string>& startup_messages) {
    // An explicit preferences path wins, then a file beside the settings; with neither,
    // Preferences is given no path.
    std::optional<std::filesystem::path> file = setup_.preferences_path;
    if (!file && setup_.settings_path) {
        file = beside_settings(setup_, "preferences.ini");
    }
    preferences_ = std::make_unique<window::Preferences>(file);
    const window::PreferencesRead read = preferences_->read_view();
    // A warning is only passed on; the view that came with it is still applied.
    if (read.warning) {
        startup_messages.push_back(*read.warning);
    }
    const window::SavedView& view = read.view;

    // Setters below can call _save_view, as _set_show_times_in does. While this flag is set such a
    // call returns at once; otherwise a half-restored view would overwrite the saved one.
    restoring_view_ = true;
    if (!view.geometry.isEmpty()) {
        // Taken before restoreGeometry changes the size, so that keep_on_screens still gets the
        // size the window was built with.
        const QSize built_in = size();
        restoreGeometry(view.geometry);
        window::keep_on_screens(*this, built_in);
    }
    _source.set(view.source);
    _timeframe.set(view.timeframe);
    start_entry->setText(QString::fromStdString(view.start_date));
    end_entry->setText(QString::fromStdString(view.end_date));
    _set_date_entry_state();
    _sort_key = view.sort_key;
    _sort_reverse = view.sort_reverse;
    show_sort_indicator();
    _column_widths = view.column_widths;
    fit_columns();
    _set_widget_currencies(view.widget_currencies);
    _set_widget_time_zone(view.widget_time_zone);
    scheduler->restore_choice(view.refresh);
    filter_panel->restore(view.impacts_off, view.currencies_off, view.currencies_known);
    _set_new_currencies(view.hide_new_currencies ? NewCurrencies::hidden : NewCurrencies::shown);
    _set_show_times_in(view.show_times_in);
    _set_clock_format(view.clock_format);
    // Cleared only after the last setter; from here on changes are saved.
    restoring_view_ = false;

    // Saved when they change; the window's place and size once a move or resize settles.
    view_save_timer_ = new QTimer(this);
    view_save_timer_->setSingleShot(true);
    // Each start() begins the wait anew, so a burst leads to one save: starts at 0, 100 and 300 ms
    // save once, at 700 ms.
    view_save_timer_->setInterval(400);
    connect(view_save_timer_, &QTimer::timeout, this, [this] { _save_view(); });
    installEventFilter(this);
    // Connected after the values were restored, so restoring them does not set off these saves.
    for (window::ObservableText* value : {&_source, &_timeframe, &scheduler->refresh}) {
        value->trace_write([this] { _save_view(); });
    }
    // A date being typed is saved once the typing pauses, not at every keystroke.
    for (QLineEdit* entry : {start_entry, end_entry}) {
        connect(entry, &QLineEdit::textChanged, view_save_timer_, qOverload<>(&QTimer::start));
    }
    connect(filter_panel, &window::FilterPanel::changed, this, [this] { _save_view(); });
    connect(tree->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int /*old_size*/, int size) {
                // Resizes made while the columns are being fitted are not the user's choice and
                // must not be recorded as such. The range check keeps headerData to sections the
                // model has.
                if (fitting_columns_ || section < 0 || section >= table_model_->columnCount()) {
                    return;
                }
                const std::string title =
                    table_model_->headerData(section, Qt::Horizontal).toString().toStdString();
                // Widths are kept under the heading text rather than the section number, so they
                // do not depend on a column's position.
                _column_widths[title] = size;
                _save_view();
            });
}

// Writes the whole view on every call, gathered afresh from widgets and members. A new field of
// SavedView has to be filled here and applied in _restore_view, or it is lost between runs.
void TidewellApp::_save_view() {
    // Does nothing before _restore_view has created preferences_, or while it is still applying
    // the saved values.
    if (restoring_view_ || !preferences_) {
        return;
    }
    window::SavedView view;
    view.geometry = saveGeometry();
    view.source = _source.get();
    view.timeframe = _timeframe.get();
    view.start_date = start_entry->text().toStdString();
    view.end_date = end_entry->text().toStdString();
    view.sort_key = _sort_key;
    view.sort_reverse = _sort_reverse;
    view.column_widths = _column_widths;
    view.widget_currencies = _widget_currencies;
    view.widget_time_zone = _widget_time_zone;
    view.refresh = scheduler->refresh.get();
    view.impacts_off = filter_panel->impacts_off();
    view.currencies_off = filter_panel->currencies_off();
    view.currencies_known = filter_panel->currencies_known();
    view.hide_new_currencies = filter_panel->new_currencies() == NewCurrencies::hidden;
    view.show_times_in = _show_times_in;
    view.clock_format = _clock_format;
    // A failed write is only logged, so the window goes on working with the view in memory.
    if (const auto failure = preferences_->write_view(view)) {
        qWarning("Preferences could not be saved to %s: %s", preferences_->location().c_str(),
                 failure->c_str());
    }
}

// Shows the kept rows only if they fit the view now selected, so it has to run after _restore_view
// has set the source, time frame and dates.
void TidewellApp::_show_cached_fetch(std::vector<std::string>& startup_messages) {
    std::optional<CachedFetch> cache;
    try {
        cache = window::read_fetch_cache(window::kept_fetch_file(setup_));
    } catch (const FetchCacheError& error) {
        // An unreadable cache is reported to the user, while an empty result below just means
        // there is nothing to show.
        startup_messages.push_back(std::string("Saved events were not shown: ") + error.what() +
                                   ".");
        return;
    }
    if (!cache) {
        return;
    }
    FetchedView view{_source.get(), _timeframe.get(), std::nullopt, std::nullopt};
    // The date entries count only for this time frame; for any other, both dates stay empty in the
    // comparison.
    if (view.timeframe == SPECIFIC_DATES_LABEL) {
        const window::EnteredDates dates = window::read_date_entries(*start_entry, *end_entry);
        view.start = dates.start;
        view.end = dates.end;
    }
    // Both instants are turned into local time in the same zone before the day is taken. A fetch
    // at 23:30 UTC on 3 March, in a zone one hour ahead, counts as made on 4 March.
    const std::string zone = machine_zone();
    const auto fetched_local = utc_to_zone(cache->fetched_at, zone);
    const auto now_local = utc_to_zone(base::clock::utc_now(), zone);
    if (!fetched_local || !now_local) {
        return;
    }
    const CalendarDate fetched_on{std::chrono::floor<std::chrono::days>(*fetched_local)};
    const CalendarDate today{std::chrono::floor<std::chrono::days>(*now_local)};
    if (!cache_matches_view(*cache, view, fetched_on, today)) {
        return;
    }

    // The view and the fetch start are set before _take_rows, because the refresh plan it renews
    // should follow this fetch and not an earlier state.
    _fetch_view = cache->view;
    scheduler->set_last_fetch_start(cache->fetched_at);
    _take_rows(std::move(cache->rows));
    // Set after the rows are taken, so the status ends up telling how old the kept fetch is.
    status_label->setText(QString::fromStdString(cached_fetch_status(*fetched_local, *now_local)));
    set_text_colour(status_label, window::GRAY85);
}

// Stores the rows together with the view they were asked for and the fetch's start, which
// _show_cached_fetch later compares with the selected view. Without a recorded start the current
// time stands in. A failed write is only logged.
void TidewellApp::_keep_fetch(const std::vector<EventRow>& rows) {
    CachedFetch cache{_fetch_view, scheduler->last_fetch_start().value_or(base::clock::utc_now()),
                      rows};
    try {
        window::write_fetch_cache(window::kept_fetch_file(setup_), cache);
    } catch (const FetchCacheError& error) {
        qWarning("%s", error.what());
    }
}

} // namespace tidewell
