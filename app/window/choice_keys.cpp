/*
 * Binds keyboard shortcuts to the window's menus, filter, dates and table. The digit keys go
 * through pick, which repeats what a pick by mouse does to a menu. Stepping a period writes new
 * dates into the entries, switches the time frame to the specific dates and fetches through
 * _on_fetch. The jump to the next release starts no fetch and moves only the table's selection,
 * scroll position and focus. Widgets are looked up in app when a key is pressed, not when the keys
 * are installed.
 */
#include "app/window/choice_keys.hpp"

#include "app/core/rows/calendar_date.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/day_steps.hpp"
#include "app/core/zones/next_release.hpp"
#include "app/window/common/date_entries.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <algorithm>
#include <functional>

namespace tidewell::window {
namespace {

// The shortcut is a child of app, and app is also the connection's context, so no action runs once
// app is gone.
void on_key(TidewellApp& app, QKeyCombination keys, std::function<void()> action) {
    auto* shortcut = new QShortcut(QKeySequence(keys), &app);
    QObject::connect(shortcut, &QShortcut::activated, &app, std::move(action));
}

// As a pick in the menu: the menu's own command runs, and nothing while a fetch holds it.
void pick(QComboBox* menu, std::string_view label) {
    // The size is passed because a string_view need not end in a null. findText gives -1 for a
    // label the menu lacks.
    const int index = menu->findText(QString::fromUtf8(label.data(), label.size()));
    if (!menu->isEnabled() || index < 0) {
        return;
    }
    // setCurrentIndex alone does not emit activated, which Qt keeps for picks by the user, so it
    // is emitted by hand. It goes out even when the entry was already current.
    menu->setCurrentIndex(index);
    emit menu->activated(index);
}

} // namespace

void install_choice_keys(TidewellApp& app) {
    constexpr std::array<Qt::Key, 4> DIGITS = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
    // A fifth choice would read past DIGITS, so it stops the build until a key is added.
    static_assert(SOURCE_CHOICES.size() <= DIGITS.size());
    static_assert(TIMEFRAME_CHOICES.size() <= DIGITS.size());
    for (std::size_t i = 0; i < SOURCE_CHOICES.size(); ++i) {
        // Keys follow the order of the choices: Alt+1 picks the first source. The index is copied
        // because the loop variable is gone by the time a key is pressed.
        on_key(app, Qt::ALT | DIGITS[i],
               [&app, i] { pick(app.source_menu, SOURCE_CHOICES[i].label); });
    }
    for (std::size_t i = 0; i < TIMEFRAME_CHOICES.size(); ++i) {
        on_key(app, Qt::CTRL | DIGITS[i],
               [&app, i] { pick(app.timeframe_menu, TIMEFRAME_CHOICES[i].label); });
    }
    on_key(app, Qt::CTRL | Qt::Key_H,
           [&app] { app.results_view->filter_panel->toggle_high_only(); });
    on_key(app, Qt::ALT | Qt::Key_Left, [&app] { step_period(app, -1); });
    on_key(app, Qt::ALT | Qt::Key_Right, [&app] { step_period(app, 1); });
    on_key(app, Qt::CTRL | Qt::Key_N, [&app] { go_to_next_release(app); });
}

void step_period(TidewellApp& app, int steps) {
    if (app._fetch_in_progress) {
        return;
    }
    const std::string timeframe = app._timeframe.get();
    DayWindow days{};
    if (timeframe == SPECIFIC_DATES_LABEL) {
        const auto [start, end] = read_date_entries(*app.start_entry, *app.end_entry);
        if (!start || !end || *end < *start) {
            // The fetch says what is wrong with them.
            app._on_fetch();
            return;
        }
        days = {*start, *end};
    } else {
        const CalendarDate today = base::clock::local_today();
        days = timeframe_days(timeframe_labelled(timeframe).value_or(Timeframe::today), today,
                              today, today);
    }
    const DayWindow moved = stepped_days(days, steps);
    app.start_entry->setText(QString::fromStdString(iso_text(moved.first)));
    app.end_entry->setText(QString::fromStdString(iso_text(moved.last)));
    // From here on the next step starts from the dates just written, not from today. The time
    // frame is set before _set_date_entry_state because the entries' state follows it, and the
    // fetch comes last.
    app._timeframe.set(std::string(SPECIFIC_DATES_LABEL));
    app._set_date_entry_state();
    app._on_fetch();
}

bool go_to_next_release(TidewellApp& app) {
    const auto* model = qobject_cast<const EventTableModel*>(app.tree->model());
    if (model == nullptr) {
        return false;
    }
    const auto& order = model->shown_order();
    const auto next = next_release(app._rows.shown_timings(), order, base::clock::utc_now());
    if (!next) {
        return false;
    }
    // The release is named by its row index, while the table needs the position in its shown
    // order: with an order of 4, 2, 7, index 2 is table row 1.
    const auto at = std::find(order.begin(), order.end(), static_cast<RowIndex>(next->index));
    if (at == order.end()) {
        return false;
    }
    const QModelIndex cell = model->index(static_cast<int>(at - order.begin()), 0);
    app.tree->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    app.tree->scrollTo(cell, QAbstractItemView::PositionAtCenter);
    app.tree->setFocus(Qt::ShortcutFocusReason);
    return true;
}

} // namespace tidewell::window
