/*
 * Turns keyboard, mouse and menu gestures on the event table into a history pane for the row they
 * point at. Every request for history here ends in show(), which translates the table row into a
 * published row, works out the source it is archived under and opens a pane that does its own
 * reading. One pane and one menu are tracked; opening the next closes or deletes the one before.
 * The setup's callbacks are called at the moment of use, so a source or time setting changed since
 * construction is picked up.
 */
#include "app/window/history/history_action.hpp"

#include "app/core/fetch/event_merge.hpp"
#include "app/core/history/history_slice.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/window/history/history_pane.hpp"
#include "app/window/history/recent_releases_tip.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/table/loaded_rows.hpp"
#include "base/clock.hpp"

#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <filesystem>
#include <functional>

namespace tidewell::window {
namespace {

// Enter or Return on a table with a current row, without modifiers, opens that row's history.
class OpenOnEnter : public QObject {
public:
    // The table is the parent, so the filter goes when the table does and table_ does not dangle.
    OpenOnEnter(QTableView* table, std::function<void(int)> open)
        : QObject(table)
        , table_(table)
        , open_(std::move(open)) {
        table->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != table_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const QModelIndex current = table_->currentIndex();
        // Enter on the numeric keypad carries KeypadModifier, so that bit is masked out first;
        // Ctrl+Enter and the like still fall through to the table.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
            !current.isValid()) {
            return false;
        }
        open_(current.row());
        return true;
    }

private:
    QTableView* table_;
    std::function<void(int)> open_;
};

} // namespace

// Rows from both calendars are archived as each calendar gave them; a merged row holds the
// calendar site's texts and id.
std::string archived_source(const std::string& fetched_source, const EventRow& row) {
    // Only a fetch of both calendars needs the row to decide: rows marked widget go under the
    // widget's name, the others, merged ones included, under the site's.
    if (source_named(fetched_source) != Source::both) {
        return fetched_source;
    }
    return std::string(row.sources == RowSources::widget ? WIDGET_SOURCE_NAME : SITE_SOURCE_NAME);
}

// Not QAbstractItemView::activated: where the desktop activates items on a single click, a
// click would open the pane.
HistoryAction::HistoryAction(HistoryActionSetup setup, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup)) {
    QTableView* table = setup_.table;
    new OpenOnEnter(table, [this](int row) { show(row); });
    connect(table, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { show(index.row()); });
    release_tip = new RecentReleasesTip({table, setup_.model, setup_.rows, setup_.history_file,
                                         setup_.fetched_source, setup_.times_shown},
                                        this);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { open_row_menu(at); });
}

void HistoryAction::open_row_menu(const QPoint& at) {
    QTableView* table = setup_.table;
    const QModelIndex index = table->indexAt(at);
    if (!index.isValid()) {
        return;
    }
    // A closed menu deletes itself and leaves the QPointer null, so this removes only a menu that
    // still exists.
    delete row_menu;
    row_menu = new QMenu(table);
    row_menu->setAttribute(Qt::WA_DeleteOnClose);
    const int row = index.row();
    row_menu->addAction("History", this, [this, row] { show(row); });
    QAction* watch =
        row_menu->addAction("Alert me", this, [this, row] { setup_.toggle_watch(row); });
    watch->setCheckable(true);
    // setChecked does not emit triggered, so showing the present state does not toggle the watch.
    watch->setChecked(setup_.row_watched(row));
    watch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    row_menu->popup(table->viewport()->mapToGlobal(at));
}

void HistoryAction::show(int table_row) {
    const std::vector<RowIndex>& order = setup_.model->shown_order();
    if (table_row < 0 || static_cast<std::size_t>(table_row) >= order.size()) {
        return;
    }
    // shown_order maps table rows to published rows: with an order of 4, 0, 2, table row 0 is
    // published row 4. The row is copied because the reader below keeps it after this call.
    const EventRow row = setup_.rows->published().at(order[static_cast<std::size_t>(table_row)]);
    const std::string source = archived_source(setup_.fetched_source(), row);
    const std::filesystem::path& file = setup_.history_file;
    if (pane) {
        pane->close();
    }
    // The pane reads on a worker thread with its own connection: what it reads with is copied.
    pane = new HistoryPane(
        setup_.window, indicator_title(row.event, row.currency, source),
        [file, source, row](std::size_t count) {
            return history::read_indicator_slice(file, source, row, count);
        },
        base::clock::utc_now(), setup_.times_shown(), setup_.fill());
    pane->show();
    pane->raise();
}

} // namespace tidewell::window
