// Cancelling a running fetch, and the progress of a range fetched month by month.
#include "app/window/fetch/fetch_controls.hpp"

#include "app/window/common/dark_style.hpp"
#include "app/window/fetch/fetch_controller.hpp"
#include "app/window/fetch/fetch_gate.hpp"
#include "app/window/common/layout_helpers.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/common/text_colour.hpp"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <utility>

namespace tidewell::window {

// The gate's and the fetcher's signals are connected here, but their handlers use widgets that
// build_cancel_row() supplies.
FetchControls::FetchControls(FetchControlsSetup setup, QObject* parent)
    : QObject(parent)
    , fetcher(new FetchController(this))
    , gate(new FetchGate(this))
    , setup_(std::move(setup)) {
    connect(gate, &FetchGate::changed, this, [this] { follow_gate(); });
    connect(fetcher, &FetchController::progress, this,
            [this](std::size_t done, std::size_t total) { show_progress(done, total); });
}

// Must run before lock(), unlock() or a gate change, which use the progress bar, the buttons and
// the shortcut without a check.
QWidget* FetchControls::build_cancel_row(QWidget* parent, QProgressBar* progress,
                                         QPushButton* fetch_button) {
    progress_ = progress;
    fetch_button_ = fetch_button;
    progress_->setStyleSheet(progress_bar_style());

    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    progress_note = new QLabel(row);
    progress_note->setFont(pixel_font(11));
    set_text_colour(progress_note, GRAY70);
    // The stretch gives the note the spare width, which keeps Cancel at the right end.
    line->addWidget(progress_note, 1);

    cancel_button = new QPushButton("Cancel", row);
    cancel_button->setFixedHeight(26);
    // The row keeps its height while the button is hidden, so nothing below it moves.
    QSizePolicy policy = cancel_button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    cancel_button->setSizePolicy(policy);
    cancel_button->hide();
    connect(cancel_button, &QPushButton::clicked, this, [this] { cancel(); });
    line->addWidget(cancel_button);

    // Enabled only while a fetch runs, so that Esc keeps its other uses the rest of the time.
    cancel_shortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), setup_.window);
    cancel_shortcut_->setEnabled(false);
    connect(cancel_shortcut_, &QShortcut::activated, this, [this] { cancel(); });
    return row;
}

// False means that the gate was refused and nothing here was changed, so no fetch may be started.
// After true, unlock() has to follow once the fetch ends.
bool FetchControls::lock() {
    if (!gate->take(this)) {
        return false;
    }
    *setup_.fetch_in_progress = true;
    for (QWidget* control : setup_.locked_controls()) {
        control->setEnabled(false);
    }
    // An empty range makes the bar show plain activity until show_progress() learns the number of
    // months.
    progress_->setRange(0, 0);
    cancel_button->show();
    cancel_shortcut_->setEnabled(true);
    return true;
}

// Gives the bar a real range: 3 of 12 fills a quarter of it and reads "3 of 12 months".
void FetchControls::show_progress(std::size_t done, std::size_t total) {
    progress_->setRange(0, static_cast<int>(total));
    progress_->setValue(static_cast<int>(done));
    progress_->setFormat("%v of %m months");
    progress_note->setText(QString("%1 of %2 months").arg(done).arg(total));
}

// Undoes lock(), for a cancelled fetch as well as for one that has ended.
void FetchControls::unlock() {
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_note->clear();
    cancel_button->hide();
    cancel_shortcut_->setEnabled(false);
    const std::vector<QWidget*> dates = setup_.date_entries();
    for (QWidget* control : setup_.locked_controls()) {
        // The date entries follow the time frame instead.
        if (std::ranges::find(dates, control) == dates.end()) {
            control->setEnabled(true);
        }
    }
    // Decides about the date entries left out above; enabling them in the loop would ignore the
    // time frame.
    setup_.set_date_entry_state();
    *setup_.fetch_in_progress = false;
    // Given back after the flag is cleared: follow_gate() reads the flag and would leave the fetch
    // button alone while it is still set.
    gate->give_back(this);
}

// Another holder disables the button; otherwise it is enabled only when no fetch runs here and
// there is a key. In the remaining cases it stays as it is, so a change of the gate during our own
// fetch does not undo lock().
void FetchControls::follow_gate() {
    if (gate->taken_by_other(this)) {
        fetch_button_->setEnabled(false);
    } else if (!*setup_.fetch_in_progress && !setup_.api_key->empty()) {
        fetch_button_->setEnabled(true);
    }
}

void FetchControls::cancel() {
    if (!*setup_.fetch_in_progress) {
        return;
    }
    // The fetch is dropped first, so no outcome of it can arrive once the controls are free;
    // receivers of cancelled() then find them unlocked.
    fetcher->cancel();
    unlock();
    emit cancelled();
}

bool FetchControls::ask(const QString& title, const QString& text) {
    // Lets held() answer true while the question is open, although the gate may still be free.
    question_open_ = true;
    const bool agreed = prompts::question(setup_.window, title, text);
    question_open_ = false;
    return agreed;
}

bool FetchControls::gate_held_elsewhere() const {
    return gate->taken_by_other(this);
}

// Wider than gate_held_elsewhere(): our own hold and an open question count too.
bool FetchControls::held() const {
    return question_open_ || gate->taken();
}

} // namespace tidewell::window
