/*
 * Serves the loaded events to a table view: texts, colours, icons and tooltips for each cell.
 * rows_ holds the shared events and order_ lists which of them the table shows and where, so a
 * sort or a filter only needs a new order. The marked row and the past and arrived flags are kept
 * by place in rows_, not by table row, and data() translates through order_. show_rows resets the
 * model and drops these marks, so they must be set again after it; the other setters announce only
 * the cells and roles they affect.
 */
#include "app/window/table/event_table_model.hpp"

#include "app/core/history/release_surprise.hpp"
#include "app/core/rows/shown_date.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/table/bell_icon.hpp"
#include "app/window/table/disagreement_mark.hpp"
#include "app/window/table/impact_marker.hpp"

#include <QBrush>
#include <QFont>

namespace tidewell::window {
namespace {

QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Throws std::bad_optional_access for a section that is no column, so callers must pass a valid
// one.
TableColumn column_of(int section) {
    return column_at(section).value();
}

// The Time cell of a row whose source gave no time: it shows the 00:00:00 the row holds,
// dimmed and slanted, and says why.
bool marks_missing_time(const EventRow& row, TableColumn column) {
    return row.untimed && column == TableColumn::time;
}

const QString NO_TIME_TOOLTIP = QStringLiteral("FX Street gave no time for this event");

// A list that is too short counts as not flagged, which is how the lists cleared by show_rows are
// read.
bool flagged(const std::vector<bool>& flags, RowIndex row) {
    return row < flags.size() && flags[row];
}

} // namespace

Qt::Alignment column_alignment(int section) {
    const TableColumn column = column_of(section);
    if (column == TableColumn::event || column == TableColumn::country) {
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
    return Qt::AlignCenter;
}

void EventTableModel::show_rows(std::shared_ptr<const std::vector<EventRow>> rows,
                                std::vector<RowIndex> order) {
    beginResetModel();
    rows_ = std::move(rows);
    order_ = std::move(order);
    // These marks refer to places in the old rows and would fall on the wrong events. They are
    // dropped before endResetModel, when views start to read again.
    marked_.reset();
    past_.clear();
    arrived_.clear();
    endResetModel();
}

// Swaps the events but keeps order_ and the marks, so the new list must hold the same events at
// the same places. Only the Surprise column is announced, so a view is not told about a change in
// another one.
void EventTableModel::update_rows(std::shared_ptr<const std::vector<EventRow>> rows) {
    rows_ = std::move(rows);
    // With no rows, rowCount() - 1 would be -1 and give an invalid index; the other setters test
    // for the same reason.
    if (!order_.empty()) {
        const int surprise_column = column_index(TableColumn::surprise);
        emit dataChanged(index(0, surprise_column), index(rowCount() - 1, surprise_column),
                         {Qt::DisplayRole});
    }
}

// Nothing is checked here: the row must be from 0 to rowCount() - 1. With an order of 4, 0, 2,
// table row 1 is the event at place 0 of rows_.
const EventRow& EventTableModel::event(int row) const {
    return (*rows_)[order_[static_cast<std::size_t>(row)]];
}

void EventTableModel::set_heading_tooltip(TableColumn column, const QString& text) {
    // Stored by the enum's value, as headerData reads it, while the signal needs the column's
    // place in the table.
    heading_tooltips_[static_cast<std::size_t>(column)] = text;
    const int section = column_index(column);
    emit headerDataChanged(Qt::Horizontal, section, section);
}

void EventTableModel::mark_row(std::optional<RowIndex> row) {
    if (row == marked_) {
        return;
    }
    marked_ = row;
    if (!order_.empty()) {
        // The whole table is announced, which covers both the row that loses the mark and the one
        // that gains it.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole});
    }
}

void EventTableModel::set_clock_format(ClockFormat format) {
    if (format == clock_format_) {
        return;
    }
    clock_format_ = format;
    if (!order_.empty()) {
        const int time_column = column_index(TableColumn::time);
        // The tooltip is included because the Time cell's tooltip falls back to the text shown.
        emit dataChanged(index(0, time_column), index(rowCount() - 1, time_column),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void EventTableModel::set_past(std::vector<bool> past) {
    // An unchanged list ends here, so repeated calls cause no repaint.
    if (past == past_) {
        return;
    }
    past_ = std::move(past);
    if (!order_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole});
    }
}

// Takes one flag for each event in rows_, not for each table row. Only the Actual column is
// announced, as data() looks at these flags nowhere else.
void EventTableModel::set_arrived_actuals(std::vector<bool> arrived) {
    if (arrived == arrived_) {
        return;
    }
    arrived_ = std::move(arrived);
    if (!order_.empty()) {
        const int actual_column = column_index(TableColumn::actual);
        emit dataChanged(index(0, actual_column), index(rowCount() - 1, actual_column),
                         {Qt::BackgroundRole});
    }
}

// The text for display, also used as the tooltip when no special one applies. An event without a
// surprise gives an empty text.
QString EventTableModel::text(int row, int column) const {
    const EventRow& shown = event(row);
    switch (column_of(column)) {
    case TableColumn::date:
        return QString::fromStdString(date_with_weekday(shown.date, shown._date));
    case TableColumn::time:
        // A row without a time only holds a stand-in, which is no clock time to rewrite.
        return shown.untimed ? qt_text(shown.time)
                             : QString::fromStdString(shown_clock_time(shown.time, clock_format_));
    case TableColumn::surprise:
        return shown.surprise ? QString::fromStdString(history::surprise_text(*shown.surprise))
                              : QString();
    default:
        return qt_text(column_shown(shown, column_of(column)));
    }
}

// The table is flat: a valid parent is a cell, and cells have no children. The count is that of
// order_, so events left out of the order are not counted.
int EventTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int EventTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(TABLE_COLUMN_COUNT);
}

void EventTableModel::set_watched(std::function<bool(const EventRow&)> watched) {
    watched_ = std::move(watched);
    watches_changed();
}

// The answers of watched_ are asked for at each paint and not stored, so the model cannot notice a
// change; whoever changes a watch must call this to have the bells redrawn.
void EventTableModel::watches_changed() {
    if (!order_.empty()) {
        const int event_column = column_index(TableColumn::event);
        emit dataChanged(index(0, event_column), index(rowCount() - 1, event_column),
                         {Qt::DecorationRole});
    }
}

QVariant EventTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const TableColumn column = column_of(index.column());
    const EventRow& row = event(index.row());
    const RowIndex row_index = order_[static_cast<std::size_t>(index.row())];
    // Comes before the impact branch, so the mark of the next release reaches the Impact cell too.
    // A newly arrived actual wins over that mark in its own cell.
    if (role == Qt::BackgroundRole) {
        if (column == TableColumn::actual && flagged(arrived_, row_index)) {
            return ARRIVED_ACTUAL_BACKGROUND;
        }
        if (marked_ && row_index == *marked_) {
            return NEXT_RELEASE_BACKGROUND;
        }
        return {};
    }
    // An Impact cell shows a colour and no text, so DisplayRole gives nothing and the label is
    // served as tooltip and accessible text. The branch returns for each role, so the dimming of
    // past rows below does not apply here.
    if (column == TableColumn::impact) {
        switch (role) {
        case Qt::DecorationRole:
            if (const auto colour = impact_colour(row.impact)) {
                return *colour;
            }
            return {};
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return row.impact == Impact::none ? QVariant()
                                              : QVariant(qt_text(label_of(row.impact)));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column_alignment(index.column()));
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::DecorationRole:
        // watched_ may be unset, and calling an empty std::function would throw.
        if (column == TableColumn::event && watched_ && watched_(row)) {
            return bell_icon();
        }
        // Never competes with the bell: the bell belongs to the Event column, this marker to
        // Actual and Consensus.
        if (disagreement_tooltip(row, column)) {
            return DISAGREEMENT_COLOUR;
        }
        return {};
    case Qt::ToolTipRole: {
        // The most specific explanation comes first: the missing time, then the two calendars'
        // texts, then the value behind a published text, and last the cell's own text.
        if (marks_missing_time(row, column)) {
            return NO_TIME_TOOLTIP;
        }
        if (auto both_texts = disagreement_tooltip(row, column)) {
            return *both_texts;
        }
        // A published text stands in for the value; the value itself is the tooltip.
        if (column_published(row, column)) {
            const std::string& value = *column_value(row, column);
            return value.empty() ? QVariant() : QVariant(qt_text(value));
        }
        return text(index.row(), index.column());
    }
    case Qt::ForegroundRole:
        // The first match wins: in a past row the Actual cell keeps its outcome colour and a
        // missing time its own colour, while the other cells take the past colour.
        if (column == TableColumn::actual) {
            if (const auto colour = outcome_colour(row.outcome)) {
                return QBrush(*colour);
            }
        }
        if (marks_missing_time(row, column)) {
            return QBrush(NO_TIME_COLOUR);
        }
        if (flagged(past_, row_index)) {
            return QBrush(PAST_ROW_COLOUR);
        }
        return {};
    case Qt::FontRole:
        if (marks_missing_time(row, column)) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column_alignment(index.column()));
    default:
        return {};
    }
}

QVariant EventTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Uses column_at directly instead of column_of, so an unknown section gives an empty answer
    // and no exception. The vertical header gets no data at all.
    const auto column = column_at(section);
    if (orientation != Qt::Horizontal || !column) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return qt_text(column_title(*column));
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(column_alignment(section));
    }
    if (role == Qt::ToolTipRole) {
        const QString& tooltip = heading_tooltips_[static_cast<std::size_t>(*column)];
        // An unset tooltip falls through to the empty QVariant, which shows none.
        if (!tooltip.isEmpty()) {
            return tooltip;
        }
    }
    return {};
}

} // namespace tidewell::window
