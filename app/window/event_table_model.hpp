#pragma once

#include "app/core/event_row.hpp"
#include "app/window/row_catalog.hpp"

#include <QAbstractTableModel>
#include <QColor>
#include <memory>
#include <optional>
#include <vector>

namespace tidewell::window {

// The table's model: the visible rows, in display order, with the eight display columns.
class EventTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces what the table shows: `order` indexes into `rows`.
    void show_rows(std::shared_ptr<const std::vector<EventRow>> rows, std::vector<RowIndex> order);

    // The display value of a visible row (empty for a missing key).
    QString text(int row, int column) const;

    // Marks the row released next (an index into the rows), or none.
    void mark_row(std::optional<RowIndex> row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const std::vector<EventRow>> rows_ =
        std::make_shared<const std::vector<EventRow>>();
    std::vector<RowIndex> order_;
    std::optional<RowIndex> marked_;
};

// The background of the row released next: warm, dark enough for the table's light text.
inline const QColor NEXT_RELEASE_BACKGROUND{"#5a4712"};

// Column alignment of the table: centred except "Event" and "Country", which are left.
Qt::Alignment column_alignment(int column);

} // namespace tidewell::window
