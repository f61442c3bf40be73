// The sidebar of the "Calendar" page: source, time frame, date range and the fetch button.
#include "app/core/rows/fetch_choices.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/common/date_entries.hpp"
#include "app/window/fetch/fetch_controls.hpp"
#include "app/window/common/layout_helpers.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/tidewell_app.hpp"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidewell {
namespace {

QStringList menu_entries(const std::vector<std::string>& labels) {
    QStringList entries;
    for (const std::string& label : labels) {
        entries << QString::fromStdString(label);
    }
    return entries;
}

// A menu that shows and writes an observable value; `command` runs only when the user picks
// an entry, after the value has been written.
QComboBox* bound_menu(QWidget* parent, window::ObservableText& value, const QStringList& entries,
                      std::function<void(const std::string&)> command) {
    auto* menu = new QComboBox(parent);
    menu->addItems(entries);
    menu->setCurrentText(QString::fromStdString(value.get()));
    // activated is emitted for the user's picks only, not for setCurrentIndex, so the trace below
    // can move the menu without running the command. The lambdas hold the value by reference, so
    // it must outlive the menu.
    QObject::connect(menu, &QComboBox::activated, menu,
                     [menu, &value, command = std::move(command)](int index) {
                         const std::string picked = menu->itemText(index).toStdString();
                         // Written before the command runs, because the commands read the
                         // observable and ignore their argument.
                         value.set(picked);
                         command(picked);
                     });
    value.trace_write([menu, &value] {
        const int index = menu->findText(QString::fromStdString(value.get()));
        // A text that is not among the entries gives -1 and leaves the menu as it is. The second
        // test skips the write that came from the menu itself, whose index is already right.
        if (index >= 0 && index != menu->currentIndex()) {
            menu->setCurrentIndex(index);
        }
    });
    return menu;
}

} // namespace

// Fills the sidebar from top to bottom, so the order of the calls is the order on screen.
// calendar_tab, fetch_controls, scheduler and results_view are used here and must exist before the
// call.
void TidewellApp::_build_sidebar() {
    using window::add_padded;
    // The grid slot holds the sidebar with the space around it; the sidebar keeps its width.
    auto* slot = new QWidget(calendar_tab);
    // The cast is unchecked: calendar_tab must already have a QGridLayout as its layout.
    static_cast<QGridLayout*>(calendar_tab->layout())->addWidget(slot, 0, 0);
    auto* slot_layout = new QVBoxLayout(slot);
    slot_layout->setContentsMargins(14, 6, 8, 6);
    auto* sidebar = window::rounded_panel(slot, "sidebar");
    sidebar->setFixedWidth(245);
    slot_layout->addWidget(sidebar);

    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new QLabel("Economic Calendar", sidebar);
    title->setFont(window::pixel_font(20, true));
    add_padded(column, title, {18, 10, 18, 8}, Qt::AlignLeft);

    // Tight spacing: the filters below the fetch controls must keep room at the smallest height.
    add_padded(column, new QLabel("Event source", sidebar), {18, 0, 18, 4});
    // The menu starts at the text _source holds now. Setting it up does not call
    // _on_selection_changed; only a later pick does.
    source_menu = bound_menu(sidebar, _source, menu_entries(source_labels()),
                             [this](const std::string& value) { _on_selection_changed(value); });
    window::set_accent(source_menu);
    add_padded(column, source_menu, {18, 0, 18, 10});

    add_padded(column, new QLabel("Time frame", sidebar), {18, 0, 18, 4});
    timeframe_menu = bound_menu(sidebar, _timeframe, menu_entries(timeframe_labels()),
                                [this](const std::string& value) { _on_timeframe_changed(value); });
    window::set_accent(timeframe_menu);
    add_padded(column, timeframe_menu, {18, 0, 18, 10});

    // The label, both entries and the note share one frame with no side margins of its own; the
    // column's 18 pixels indent them all alike.
    auto* date_frame = new QWidget(sidebar);
    auto* date_column = new QVBoxLayout(date_frame);
    date_column->setContentsMargins(0, 0, 0, 0);
    date_column->setSpacing(0);
    add_padded(date_column, new QLabel("Date range", date_frame), {0, 0, 0, 4});
    start_entry = new QLineEdit(date_frame);
    start_entry->setPlaceholderText("Start: YYYY-MM-DD");
    add_padded(date_column, start_entry, {0, 0, 0, 6});
    end_entry = new QLineEdit(date_frame);
    end_entry->setPlaceholderText("End: YYYY-MM-DD");
    add_padded(date_column, end_entry, {0, 0, 0, 0});
    window::add_calendar_popup(start_entry);
    window::add_calendar_popup(end_entry);
    // Right under the entries it explains.
    auto* note = new QLabel("Dates are interpreted in the source's calendar timezone.", date_frame);
    note->setWordWrap(true);
    // The sidebar is 245 wide and the column pads 18 on each side, which leaves 209, so a note of
    // 205 fits and wraps inside it.
    note->setMaximumWidth(205);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setFont(window::pixel_font(11));
    set_text_colour(note, window::GRAY70);
    add_padded(date_column, note, {0, 4, 0, 0});
    add_padded(column, date_frame, {18, 0, 18, 8});
    // Enter in either date entry does what the fetch button does. The button is made further down,
    // but the lambda reads the member only when Enter is pressed. A disabled button blocks Enter
    // too.
    for (QLineEdit* entry : {start_entry, end_entry}) {
        connect(entry, &QLineEdit::returnPressed, this, [this] {
            if (fetch_button->isEnabled()) {
                _on_fetch();
            }
        });
    }

    // Needs both date entries, so it comes after they are made; it brings them in line with the
    // time frame set at the start, before any pick.
    _set_date_entry_state();

    fetch_button = new QPushButton("Fetch events", sidebar);
    fetch_button->setFont(window::pixel_font(14, true));
    fetch_button->setFixedHeight(36);
    // The button starts disabled, and until it is enabled Enter in the date entries does nothing
    // either.
    fetch_button->setEnabled(false);
    window::set_accent(fetch_button);
    connect(fetch_button, &QPushButton::clicked, this, [this] { _on_fetch(); });
    add_padded(column, fetch_button, {18, 0, 18, 6});

    progress = new QProgressBar(sidebar);
    progress->setFixedHeight(8);
    progress->setTextVisible(false);
    progress->setRange(0, 100);
    progress->setValue(0);
    add_padded(column, progress, {18, 0, 18, 2});
    // The cancel row is handed the progress bar and the fetch button, so both have to be made
    // first.
    add_padded(column, fetch_controls->build_cancel_row(sidebar, progress, fetch_button),
               {18, 0, 18, 2});

    // "Refresh" and, beside it while one is planned, the time of the next refresh.
    add_padded(column, scheduler->build_caption(sidebar), {18, 0, 18, 2});
    add_padded(column, scheduler->build_menu(sidebar), {18, 0, 18, 2});

    // The filters go into the same column, so calling this last puts them below the refresh menu.
    results_view->_build_filters(column);
}

// Picking a source fetches at once; bound_menu has already written the pick to _source.
void TidewellApp::_on_selection_changed(const std::string& /*value*/) {
    _on_fetch();
}

// The entries are switched first. A named time frame then fetches at once, while specific dates
// only open the entries: the fetch waits for the button or Enter, so the user can type the dates.
void TidewellApp::_on_timeframe_changed(const std::string& /*value*/) {
    _set_date_entry_state();
    if (_timeframe.get() != SPECIFIC_DATES_LABEL) {
        _on_fetch();
    }
}

// Dates can be typed only while the time frame is the specific dates label; the texts in the
// entries are kept when they are disabled.
void TidewellApp::_set_date_entry_state() {
    const bool specific = _timeframe.get() == SPECIFIC_DATES_LABEL;
    start_entry->setEnabled(specific);
    end_entry->setEnabled(specific);
}

} // namespace tidewell
