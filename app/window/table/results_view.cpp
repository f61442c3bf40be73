/*
 * Builds the results table and its filters, and keeps both in step with the loaded rows.
 * take_rows() stores a fetch, sets which columns are hidden, fits the widths and emits
 * rows_to_render; a changed filter emits the same signal. show_matching() then filters, sorts and
 * hands the order to the model. The filters and the table have to be built before rows are taken.
 * fitting_columns_ is shared by the methods that resize columns, and tells their changes from the
 * user's.
 */
#include "app/window/table/results_view.hpp"

#include "app/core/alerts/arrived_actuals.hpp"
#include "app/core/rows/event_facets.hpp"
#include "app/core/zones/zone_conversion.hpp"
#include "app/window/common/cut_text_tooltip.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/table/day_bands.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/table/impact_marker.hpp"
#include "app/window/table/loaded_rows.hpp"
#include "app/window/table/table_columns.hpp"
#include "app/window/table/table_marks.hpp"
#include "base/clock.hpp"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <utility>

namespace tidewell::window {
namespace {

// How long the actuals a refresh brought stay marked.
constexpr std::chrono::seconds ARRIVED_ACTUAL_MARK_TIME{6};

} // namespace

ResultsView::ResultsView(LoadedRows& rows, const std::string& sort_key, const bool& sort_reverse,
                         std::function<QString()> empty_table_text, QObject* parent)
    : QObject(parent)
    , rows_(rows)
    , sort_key_(sort_key)
    , sort_reverse_(sort_reverse)
    , empty_table_text_(std::move(empty_table_text)) {}

void ResultsView::_build_filters(QBoxLayout* sidebar_column) {
    // The filters take the room below the fetch controls that is left, never room from them,
    // and scroll when it is too little.
    auto* scroll = new QScrollArea(sidebar_column->parentWidget());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    filter_panel = new FilterPanel(scroll);
    filter_panel->setContentsMargins(18, 2, 18, 12);
    scroll->setWidget(filter_panel);
    // The panel's own colour shows through (setWidget turned the filling on).
    scroll->viewport()->setAutoFillBackground(false);
    filter_panel->setAutoFillBackground(false);
    sidebar_column->addWidget(scroll, 1);
    // Passed on as a request to render: nothing is filtered until show_matching() reads the
    // panel's choices.
    connect(filter_panel, &FilterPanel::changed, this, &ResultsView::rows_to_render);
}

QTableView* ResultsView::build_table(QWidget* parent) {
    tree_ = new QTableView(parent);
    table_model_ = new EventTableModel(tree_);
    tree_->setModel(table_model_);
    // A view does not own its model or its delegates, so tree_ is given as their parent and they
    // are deleted with it.
    tree_->setItemDelegate(new CutTextTooltipDelegate(tree_));
    tree_->setItemDelegateForColumn(column_index(TableColumn::impact),
                                    new ImpactMarkerDelegate(tree_));
    tree_->setStyleSheet(event_table_style());
    tree_->setShowGrid(false);
    tree_->setWordWrap(false);
    tree_->setTextElideMode(Qt::ElideRight);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking its cells.
    tree_->setTabKeyNavigation(false);
    // Always there, so that the viewport's width, and the column widths worked out from it, do not
    // change with the number of rows.
    tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree_->verticalHeader()->hide();
    tree_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tree_->verticalHeader()->setDefaultSectionSize(28);
    QHeaderView* header = tree_->horizontalHeader();
    header->setMinimumSectionSize(COLUMN_MIN_WIDTH);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    for (std::size_t i = 0; i < COLUMN_WIDTHS.size(); ++i) {
        header->resizeSection(static_cast<int>(i), COLUMN_WIDTHS[i]);
    }
    // Both columns start hidden: take_rows() decides about "Sources" at each fetch, and
    // show_surprise_column() about "Surprise".
    tree_->setColumnHidden(column_index(TableColumn::sources), true);
    tree_->setColumnHidden(column_index(TableColumn::surprise), true);
    heading_menu = new QMenu(tree_);
    surprise_column_action = heading_menu->addAction("Surprise");
    surprise_column_action->setCheckable(true);
    // An action emits `triggered` when the user picks it, not when setChecked() is called. So
    // show_surprise_column() can set the tick from code without announcing a switch or coming back
    // here.
    connect(surprise_column_action, &QAction::triggered, this, [this](bool shown) {
        show_surprise_column(shown);
        emit surprise_column_switched(shown);
    });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this,
            [this, header](QPoint at) { heading_menu->popup(header->mapToGlobal(at)); });
    // Columns share the width of the viewport, not of the whole table, so its resizes are the ones
    // to watch.
    tree_->viewport()->installEventFilter(this);
    // Last: the bands wrap the delegates set above.
    day_bands = new DayBands(tree_);
    return tree_;
}

// Needs the header made by build_table(). Connected after the first widths are set there, so those
// are not recorded as the user's.
void ResultsView::keep_user_widths() {
    connect(tree_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int /*old_size*/, int size) {
                // Without the flag, widths set by fit_columns() or by hiding a column would be
                // stored as the user's, and fit_columns() would then hold on to them at every
                // later resize.
                if (fitting_columns_ || section < 0 || section >= table_model_->columnCount()) {
                    return;
                }
                const std::string title =
                    table_model_->headerData(section, Qt::Horizontal).toString().toStdString();
                // Keyed by the heading's text. fit_columns() looks the width up by the title in
                // TABLE_COLUMNS, so the two texts have to be the same for a width to be found
                // again.
                _column_widths[title] = size;
                emit column_sized();
            });
}

bool ResultsView::eventFilter(QObject* watched, QEvent* event) {
    if (tree_ != nullptr && watched == tree_->viewport() && event->type() == QEvent::Resize) {
        fit_columns();
    }
    return QObject::eventFilter(watched, event);
}

std::size_t ResultsView::show_matching(std::string_view search) {
    const RowCatalog& catalog = rows_.catalog();
    std::vector<RowIndex> order = rows_.matching(search, filter_panel->filter());
    catalog.sort(order, sort_key_, sort_reverse_);
    // Read before the move below, which may leave `order` empty.
    const std::size_t visible = order.size();
    // The indices in `order` belong to this very list of rows, so the two are handed over
    // together.
    table_model_->show_rows(catalog.shared_rows(), std::move(order));
    _show_table_marks();
    return visible;
}

// What depends on the old rows, namely the selection, the scroll position and the comparison of
// actuals, has to be read before rows_.take() replaces them. A refresh puts the selection and the
// position back, while any other fetch scrolls to what is upcoming.
void ResultsView::take_rows(std::vector<EventRow> rows, const ShowTimesIn& shown_in, bool refresh) {
    const std::vector<EventKey> selected =
        refresh ? selected_events(*tree_, *table_model_, rows_.shown()) : std::vector<EventKey>();
    const int scrolled = tree_->verticalScrollBar()->value();
    if (refresh) {
        // Compares the rows on screen with the new ones while `rows` is still whole; it is moved
        // from a few lines below.
        _arrived_actuals = arrived_actuals(rows_.published(), rows);
        // Kept as a moment rather than a duration: a refresh at 12:00:00 gives 12:00:06.
        _arrived_until = base::clock::utc_now() + ARRIVED_ACTUAL_MARK_TIME;
    } else {
        _arrived_actuals.clear();
    }
    rows_.take(std::move(rows), shown_in);
    // Hiding or showing a column resizes its section; that is no width the user chose.
    fitting_columns_ = true;
    // "Sources" only says something for rows merged from both calendars.
    tree_->setColumnHidden(column_index(TableColumn::sources), !shows_sources(rows_.published()));
    tree_->setColumnHidden(column_index(TableColumn::country), !shows_country(rows_.published()));
    fitting_columns_ = false;
    // Comes after the columns are hidden or shown, because it reads which of them are visible.
    fit_columns();
    filter_panel->show_currencies(currencies_present(rows_.published()));
    present_rows();
    if (refresh) {
        // The selection was kept as event keys, since a refresh can move an event to another row.
        // Finding them again counts on the table having been filled while present_rows() emitted
        // rows_to_render.
        select_events(*tree_, *table_model_, rows_.shown(), selected);
        // Set last, so that the old position stands whatever the selecting did. The scroll bar
        // limits the value itself when there are fewer rows than before.
        tree_->verticalScrollBar()->setValue(scrolled);
    } else {
        _scroll_to_upcoming();
    }
}

// The fetch stays the same, so the currency list and the hidden columns need no new look.
void ResultsView::_refresh_shown_rows(const ShowTimesIn& shown_in) {
    rows_.show_in(shown_in);
    present_rows();
}

// Draws nothing itself: the caption goes out first, then the signal asks for the rows to be
// rendered.
void ResultsView::present_rows() {
    const QString caption =
        QString::fromStdString(time_zone_caption(rows_.shown(), rows_.shown_timings()));
    emit zone_caption_changed(caption);
    table_model_->set_heading_tooltip(TableColumn::time, caption);
    emit rows_to_render();
}

void ResultsView::fit_columns() {
    QHeaderView* header = tree_->horizontalHeader();
    ColumnRoom room;
    room.sources_shown = !tree_->isColumnHidden(column_index(TableColumn::sources));
    room.country_shown = !tree_->isColumnHidden(column_index(TableColumn::country));
    room.surprise_shown = surprise_column_shown();
    // Column headings are centred and the sort arrow sits at the right end of one of them: its
    // title clears the arrow when it has the arrow's room on both sides.
    const QStyle* style = header->style();
    const int arrow_room = style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) +
                           style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics heading_metrics(header->font());
    for (std::size_t column = 0; column < TABLE_COLUMNS.size(); ++column) {
        const std::string_view title = TABLE_COLUMNS[column];
        // Taken from the header's indicator and not from sort_key_, so the indicator has to be set
        // before this method runs. With a mark of 8 pixels and a margin of 4, the sorted heading
        // asks for 2 * 12 = 24 pixels more than it would unsorted.
        const bool sorted = header->sortIndicatorSection() == static_cast<int>(column);
        room.heading_widths[column] = heading_metrics.horizontalAdvance(QString::fromUtf8(
                                          title.data(), static_cast<qsizetype>(title.size()))) +
                                      2 * (HEADING_SIDE_PADDING + (sorted ? arrow_room : 0));
    }
    if (const auto widest = country_width_.widest(rows_, tree_->font())) {
        // The delegate's text margins on both sides, and a little air.
        const int margins =
            2 * (tree_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree_) + 1) + 8;
        room.country_width = *widest + margins;
    }
    const auto widths = column_widths(tree_->viewport()->width(), room);
    fitting_columns_ = true;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        // A column the user sized keeps its width.
        const auto sized = _column_widths.find(std::string(TABLE_COLUMNS[column]));
        header->resizeSection(static_cast<int>(column),
                              sized != _column_widths.end() ? sized->second : widths[column]);
    }
    fitting_columns_ = false;
}

// Surprises can change which rows are shown, or their order, only when the table is sorted by them
// or filtered by the threshold. Then everything is rendered again; otherwise the present order
// stands and the model just gets the new list.
void ResultsView::surprises_arrived() {
    if (sort_key_ == column_title(TableColumn::surprise) ||
        filter_panel->filter().surprise_at_least) {
        emit rows_to_render();
        return;
    }
    // take_surprises() may have put a new list in place, but with the same rows in the same order,
    // so the indices the model holds still fit.
    table_model_->update_rows(rows_.catalog().shared_rows());
}

void ResultsView::show_surprise_column(bool shown) {
    surprise_column_action->setChecked(shown);
    fitting_columns_ = true;
    tree_->setColumnHidden(column_index(TableColumn::surprise), !shown);
    // fit_columns() sets this flag and clears it at its end, so a caller cannot count on the flag
    // still being set after that call.
    fitting_columns_ = false;
    fit_columns();
}

bool ResultsView::surprise_column_shown() const {
    return !tree_->isColumnHidden(column_index(TableColumn::surprise));
}

void ResultsView::show_sort_indicator() {
    const auto column = column_for_sort_key(sort_key_);
    // A sort key that belongs to no column gives -1, which takes the arrow off the headings.
    tree_->horizontalHeader()->setSortIndicator(column ? column_index(*column) : -1,
                                                sort_reverse_ ? Qt::DescendingOrder
                                                              : Qt::AscendingOrder);
    // The sorted column's heading makes room for its arrow.
    fit_columns();
}

} // namespace tidewell::window
