#pragma once

#include "app/core/rows/event_row.hpp"
#include "app/core/zones/past_rows.hpp"
#include "app/core/zones/show_times_in.hpp"
#include "app/window/table/country_width.hpp"

#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QBoxLayout;
class QMenu;
class QTableView;
class QWidget;

namespace tidewell::window {

class DayBands;
class EventTableModel;
class FilterPanel;
class LoadedRows;

// The table of events as the window shows it: the filter panel in the sidebar, the table with
// its model, the widths of its columns, the sort arrow, the day bands, the dimmed rows that are
// over, the actuals a refresh brought and the scroll to the first row to come. It reads the
// window's loaded rows and sort order and leaves the count, the search and the sort itself to
// the window.
class ResultsView : public QObject {
    Q_OBJECT

public:
    // `rows`, `sort_key` and `sort_reverse` are the window's and outlive this view.
    // `empty_table_text` is what the table says while no rows are loaded.
    ResultsView(LoadedRows& rows, const std::string& sort_key, const bool& sort_reverse,
                std::function<QString()> empty_table_text, QObject* parent);

    // The filters fill the room left at the bottom of the sidebar's column.
    void _build_filters(QBoxLayout* sidebar_column);
    // The table with its model, delegates, headings and day bands, in `parent`.
    QTableView* build_table(QWidget* parent);
    // From now on a width the user gives a column is kept and announced (`column_sized`).
    void keep_user_widths();

    // Fills the table with the loaded rows that match `search` (unfolded) and the filters, in
    // the window's sort order; the number of rows shown.
    std::size_t show_matching(std::string_view search);
    // Replaces the loaded rows, shown in `shown_in`. A refresh keeps the selected events
    // selected and the table where it was, and marks the actuals it brought; any other load
    // scrolls to the first row to come.
    void take_rows(std::vector<EventRow> rows, const ShowTimesIn& shown_in, bool refresh);
    // Shows the same rows in another zone.
    void _refresh_shown_rows(const ShowTimesIn& shown_in);
    // The zone caption and the table, after the shown rows changed.
    void present_rows();
    // The marks that follow the clock: rows that are over are dimmed, the day bands and the now
    // line drawn in date order, actuals that just arrived marked until their time is up.
    void _show_table_marks();
    // Scrolls the table to the first shown row that is not over.
    void _scroll_to_upcoming();
    // Widths for every column: those the user sized keep theirs, "Country" as wide as its
    // names need, "Event" the rest.
    void fit_columns();
    // The arrow on the sorted column's heading.
    void show_sort_indicator();
    // The loaded rows took their surprises: the table shows them, filtered and sorted by them
    // when "Surprises only" is on or "Surprise" is the sort column.
    void surprises_arrived();
    // Shows or hides the "Surprise" column, as its entry in the headings' menu does (nothing
    // emitted).
    void show_surprise_column(bool shown);
    bool surprise_column_shown() const;

    EventTableModel* table_model() const { return table_model_; }

    // Widths of the columns the user sized, by title; the others follow the table's width.
    std::map<std::string, int> _column_widths;
    // The actuals the last automatic refresh brought (one flag per loaded row) and until when
    // they stay marked.
    std::vector<bool> _arrived_actuals;
    std::chrono::sys_seconds _arrived_until{};
    DayBands* day_bands = nullptr; // the table's day headings and now line
    FilterPanel* filter_panel = nullptr;
    // The menu of the column headings, with the checkable "Surprise" entry.
    QMenu* heading_menu = nullptr;
    QAction* surprise_column_action = nullptr;

signals:
    // The filters changed: the window renders the rows again.
    void rows_to_render();
    // "Times in Asia/Tokyo (UTC+09:00)": what the shown rows' times are in.
    void zone_caption_changed(const QString& caption);
    // The user dragged a column to a new width.
    void column_sized();
    // The user showed or hid the "Surprise" column.
    void surprise_column_switched(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LoadedRows& rows_;
    const std::string& sort_key_;
    const bool& sort_reverse_;
    std::function<QString()> empty_table_text_;
    QTableView* tree_ = nullptr;
    EventTableModel* table_model_ = nullptr;
    bool fitting_columns_ = false;
    CountryWidth country_width_;
    PastFlags past_flags_;
};

} // namespace tidewell::window
