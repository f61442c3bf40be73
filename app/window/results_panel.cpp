// The results panel: search, status line, the event table and the export footer.
#include "app/window/alerts/alert_banner.hpp"
#include "app/window/alerts/alerts_controller.hpp"
#include "app/window/common/cut_text_tooltip.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/settings/data_files.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/fetch/fetch_controls.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/history/history_action.hpp"
#include "app/window/alerts/ics_export_action.hpp"
#include "app/window/table/impact_marker.hpp"
#include "app/window/fetch/key_check.hpp"
#include "app/window/common/layout_helpers.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/table/table_columns.hpp"
#include "app/window/tidewell_app.hpp"
#include "app/window/settings/view_memory.hpp"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace tidewell {

// Builds the panel from top to bottom: search, status line, alert banner, table, footer.
// calendar_tab, scheduler, alerts, results_view and display are used directly here, so they must
// exist before the call. fetch_controls, tabs and the API key entry are touched only inside
// callbacks, so they need to exist only by the time those run.
void TidewellApp::_build_results() {
    using window::add_padded;
    auto* slot = new QWidget(calendar_tab);
    // The cast is unchecked: calendar_tab must already have a layout, and it must be a
    // QGridLayout. The panel takes row 0, column 1.
    static_cast<QGridLayout*>(calendar_tab->layout())->addWidget(slot, 0, 1);
    auto* slot_layout = new QVBoxLayout(slot);
    slot_layout->setContentsMargins(8, 14, 14, 14);
    auto* results = window::rounded_panel(slot, "results");
    slot_layout->addWidget(results);

    auto* column = new QVBoxLayout(results);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget(results);
    auto* top_row = new QHBoxLayout(top);
    top_row->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel("Calendar events", top);
    heading->setFont(window::pixel_font(20, true));
    top_row->addWidget(heading, 1, Qt::AlignLeft);
    search_entry = new QLineEdit(top);
    search_entry->setPlaceholderText("Search events, country, currency...");
    search_entry->setFixedWidth(300);
    top_row->addWidget(search_entry, 0, Qt::AlignRight);
    add_padded(column, top, {14, 14, 14, 8});
    // The entry and _search are kept equal in both directions, and the comparison on each side
    // ends the loop. Typing "cpi" sets _search; the trace below then finds the entry already equal
    // and leaves it alone, so the cursor does not jump to the end as setText() would make it.
    // Setting _search from code fills the entry, whose textChanged arrives here with an equal
    // value and stops.
    connect(search_entry, &QLineEdit::textChanged, this, [this](const QString& text) {
        std::string value = text.toStdString();
        if (value != _search.get()) {
            _search.set(std::move(value));
        }
    });
    _search.trace_write([this] {
        const QString value = QString::fromStdString(_search.get());
        if (search_entry->text() != value) {
            search_entry->setText(value);
        }
    });

    auto* status_row = new QWidget(results);
    auto* status_layout = new QHBoxLayout(status_row);
    status_layout->setContentsMargins(0, 0, 0, 0);
    status_label = new QLabel("Set your API key in Settings to enable event fetching.", status_row);
    // Messages quote outside text (launcher output, error messages): never read it as markup.
    status_label->setTextFormat(Qt::PlainText);
    status_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Long failure messages are cut at the panel's edge; the tooltip shows them whole.
    status_label->installEventFilter(new window::CutLabelTooltip(status_label));
    status_layout->addWidget(status_label, 1);
    // "Next: USD ... in 1 h 12 min", at the right end of the status line.
    status_layout->addWidget(scheduler->build_next_release_label(status_row), 0, Qt::AlignRight);
    // Brings the user to the key entry on the Settings tab; the old text is selected so that
    // typing or pasting replaces it.
    key_check = new window::KeyCheck(status_row, [this] {
        tabs->setCurrentWidget(settings_tab);
        api_key_entry->setFocus(Qt::OtherFocusReason);
        api_key_entry->selectAll();
    });
    status_layout->addWidget(key_check->button);
    add_padded(column, status_row, {16, 0, 16, 6});
    add_padded(column, alerts->build_banner(results), {16, 0, 16, 6});

    // The table has to be built at this point: the scheduler, the header connection, the history
    // action and the tab order below all use it or its model.
    tree = results_view->build_table(results);
    scheduler->mark_in(*results_view->table_model());
    connect(tree->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // A section that maps to no column is ignored. The title is passed on rather than the
        // index because _sort_by() derives the sort key from the title.
        if (const auto clicked = window::column_at(section)) {
            _sort_by(window::column_title(*clicked));
        }
    });
    window::HistoryActionSetup history;
    history.window = this;
    history.table = tree;
    history.model = results_view->table_model();
    history.rows = &_rows;
    history.history_file = window::history_file(setup_);
    // The source, the time display and the fill setup are passed as callbacks, so each is read
    // when it is asked for. Plain copies would freeze the values held while the window was being
    // built, such as an API key entered later.
    history.fetched_source = [this] { return _fetch_view.source; };
    history.times_shown = [this] {
        return history::TimesShown{display->_show_times_in, display->_clock_format};
    };
    // A fill is a fetch: it waits for the table's, and the table's for it.
    history.fill = [this] {
        return window::HistoryFillSetup{_api_key, setup_.endpoints, window::history_file(setup_),
                                        fetch_controls->gate};
    };
    history.toggle_watch = [this](int row) { alerts->toggle_watch(row); };
    history.row_watched = [this](int row) { return alerts->row_watched(row); };
    history_action = new window::HistoryAction(std::move(history), this);
    results_view->show_sort_indicator();
    add_padded(column, tree, {12, 0, 12, 12}, {}, 1);

    auto* footer = new QWidget(results);
    auto* footer_row = new QHBoxLayout(footer);
    footer_row->setContentsMargins(0, 0, 0, 0);
    // Placeholder until the first _render_rows() puts the real counts here.
    count_label = new QLabel("0 events", footer);
    footer_row->addWidget(count_label, 0, Qt::AlignLeft);
    QLabel* zone_line = display->build_zone_line(footer);
    footer_row->addSpacing(16);
    footer_row->addWidget(zone_line, 1, Qt::AlignLeft);
    export_button = new QPushButton("Export CSV", footer);
    export_button->setFixedWidth(130);
    window::set_accent(export_button);
    connect(export_button, &QPushButton::clicked, this, [this] { _export_csv(); });
    // The calendar export stands under the CSV one: side by side they would not fit the
    // footer at the window's smallest width.
    auto* exports = new QWidget(footer);
    auto* exports_column = new QVBoxLayout(exports);
    exports_column->setContentsMargins(0, 0, 0, 0);
    exports_column->setSpacing(6);
    exports_column->addWidget(export_button, 0, Qt::AlignRight);
    window::IcsExportSetup ics;
    ics.window = this;
    ics.status_label = status_label;
    // Runs the search and the filter panel's filter again at each call, so the export follows what
    // is typed and ticked at that moment. The rows are copied out of published(), which leaves the
    // caller with a list of its own; the sort key and direction are not passed along.
    ics.visible_rows = [this] {
        std::vector<EventRow> visible;
        for (const window::RowIndex index :
             _rows.matching(_search.get(), results_view->filter_panel->filter())) {
            visible.push_back(_rows.published()[index]);
        }
        return visible;
    };
    ics.source = [this] { return _rows_source; };
    ics_export = new window::IcsExport(exports, std::move(ics));
    exports_column->addWidget(ics_export->button, 0, Qt::AlignRight);
    footer_row->addWidget(exports, 0, Qt::AlignRight);
    add_padded(column, footer, {14, 0, 14, 12});

    // The sidebar's controls come first, then search, the table and Export.
    setTabOrder(search_entry, tree);
    // Each call puts its second widget directly after its first, so the chain has to be set from
    // front to back: search, table, CSV export, calendar export, zone line. Swapping two calls
    // would break the chain.
    setTabOrder(tree, export_button);
    setTabOrder(export_button, ics_export->button);
    setTabOrder(ics_export->button, zone_line);
}

// Applies the current search to the table and refreshes what depends on it. The total comes from
// the whole catalog, not from the filtered rows: 3 matches among 120 rows read "Showing 3 of 120
// events".
void TidewellApp::_render_rows() {
    const std::size_t visible = results_view->show_matching(_search.get());
    count_label->setText(
        QString::fromStdString(window::count_text(visible, _rows.catalog().size())));
    scheduler->show_next_release();
}

// Clicking the heading already sorted by flips the direction; another heading starts ascending.
// With _sort_key "_date" ascending, a click on "Date" gives "_date" descending, and a click on
// "Impact" after that gives "Impact" ascending. The comparison uses the key, not the title, since
// "Date" is stored as "_date".
void TidewellApp::_sort_by(std::string_view column) {
    const std::string key = window::sort_key_for_column(column);
    if (key == _sort_key) {
        _sort_reverse = !_sort_reverse;
    } else {
        _sort_key = key;
        _sort_reverse = false;
    }
    // Both sort members are set by now, so the indicator, the redrawn rows and the saved view all
    // work from the new order.
    results_view->show_sort_indicator();
    _render_rows();
    view_memory->save_soon();
}

} // namespace tidewell
