/*
 * Works the main window on behalf of the tests, setting its widgets, sending their signals or
 * calling its handlers directly, and reads the outcome back. Fetches, row histories and surprise
 * measurements finish later, so a test starts one and then calls the matching wait, which runs
 * Qt's event loop until the window reports it is done or the limit passes. Some readers return
 * what is on screen, such as labels and table texts, and others the window's own state, such as
 * the sort key; the two can differ until the window has caught up. Actions given an unknown menu
 * entry or column mostly throw, so a misspelt name does not pass unnoticed.
 */
#include "window_driver.hpp"

#include "app/window/history/history_action.hpp"
#include "app/window/history/recent_releases_tip.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/table/row_surprises.hpp"
#include "app/window/table/table_columns.hpp"
#include "orrery/forex_factory.hpp"
#include "quillon/quillon.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <stdexcept>

namespace tidewell::test {

namespace {

// The match is exact, including case. The label goes over with its length because a string_view
// need not end in a null character. activated is sent by hand, as setCurrentIndex does not emit
// it.
void pick(QComboBox* menu, std::string_view label) {
    const int index = menu->findText(QString::fromUtf8(label.data(), qsizetype(label.size())));
    if (index < 0) {
        throw std::invalid_argument("no menu entry " + std::string(label));
    }
    menu->setCurrentIndex(index);
    emit menu->activated(index);
}

} // namespace

std::string WindowDriver::hover(int row, std::string_view column) {
    QTableView* table = this->table();
    QToolTip::hideText();
    // A hidden tooltip goes after a short delay; a new one must not be taken for it.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) {
        throw std::runtime_error("the last tooltip stays on screen");
    }
    // visualRect answers in the viewport's coordinates, not the table's. The screen position is
    // therefore mapped from the viewport, and the event is sent there too.
    const QRect cell = table->visualRect(table->model()->index(row, window::table_column(column)));
    const QPoint at = cell.center();
    const QPoint global = table->viewport()->mapToGlobal(at);
    // The real pointer moves as well, so code that asks for the cursor's position agrees with the
    // event.
    QCursor::setPos(global);
    QHelpEvent help(QEvent::ToolTip, at, global);
    // sendEvent delivers before it returns and takes no ownership, so the event can live on the
    // stack and the tooltip can be read straight after.
    QApplication::sendEvent(table->viewport(), &help);
    return tooltip();
}

// Rich text is reduced to its plain words, so tests need not know the markup. With no tooltip on
// screen the result is empty.
std::string WindowDriver::tooltip() const {
    if (!QToolTip::isVisible()) {
        return {};
    }
    const QString tip = QToolTip::text();
    return (Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip)
        .toStdString();
}

// The condition is tested at once, so this returns true immediately when no reading is under way;
// call it after the hover that starts one. False means that the limit ran out.
bool WindowDriver::wait_for_row_history(std::chrono::milliseconds limit) const {
    const window::RecentReleasesTip* tip = window_.history_action->release_tip;
    return QTest::qWaitFor([tip] { return !tip->reading(); }, static_cast<int>(limit.count()));
}

void WindowDriver::press_fetch() {
    window_._on_fetch();
}

bool WindowDriver::fetching() const {
    return window_._fetch_in_progress;
}

// Events are processed during the wait, so queued results can reach the window; a plain sleep
// would hold them up. With no fetch running it returns true at once.
bool WindowDriver::wait_for_fetch(std::chrono::milliseconds limit) const {
    return QTest::qWaitFor([this] { return !fetching(); }, static_cast<int>(limit.count()));
}

void WindowDriver::fetch_and_wait() {
    press_fetch();
    if (!wait_for_fetch()) {
        throw std::runtime_error("the fetch did not finish in time");
    }
}

// Enters at the last step of a fetch with ready-made rows, so nothing is requested.
void WindowDriver::finish_fetch(std::vector<EventRow> rows) {
    window_._finish_fetch(std::move(rows), std::nullopt);
}

void WindowDriver::show_rows(std::vector<EventRow> rows, bool refresh) {
    window_._take_rows(std::move(rows), refresh);
}

bool WindowDriver::wait_for_surprises(std::chrono::milliseconds limit) const {
    return QTest::qWaitFor([this] { return window_.row_surprises->running() == 0; },
                           static_cast<int>(limit.count()));
}

// The callback runs at each measured signal, not just the first, for as long as row_surprises
// exists. Whatever it captures by reference must last as long.
void WindowDriver::on_surprise_answer(std::function<void()> then) {
    QObject::connect(window_.row_surprises, &window::RowSurprises::measured, window_.row_surprises,
                     [then = std::move(then)] { then(); });
}

// The surprises are handed in under the current row set, as an answer for the rows now loaded. The
// view is told only if the rows accept them.
void WindowDriver::give_surprises(const std::vector<std::optional<double>>& surprises) {
    if (window_._rows.take_surprises(window_._rows.row_set(), surprises)) {
        window_.results_view->surprises_arrived();
    }
}

std::vector<std::pair<std::string, bool>> WindowDriver::heading_menu() const {
    std::vector<std::pair<std::string, bool>> entries;
    for (const QAction* action : window_.results_view->heading_menu->actions()) {
        entries.emplace_back(action->text().toStdString(), action->isChecked());
    }
    return entries;
}

// Triggers the first entry with exactly this text. A checkable entry flips its tick, so calling
// twice restores it.
void WindowDriver::click_heading_menu(std::string_view entry) {
    for (QAction* action : window_.results_view->heading_menu->actions()) {
        if (action->text().toStdString() == entry) {
            action->trigger();
            return;
        }
    }
    throw std::runtime_error("no entry " + std::string(entry) + " in the headings' menu");
}

// An unknown title gives a negative section and counts as not shown, where click_heading throws.
bool WindowDriver::column_shown(std::string_view title) const {
    const int section = window::table_column(title);
    return section >= 0 && !table()->isColumnHidden(section);
}

void WindowDriver::set_surprises_only(bool on) {
    window_.results_view->filter_panel->surprises_only_box->setChecked(on);
}

// The box limits the value to its own range and rounds it to its decimals, so the threshold in
// force may differ from the number passed.
void WindowDriver::set_surprise_threshold(double deviations) {
    window_.results_view->filter_panel->surprise_threshold_box->setValue(deviations);
}

void WindowDriver::pick_source(std::string_view label) {
    pick(window_.source_menu, label);
}

void WindowDriver::pick_time_frame(std::string_view label) {
    pick(window_.timeframe_menu, label);
}

// Sets the window's value without touching the menu, so the menu's activated signal is not sent as
// it is in pick_source.
void WindowDriver::preset_source(std::string label) {
    window_._source.set(std::move(label));
}

void WindowDriver::preset_time_frame(std::string label) {
    window_._timeframe.set(std::move(label));
}

void WindowDriver::update_date_entries() {
    window_._set_date_entry_state();
}

// setText emits textChanged but neither textEdited nor editingFinished, so only what listens to
// the first reacts.
void WindowDriver::set_dates(const std::string& start, const std::string& end) {
    window_.start_entry->setText(QString::fromStdString(start));
    window_.end_entry->setText(QString::fromStdString(end));
}

void WindowDriver::type_search(const std::string& text) {
    window_.search_entry->setText(QString::fromStdString(text));
}

std::string WindowDriver::source() const {
    return window_._source.get();
}

std::string WindowDriver::time_frame() const {
    return window_._timeframe.get();
}

std::string WindowDriver::search() const {
    return window_._search.get();
}

QTableView* WindowDriver::table() const {
    return window_.tree;
}

void WindowDriver::click_heading(std::string_view title) {
    const int section = window::table_column(title);
    if (section < 0) {
        throw std::invalid_argument("no column " + std::string(title));
    }
    // The signal is sent without a mouse click, so the header's own click handling does not run,
    // only what is connected to sectionClicked.
    emit table()->horizontalHeader()->sectionClicked(section);
}

std::string WindowDriver::sort_key() const {
    return window_._sort_key;
}

bool WindowDriver::sort_reverse() const {
    return window_._sort_reverse;
}

// Hidden columns are left out, so positions in a row shift with the columns shown. The order is
// the model's, even if headings were dragged.
std::vector<std::vector<std::string>> WindowDriver::texts() const {
    const auto* model = table()->model();
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        auto& texts = rows.emplace_back();
        for (int column = 0; column < model->columnCount(); ++column) {
            if (!table()->isColumnHidden(column)) {
                texts.push_back(model->index(row, column).data().toString().toStdString());
            }
        }
    }
    return rows;
}

// Unlike texts(), this reads hidden columns too. An unknown title gives "?" for each row, so three
// rows return three of them, but an empty table returns an empty list for a right or a wrong
// title.
std::vector<std::string> WindowDriver::column(std::string_view title) const {
    const auto* model = table()->model();
    int index = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString().toStdString() == title) {
            index = c;
        }
    }
    std::vector<std::string> values;
    for (int row = 0; row < model->rowCount(); ++row) {
        values.push_back(index >= 0 ? model->index(row, index).data().toString().toStdString()
                                    : "?");
    }
    return values;
}

// A reference to the window's live rows, so what it shows changes with the next load.
const window::LoadedRows& WindowDriver::rows() const {
    return window_._rows;
}

std::string WindowDriver::status() const {
    return window_.status_label->text().toStdString();
}

std::string WindowDriver::count() const {
    return window_.count_label->text().toStdString();
}

std::string WindowDriver::api_key() const {
    return window_._api_key;
}

void WindowDriver::activate_key(const std::string& key) {
    window_._activate_api_key(key);
}

bool WindowDriver::key_shown() const {
    return window_._api_key_visible;
}

// Asks the client itself, not the window's _api_key, so a test can tell whether an activated key
// got that far.
std::string WindowDriver::site_client_key() const {
    return window_._orrery_client->api_key();
}

std::string WindowDriver::widget_client_key() const {
    return window_._quillon_client->api_key();
}

void WindowDriver::export_csv() {
    window_._export_csv();
}

} // namespace tidewell::test
