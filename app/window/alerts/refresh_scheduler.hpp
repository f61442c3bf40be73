#pragma once

#include "app/core/zones/refresh_plan.hpp"
#include "app/window/common/observable_text.hpp"

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QTimer;
class QWidget;

namespace tidewell::window {

class EventTableModel;
class LoadedRows;

// Fetching again on its own ("Refresh" in the sidebar and the time of the next refresh), the
// next release at the right end of the status line, and the clock that ticks once a second for
// both and for whatever else follows the time (ticked()).
class RefreshScheduler : public QObject {
    Q_OBJECT

public:
    // What the scheduler asks of the fetch machinery.
    struct Hooks {
        // A fetch runs.
        std::function<bool()> fetching;
        // Fetches wait for something else: the range-cost question is open or "Fill history"
        // holds the fetch gate.
        std::function<bool()> held;
        // A fetch would start without asking the user anything: a key is set and the dates of
        // "Specific dates" read as a range.
        std::function<bool()> ready;
        // Starts a fetch; fetching() tells whether it did.
        std::function<void()> fetch;
    };

    RefreshScheduler(QObject* parent, const LoadedRows& rows, Hooks hooks);

    // The "Refresh" caption with the time of the next refresh beside it, and its menu, for the
    // sidebar.
    QWidget* build_caption(QWidget* parent);
    QComboBox* build_menu(QWidget* parent);
    // "Next: USD CPI in 30 min", for the status line.
    QLabel* build_next_release_label(QWidget* parent);
    // The table whose next release is marked.
    void mark_in(EventTableModel& table);

    // Plans from the chosen mode from now on, shows the next release and starts the clock.
    void start();

    // Works out when the next automatic fetch is due and shows it.
    void plan();
    // One second of the clock: the next release, ticked(), and the automatic fetch when due.
    void tick();
    // Marks the next release among the rows the table shows and names it in the status line.
    void show_next_release();

    // Switches the menu to `mode`.
    void choose(RefreshMode mode);
    // The restored view's choice, as chosen at this moment.
    void restore_choice(std::string label);
    // A fetch starts now: the plan waits until it ends.
    void fetch_started();
    // The loaded rows were fetched at `at` (the kept fetch shown at start).
    void set_last_fetch_start(std::chrono::sys_seconds at) { last_fetch_start_ = at; }
    std::optional<std::chrono::sys_seconds> last_fetch_start() const { return last_fetch_start_; }
    // Whether the running fetch is an automatic one, which asks the user nothing.
    bool automatic() const { return automatic_fetch_; }
    void set_automatic(bool automatic) { automatic_fetch_ = automatic; }
    // Whether the fetch that ends was an automatic one; it is no longer.
    bool end_automatic();

    // The menu's label, "Off" at first.
    ObservableText refresh;

    QComboBox* refresh_menu = nullptr;
    QLabel* next_refresh_label = nullptr;
    QLabel* next_release_label = nullptr;

signals:
    // The clock ticked; the next release is shown already.
    void ticked();

private:
    const LoadedRows& rows_;
    Hooks hooks_;
    EventTableModel* table_ = nullptr;
    QTimer* clock_timer_ = nullptr;
    bool automatic_fetch_ = false;
    std::optional<std::chrono::sys_seconds> last_fetch_start_;
    std::chrono::sys_seconds refresh_chosen_at_{};
    std::optional<std::chrono::sys_seconds> next_refresh_;
};

} // namespace tidewell::window
