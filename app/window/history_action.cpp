// "History" for a row of the table: Enter, a double click or the row's context menu open the
// pane with the releases of the row's indicator from the history archive.
#include "app/core/fetch/event_merge.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/history/history_slice.hpp"
#include "app/window/data_files.hpp"
#include "app/window/event_table_model.hpp"
#include "app/window/fetch_gate.hpp"
#include "app/window/history_pane.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"

#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <filesystem>
#include <functional>

namespace tidewell {
namespace {

// Enter or Return on a table with a current row, without modifiers, opens that row's history.
class OpenOnEnter : public QObject {
public:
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

// The source a row is archived under. Rows from both calendars are archived as each calendar
// gave them; a merged row holds the calendar site's texts and id.
std::string archived_source(const std::string& fetched_source, const EventRow& row) {
    if (source_named(fetched_source) != Source::both) {
        return fetched_source;
    }
    return std::string(row.sources == RowSources::widget ? WIDGET_SOURCE_NAME : SITE_SOURCE_NAME);
}

} // namespace

// Not QAbstractItemView::activated: where the desktop activates items on a single click, a
// click would open the pane.
void TidewellApp::_connect_history() {
    new OpenOnEnter(tree, [this](int row) { _show_history(row); });
    connect(tree, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { _show_history(index.row()); });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { _open_row_menu(at); });
}

void TidewellApp::_open_row_menu(const QPoint& at) {
    const QModelIndex index = tree->indexAt(at);
    if (!index.isValid()) {
        return;
    }
    delete row_menu;
    row_menu = new QMenu(tree);
    row_menu->setAttribute(Qt::WA_DeleteOnClose);
    const int row = index.row();
    row_menu->addAction("History", this, [this, row] { _show_history(row); });
    QAction* watch = row_menu->addAction("Alert me", this, [this, row] { _toggle_watch(row); });
    watch->setCheckable(true);
    watch->setChecked(_row_watched(row));
    watch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    row_menu->popup(tree->viewport()->mapToGlobal(at));
}

void TidewellApp::_show_history(int table_row) {
    const std::vector<window::RowIndex>& order = table_model_->shown_order();
    if (table_row < 0 || static_cast<std::size_t>(table_row) >= order.size()) {
        return;
    }
    const EventRow row = _rows.published().at(order[static_cast<std::size_t>(table_row)]);
    const std::string source = archived_source(_fetch_view.source, row);
    const std::filesystem::path file = window::history_file(setup_);
    if (history_pane) {
        history_pane->close();
    }
    window::HistoryFillSetup fill{_api_key, setup_.endpoints, file};
    // A fill is a fetch: it waits for the table's, and the table's for it.
    fill.gate = fetch_gate_;
    // The pane reads on a worker thread with its own connection: what it reads with is copied.
    history_pane = new window::HistoryPane(
        this, window::indicator_title(row.event, row.currency, source),
        [file, source, row](std::size_t count) {
            return history::read_indicator_slice(file, source, row, count);
        },
        base::clock::utc_now(), history::TimesShown{_show_times_in, _clock_format},
        std::move(fill));
    history_pane->show();
    history_pane->raise();
}

} // namespace tidewell
