#pragma once

#include "app/core/history/history_shown.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/window/history/history_fill_bar.hpp"

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <string>

class QMenu;
class QPoint;
class QTableView;
class QWidget;

namespace tidewell::window {

class EventTableModel;
class HistoryPane;
class LoadedRows;
class RecentReleasesTip;

// The source a row fetched from `fetched_source` is archived under.
std::string archived_source(const std::string& fetched_source, const EventRow& row);

// What a row's history reads and where it shows.
struct HistoryActionSetup {
    QWidget* window = nullptr; // the pane's parent
    QTableView* table = nullptr;
    const EventTableModel* model = nullptr;
    const LoadedRows* rows = nullptr;
    std::filesystem::path history_file;
    // The source the loaded rows were fetched from.
    std::function<std::string()> fetched_source;
    // How the window shows times, handed to the pane as it opens.
    std::function<history::TimesShown()> times_shown;
    // The key, the service and the gate a fill of the pane fetches with.
    std::function<HistoryFillSetup()> fill;
    // "Alert me" in the row's menu; rows count as the table shows them.
    std::function<void(int)> toggle_watch;
    std::function<bool(int)> row_watched;
};

// "History" for a row of the table: Enter, a double click or "History" in the row's context
// menu open the pane with the archived releases of the row's indicator; hovering the row shows
// the last of them in its tooltip.
class HistoryAction : public QObject {
    Q_OBJECT

public:
    HistoryAction(HistoryActionSetup setup, QObject* parent);

    // The context menu of the row at `at` (viewport coordinates), shown without waiting.
    void open_row_menu(const QPoint& at);
    // `table_row` counts the rows as the table shows them.
    void show(int table_row);

    QPointer<QMenu> row_menu;   // the open context menu of a row, if any
    QPointer<HistoryPane> pane; // the open history pane, if any
    RecentReleasesTip* release_tip = nullptr;

private:
    HistoryActionSetup setup_;
};

} // namespace tidewell::window
