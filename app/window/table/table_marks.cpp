// The table's marks that follow the clock, finding the rows to come, and keeping the selected
// events selected across a refresh.
#include "app/window/table/table_marks.hpp"

#include "app/core/alerts/arrived_actuals.hpp"
#include "app/core/rows/day_headings.hpp"
#include "app/core/zones/past_rows.hpp"
#include "app/window/table/day_bands.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/table/loaded_rows.hpp"
#include "app/window/table/results_view.hpp"
#include "base/clock.hpp"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace tidewell::window {
namespace {

// Rows alike in all four fields share a key, so selecting one of them finds every such row again
// after a refresh.
EventKey key_of(const EventRow& row) {
    return {row.date, row.time, row.event, row.currency};
}

} // namespace

// Keys are returned instead of row numbers because a refresh can move the rows. The order matters
// to select_events, which makes the first event's row the current one.
std::vector<EventKey> selected_events(const QTableView& table, const EventTableModel& model,
                                      const std::vector<EventRow>& rows) {
    std::vector<EventKey> events;
    const QItemSelectionModel* selection = table.selectionModel();
    if (selection == nullptr) {
        return events;
    }
    const auto& order = model.shown_order();
    auto add = [&](int table_row) {
        // An invalid index has row -1, and is passed over here like a row past the end.
        if (table_row < 0 || table_row >= static_cast<int>(order.size())) {
            return;
        }
        // Two steps lead from the table to the data: with a shown order of 4, 2, table row 0 is
        // rows[4].
        EventKey key = key_of(rows[order[static_cast<std::size_t>(table_row)]]);
        // The current row turns up again among the selected rows below, and rows with equal keys
        // are one event, so each key is kept once.
        if (std::find(events.begin(), events.end(), key) == events.end()) {
            events.push_back(std::move(key));
        }
    };
    // A row can be current without being selected; it then does not count.
    if (selection->isRowSelected(selection->currentIndex().row())) {
        add(selection->currentIndex().row());
    }
    for (const QModelIndex& index : selection->selectedRows()) {
        add(index.row());
    }
    return events;
}

void select_events(QTableView& table, const EventTableModel& model,
                   const std::vector<EventRow>& rows, const std::vector<EventKey>& events) {
    QItemSelectionModel* selection = table.selectionModel();
    if (selection == nullptr || events.empty()) {
        return;
    }
    const auto& order = model.shown_order();
    QItemSelection found;
    QModelIndex current;
    for (std::size_t table_row = 0; table_row < order.size(); ++table_row) {
        const EventKey key = key_of(rows[order[table_row]]);
        // Events that are no longer among the shown rows are never matched and simply drop out of
        // the selection.
        const auto place = std::find(events.begin(), events.end(), key);
        if (place == events.end()) {
            continue;
        }
        const QModelIndex first = model.index(static_cast<int>(table_row), 0);
        found.select(first, model.index(static_cast<int>(table_row), model.columnCount() - 1));
        // The first match in table order stands in as current until a row of the first event turns
        // up. If several rows carry that event's key, the last of them stays current.
        if (place == events.begin() || !current.isValid()) {
            current = first;
        }
    }
    // With no event found again, the table's selection and current row are left as they are.
    if (found.isEmpty()) {
        return;
    }
    // Making a row current scrolls to it; the table stays where the user left it.
    const int scrolled = table.verticalScrollBar()->value();
    // NoUpdate moves only the current index; the next call then replaces the whole selection in
    // one step.
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selection->select(found, QItemSelectionModel::ClearAndSelect);
    table.verticalScrollBar()->setValue(scrolled);
}

void ResultsView::_show_table_marks() {
    const auto now = base::clock::utc_now();
    const CalendarDate today = base::clock::local_today();
    const std::vector<EventRow>& rows = rows_.shown();
    const std::vector<bool>& past =
        past_flags_.at(rows_.version(), rows, rows_.shown_timings(), now, today);
    // Day headings and the now line belong to the time order; other sorts scatter the days.
    const auto& order = table_model_->shown_order();
    const bool by_date = sort_key_ == "_date";
    // Under any other sort no headings and no line are passed, so the bands are told to show none.
    day_bands->show(by_date ? day_headings(rows, order) : std::vector<DayHeading>{},
                    by_date ? now_line_row(order, past) : std::nullopt);
    day_bands->set_empty_message(rows.empty() ? empty_table_text_() : QString());
    table_model_->set_past(past);
    // The marks of newly arrived actuals end by the clock: the first call at or after
    // `_arrived_until` empties them, and the model is handed the list even when it is empty so
    // that it learns of this.
    if (!_arrived_actuals.empty() && now >= _arrived_until) {
        _arrived_actuals.clear();
    }
    table_model_->set_arrived_actuals(_arrived_actuals);
}

void ResultsView::_scroll_to_upcoming() {
    const auto now = base::clock::utc_now();
    const CalendarDate today = base::clock::local_today();
    const std::vector<EventRow>& rows = rows_.shown();
    const std::vector<RowTiming>& timings = rows_.shown_timings();
    const auto& order = table_model_->shown_order();
    // Looks in the order shown on screen, not in the order of `rows`. Rows without a date cannot
    // be placed in time and are skipped.
    const auto upcoming = std::find_if(order.begin(), order.end(), [&](RowIndex row) {
        return rows[row]._date && !row_is_past(rows[row], timings[row], now, today);
    });
    // Nothing is still to come, or the table is empty: the scroll position stays.
    if (upcoming == order.end()) {
        return;
    }
    // The scroll range of the rows just shown is otherwise only laid out later.
    tree_->doItemsLayout();
    // The distance from the start of the order is the table row the model expects; the value found
    // there is an index into `rows`.
    tree_->scrollTo(table_model_->index(static_cast<int>(upcoming - order.begin()), 0),
                    QAbstractItemView::PositionAtTop);
}

} // namespace tidewell::window
