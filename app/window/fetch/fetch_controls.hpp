#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;
class QWidget;

namespace tidewell::window {

class FetchController;
class FetchGate;

// The window's state the fetch controls follow.
struct FetchControlsSetup {
    QWidget* window = nullptr; // the scope of the Esc shortcut and the parent of the question
    // True while a fetch of the table runs; set here as a fetch starts and ends.
    bool* fetch_in_progress = nullptr;
    const std::string* api_key = nullptr;
    // What a running fetch disables, in the order it does so: the controls that could change
    // the source, the time frame, the dates, the key or the service address. Asked for when
    // needed, since the Settings page is built after the sidebar.
    std::function<std::vector<QWidget*>()> locked_controls;
    // The date entries, which follow the time frame rather than the fetch.
    std::function<std::vector<QWidget*>()> date_entries;
    // Enables the date entries as the time frame allows.
    std::function<void()> set_date_entry_state;
};

// The running fetch of the table as the sidebar shows it: the controls it locks, its progress
// over the months of a range, its Cancel button and Esc, the worker that runs it, and the gate
// it shares with "Fill history". The window decides what a fetch is; this locks and unlocks
// around it.
class FetchControls : public QObject {
    Q_OBJECT

public:
    explicit FetchControls(FetchControlsSetup setup, QObject* parent = nullptr);

    // The note and the Cancel button under the sidebar's progress bar; the bar and the Fetch
    // button are those the controls drive from then on.
    QWidget* build_cancel_row(QWidget* parent, QProgressBar* progress, QPushButton* fetch_button);

    // Takes the gate and locks the controls for a starting fetch; false, and nothing changes,
    // when "Fill history" holds the gate.
    bool lock();
    // Puts the controls back after a fetch ended, whatever its outcome, and gives the gate back.
    void unlock();
    // Abandons the running fetch, unlocks and says cancelled(); nothing when no fetch runs.
    void cancel();
    // The range-cost question, open while it waits for the user's answer.
    bool ask(const QString& title, const QString& text);

    // "Fill history" holds the gate.
    bool gate_held_elsewhere() const;
    // A fetch may not start now: its question is open or the gate is held.
    bool held() const;
    bool question_open() const { return question_open_; }

    std::vector<QWidget*> locked_controls() const { return setup_.locked_controls(); }

    FetchController* const fetcher;
    FetchGate* const gate;           // shared with "Fill history"
    QLabel* progress_note = nullptr; // "2 of 6 months" while a range is fetched
    QPushButton* cancel_button = nullptr;

signals:
    // After the controls are unlocked: what the window does when the user cancels.
    void cancelled();

private:
    void show_progress(std::size_t done, std::size_t total);
    // The Fetch button waits while "Fill history" holds the gate.
    void follow_gate();

    FetchControlsSetup setup_;
    QProgressBar* progress_ = nullptr;
    QPushButton* fetch_button_ = nullptr;
    QShortcut* cancel_shortcut_ = nullptr;
    bool question_open_ = false; // the range-cost question of a fetch is on screen
};

} // namespace tidewell::window
