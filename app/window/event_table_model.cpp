/*
 * Turns a shared list of event rows, plus an order of indexes into it, into the cells, headings
 * and colours a Qt view asks for. show_rows() swaps both in together; from then on a view row is a
 * position in the order, which event() translates into an index into the rows. data() picks a
 * cell's treatment by its column's title rather than by number. The mark is an index into the
 * rows, not a position on screen, and show_rows() clears it, so it has to be set again after a
 * replacement.
 */
#include "app/window/event_table_model.hpp"

#include "app/core/shown_values.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/impact_marker.hpp"
#include "app/window/table_columns.hpp"

#include <QBrush>
#include <QFont>
#include <algorithm>

namespace tidewell::window {
namespace {

// The length comes from the view, since a string_view need not end in a null character.
QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// at() throws for a column past the end; a negative one turns into a huge index in the cast and
// throws as well.
std::string_view title_of(int column) {
    return TABLE_COLUMNS.at(static_cast<std::size_t>(column));
}

// The Time cell of a row whose source gave no time: it shows the 00:00:00 the row holds,
// dimmed and slanted, and says why.
bool marks_missing_time(const EventRow& row, std::string_view title) {
    return row.untimed && title == "Time";
}

const QString NO_TIME_TOOLTIP = QStringLiteral("FX Street gave no time for this event");

} // namespace

// Cells and headings both ask here, so a heading lines up with the values below it.
Qt::Alignment column_alignment(int column) {
    const auto title = title_of(column);
    if (title == "Event" || title == "Country") {
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
    return Qt::AlignCenter;
}

// `rows` must not be null and the entries of `order` must be valid indexes into it: event() looks
// both up unchecked.
void EventTableModel::show_rows(std::shared_ptr<const std::vector<EventRow>> rows,
                                std::vector<RowIndex> order) {
    beginResetModel();
    rows_ = std::move(rows);
    order_ = std::move(order);
    // An index into the old rows could point at a different event in the new ones.
    marked_.reset();
    endResetModel();
}

// `row` is a display position: with an order of {4, 1}, row 0 is the fifth of the rows.
const EventRow& EventTableModel::event(int row) const {
    return (*rows_)[order_[static_cast<std::size_t>(row)]];
}

// The text is kept even when no column has that title; headings are refreshed only for one that
// does.
void EventTableModel::set_heading_tooltip(std::string_view column, const QString& text) {
    heading_tooltips_[std::string(column)] = text;
    const auto found = std::find(TABLE_COLUMNS.begin(), TABLE_COLUMNS.end(), column);
    if (found != TABLE_COLUMNS.end()) {
        const int section = static_cast<int>(found - TABLE_COLUMNS.begin());
        emit headerDataChanged(Qt::Horizontal, section, section);
    }
}

void EventTableModel::mark_row(std::optional<RowIndex> row) {
    if (row == marked_) {
        return;
    }
    marked_ = row;
    // The old and the new marked row may lie far apart, so the whole table is announced, for its
    // background alone. An empty table has no corner cells to name.
    if (!order_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole});
    }
}

QString EventTableModel::text(int row, int column) const {
    return qt_text(shown_value(event(row), title_of(column)));
}

// A valid parent is a cell, and cells of a table have no rows beneath them.
int EventTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int EventTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(TABLE_COLUMNS.size());
}

QVariant EventTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const auto title = title_of(index.column());
    const EventRow& row = event(index.row());
    // Settled before the columns are told apart, so the mark runs across the Impact cell too.
    if (role == Qt::BackgroundRole) {
        if (marked_ && order_[static_cast<std::size_t>(index.row())] == *marked_) {
            return NEXT_RELEASE_BACKGROUND;
        }
        return {};
    }
    // Impact is shown as a colour without display text; the word itself goes to the tooltip and to
    // accessibility tools.
    if (title == "Impact") {
        switch (role) {
        case Qt::DecorationRole:
            if (const auto colour = impact_colour(row.impact)) {
                return *colour;
            }
            return {};
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return row.impact.empty() ? QVariant() : QVariant(qt_text(row.impact));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column_alignment(index.column()));
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ToolTipRole: {
        if (marks_missing_time(row, title)) {
            return NO_TIME_TOOLTIP;
        }
        // A published text stands in for the value; the value itself is the tooltip.
        if (published_value(row, title)) {
            // Dereferenced unchecked: this relies on a title with a published text also having a
            // field in the row.
            const std::string& value = *row.field(title);
            return value.empty() ? QVariant() : QVariant(qt_text(value));
        }
        return text(index.row(), index.column());
    }
    case Qt::ForegroundRole:
        if (title == "Actual") {
            if (const auto colour = outcome_colour(row.outcome)) {
                return QBrush(*colour);
            }
        }
        if (marks_missing_time(row, title)) {
            return QBrush(NO_TIME_COLOUR);
        }
        return {};
    case Qt::FontRole:
        if (marks_missing_time(row, title)) {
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
    // Answers a section out of range with nothing, where title_of() would throw.
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(TABLE_COLUMNS.size())) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return qt_text(title_of(section));
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(column_alignment(section));
    }
    if (role == Qt::ToolTipRole) {
        const auto found = heading_tooltips_.find(std::string(title_of(section)));
        // An empty text counts as no tooltip, so setting one takes a heading's tooltip away.
        if (found != heading_tooltips_.end() && !found->second.isEmpty()) {
            return found->second;
        }
    }
    return {};
}

} // namespace tidewell::window
