#pragma once

#include "app/core/rows/event_row.hpp"
#include "app/core/zones/clock_format.hpp"
#include "app/window/table/row_catalog.hpp"
#include "app/window/table/table_columns.hpp"

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tidewell::window {

// The table's model: the visible rows, in display order, with the columns of TABLE_COLUMNS.
// "Impact" cells have no text: their level is the decoration colour (the marker), the tooltip
// and the accessible text. Actual, Consensus and Previous show the published texts when there
// are any, with the value as tooltip; "better" and "worse" actual values get their colour.
// The Time of a row its source gave no time for is dimmed and slanted, with a tooltip that
// says so. Date carries the weekday ("Tue 2026-12-15") and Time is written in the chosen clock
// format; the rows themselves, and so search, sort and export, keep the texts as fetched.
// Rows that are over are drawn dimmer; an Actual that arrived a moment ago is marked.
// "Surprise" writes the row's surprise as "+2.4σ", and nothing for a row without one.
// An Actual or Consensus cell of a merged row whose calendars disagree carries a marker (the
// decoration colour) and both calendars' texts as tooltip; its text stays the calendar site's.
class EventTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces what the table shows: `order` indexes into `rows`.
    void show_rows(std::shared_ptr<const std::vector<EventRow>> rows, std::vector<RowIndex> order);

    // The same rows, in the same order, now with more in them (their surprises): the
    // "Surprise" cells are drawn again, and nothing else moves.
    void update_rows(std::shared_ptr<const std::vector<EventRow>> rows);

    // The rows shown, in display order, as indices into the rows.
    const std::vector<RowIndex>& shown_order() const { return order_; }

    // The tooltip of a column heading.
    void set_heading_tooltip(TableColumn column, const QString& text);

    // The text a visible row shows in a column (empty for "Impact").
    QString text(int row, int column) const;

    // Marks the row released next (an index into the rows), or none.
    void mark_row(std::optional<RowIndex> row);

    // The rows `watched` says yes to carry the bell in their Event cell; call watches_changed()
    // when its answers change.
    void set_watched(std::function<bool(const EventRow&)> watched);
    void watches_changed();

    void set_clock_format(ClockFormat format);
    // Which rows are over, and which rows' actual has just arrived: one flag per row of the
    // rows (not of the shown order); an empty list marks none. Both are cleared by show_rows().
    void set_past(std::vector<bool> past);
    void set_arrived_actuals(std::vector<bool> arrived);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const EventRow& event(int row) const;

    std::shared_ptr<const std::vector<EventRow>> rows_ =
        std::make_shared<const std::vector<EventRow>>();
    std::vector<RowIndex> order_;
    std::array<QString, TABLE_COLUMN_COUNT> heading_tooltips_;
    std::optional<RowIndex> marked_;
    std::function<bool(const EventRow&)> watched_;
    ClockFormat clock_format_ = ClockFormat::published;
    std::vector<bool> past_;
    std::vector<bool> arrived_;
};

// Column alignment of the table: centred except "Event" and "Country", which are left.
Qt::Alignment column_alignment(int section);

} // namespace tidewell::window
