#include "app/window/event_table_model.hpp"

namespace tidewell::window {

Qt::Alignment column_alignment(int column) {
    const auto title = DISPLAY_COLUMNS.at(static_cast<std::size_t>(column));
    if (title == "Event" || title == "Country") {
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
    return Qt::AlignCenter;
}

void EventTableModel::show_rows(std::shared_ptr<const std::vector<EventRow>> rows,
                                std::vector<RowIndex> order) {
    beginResetModel();
    rows_ = std::move(rows);
    order_ = std::move(order);
    marked_.reset();
    endResetModel();
}

void EventTableModel::mark_row(std::optional<RowIndex> row) {
    if (row == marked_) {
        return;
    }
    marked_ = row;
    if (!order_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole});
    }
}

QString EventTableModel::text(int row, int column) const {
    const EventRow& event = (*rows_)[order_[static_cast<std::size_t>(row)]];
    const std::string* value = event.field(DISPLAY_COLUMNS.at(static_cast<std::size_t>(column)));
    return value == nullptr ? QString() : QString::fromStdString(*value);
}

int EventTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int EventTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(DISPLAY_COLUMNS.size());
}

QVariant EventTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column_alignment(index.column()));
    case Qt::BackgroundRole:
        if (marked_ && order_[static_cast<std::size_t>(index.row())] == *marked_) {
            return NEXT_RELEASE_BACKGROUND;
        }
        return {};
    default:
        return {};
    }
}

QVariant EventTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(DISPLAY_COLUMNS.size())) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::fromUtf8(
            DISPLAY_COLUMNS[static_cast<std::size_t>(section)].data(),
            static_cast<qsizetype>(DISPLAY_COLUMNS[static_cast<std::size_t>(section)].size()));
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(column_alignment(section));
    }
    return {};
}

} // namespace tidewell::window
