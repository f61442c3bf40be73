// Cancelling a running fetch, and the progress of a range fetched month by month.
#include "app/window/dark_style.hpp"
#include "app/window/fetch_controller.hpp"
#include "app/window/fetch_gate.hpp"
#include "app/window/layout_helpers.hpp"
#include "app/window/refresh_scheduler.hpp"
#include "app/window/tidewell_app.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

namespace tidewell {

QWidget* TidewellApp::build_cancel_row(QWidget* parent) {
    progress->setStyleSheet(window::progress_bar_style());

    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    progress_note = new QLabel(row);
    progress_note->setFont(window::pixel_font(11));
    set_text_colour(progress_note, window::GRAY70);
    line->addWidget(progress_note, 1);

    cancel_button = new QPushButton("Cancel", row);
    cancel_button->setFixedHeight(26);
    // The row keeps its height while the button is hidden, so nothing below it moves.
    QSizePolicy policy = cancel_button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    cancel_button->setSizePolicy(policy);
    cancel_button->hide();
    connect(cancel_button, &QPushButton::clicked, this, [this] { _cancel_fetch(); });
    line->addWidget(cancel_button);

    // Enabled only while a fetch runs, so that Esc keeps its other uses the rest of the time.
    cancel_shortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel_shortcut_->setEnabled(false);
    connect(cancel_shortcut_, &QShortcut::activated, this, [this] { _cancel_fetch(); });
    return row;
}

void TidewellApp::show_fetch_progress(std::size_t done, std::size_t total) {
    progress->setRange(0, static_cast<int>(total));
    progress->setValue(static_cast<int>(done));
    progress->setFormat("%v of %m months");
    progress_note->setText(QString("%1 of %2 months").arg(done).arg(total));
}

std::array<QWidget*, 9> TidewellApp::fetch_locked_controls() const {
    return {fetch_button,  source_menu,       timeframe_menu,
            start_entry,   end_entry,         apply_api_key_button,
            api_key_entry, scraper_url_entry, apply_scraper_url_button};
}

void TidewellApp::unlock_fetch_controls() {
    progress->setRange(0, 100);
    progress->setValue(0);
    progress_note->clear();
    cancel_button->hide();
    cancel_shortcut_->setEnabled(false);
    for (QWidget* control : fetch_locked_controls()) {
        // The date entries follow the time frame instead.
        if (control != start_entry && control != end_entry) {
            control->setEnabled(true);
        }
    }
    _set_date_entry_state();
    _fetch_in_progress = false;
    fetch_gate_->give_back(this);
}

void TidewellApp::follow_fetch_gate() {
    if (fetch_gate_->taken_by_other(this)) {
        fetch_button->setEnabled(false);
    } else if (!_fetch_in_progress && !_api_key.empty()) {
        fetch_button->setEnabled(true);
    }
}

void TidewellApp::_cancel_fetch() {
    if (!_fetch_in_progress) {
        return;
    }
    fetcher_->cancel();
    scheduler->end_automatic();
    // The abandoned worker keeps the queue and the clients it holds, so nothing it still does
    // reaches the window or a later fetch.
    make_clients(_api_key);
    unlock_fetch_controls();
    status_label->setText("Fetch cancelled.");
    set_text_colour(status_label, window::GRAY85);
    // The refresh plan was paused while the fetch ran; a cancel keeps it.
    scheduler->plan();
}

} // namespace tidewell
