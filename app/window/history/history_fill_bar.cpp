/*
 * Runs one fill of past months at a time and shows its progress. start() goes through its checks
 * and the cost question, takes the gate and hands the range to the fetch controller, whose signals
 * then drive the progress bar and end in finish(). Whether a fill ends by finish(), cancel() or
 * the destructor, the gate is given back. show_running() sets the widgets to match, and runs again
 * when the gate signals a change.
 */
#include "app/window/history/history_fill_bar.hpp"

#include "app/core/rows/fetch_choices.hpp"
#include "app/core/history/history_fill.hpp"
#include "app/core/fetch/request_cost.hpp"
#include "app/window/fetch/archive_check.hpp"
#include "app/window/fetch/fetch_controller.hpp"
#include "app/window/fetch/fetch_gate.hpp"
#include "app/window/common/prompts.hpp"
#include "base/clock.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <utility>

namespace tidewell::window {
namespace {

// The calendar site is the one source that serves any past month.
constexpr const char* FILL_SOURCE = "Forex Factory";

} // namespace

HistoryFillBar::HistoryFillBar(QWidget* parent, HistoryFillSetup setup)
    : QWidget(parent)
    , setup_(std::move(setup))
    , fetcher_(new FetchController(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel("Past months from Forex Factory:", this);
    layout->addWidget(label);
    months = new QSpinBox(this);
    months->setRange(1, history::MOST_FILL_MONTHS);
    months->setValue(history::DEFAULT_FILL_MONTHS);
    months->setAccessibleName("Months to fill");
    label->setBuddy(months);
    layout->addWidget(months);
    fill_button = new QPushButton("Fill history", this);
    fill_button->setToolTip("Fetch the past months of the calendar site into the history");
    layout->addWidget(fill_button);
    progress = new QProgressBar(this);
    progress->setFixedHeight(8);
    progress->setTextVisible(false);
    layout->addWidget(progress, 1);
    cancel_button = new QPushButton("Cancel", this);
    layout->addWidget(cancel_button);
    status_label = new QLabel(this);
    status_label->setTextFormat(Qt::PlainText);
    status_label->setWordWrap(true);
    layout->addWidget(status_label, 2);
    // Puts the widgets in their idle state: no bar, no Cancel, and the fill button off if another
    // fetch already holds the gate.
    show_running(false);

    connect(fill_button, &QPushButton::clicked, this, &HistoryFillBar::start);
    connect(cancel_button, &QPushButton::clicked, this, &HistoryFillBar::cancel);
    connect(fetcher_, &FetchController::progress, this,
            [this](std::size_t done, std::size_t total) {
                progress->setRange(0, static_cast<int>(total));
                progress->setValue(static_cast<int>(done));
                status_label->setText(
                    QString("Filling history: %1 of %2 months...").arg(done).arg(total));
            });
    // The rows pointer may be null and then counts as zero events; a warning does not make the
    // fill a failure.
    connect(fetcher_, &FetchController::rows, this,
            [this](const std::shared_ptr<std::vector<EventRow>>& rows,
                   const std::optional<SourceFailure>&, std::optional<std::string> warning) {
                finish(std::nullopt, rows ? rows->size() : 0, std::move(warning));
            });
    connect(fetcher_, &FetchController::failed, this,
            [this](FetchFailure failure) { finish(std::move(failure.message), 0); });
    connect(fetcher_, &FetchController::archive_busy, this, [this] {
        status_label->setText(
            QString::fromStdString(archive_busy_text("the filled months go in once it is free.")));
    });
    if (setup_.gate) {
        // The window's fetch holds the button back until it is done.
        connect(setup_.gate, &FetchGate::changed, this, [this] { show_running(running()); });
    }
}

// The gate is disconnected before it is given back, so a change it signals then cannot call
// show_running() on a bar being destroyed.
HistoryFillBar::~HistoryFillBar() {
    fetcher_->cancel();
    if (setup_.gate) {
        disconnect(setup_.gate, nullptr, this, nullptr);
    }
    release_gate();
}

void HistoryFillBar::release_gate() {
    if (setup_.gate) {
        setup_.gate->give_back(this);
    }
}

bool HistoryFillBar::running() const {
    return fetcher_->running();
}

// The checks come before the cost question, so the user is not asked to agree to a price for a
// fill that cannot start. Each early return leaves the gate untaken by this call.
void HistoryFillBar::start() {
    if (running()) {
        return;
    }
    if (setup_.api_key.empty()) {
        status_label->setText("An API key is required. Enter it in the Settings tab.");
        return;
    }
    if (setup_.gate && setup_.gate->taken_by_other(this)) {
        status_label->setText("A fetch is running; fill the history when it is done.");
        return;
    }
    // Worked out once, so the range priced in the question is the range fetched, even if midnight
    // passes while the question is open.
    const history::FillRange range =
        history::fill_range(base::clock::local_today(), months->value());
    // Unlike a fetch of the table, a fill always asks: it is one click for a whole year of
    // paid requests.
    const std::size_t requests =
        service_requests(FILL_SOURCE, SPECIFIC_KEY, range.start, range.end);
    if (!prompts::question(this, "Fill history",
                           QString::fromStdString(range_cost_question(requests)))) {
        return;
    }
    // A refresh may have started while the question was open.
    if (setup_.gate && !setup_.gate->take(this)) {
        status_label->setText("A fetch is running; fill the history when it is done.");
        return;
    }
    // Kept only once the gate is held; finish() names these dates when the fill is over.
    range_ = range;
    show_running(true);
    // A minimum and maximum of 0 make Qt draw a busy bar; the first progress signal replaces it
    // with months done out of the total.
    progress->setRange(0, 0);
    status_label->setText(QString("Filling history: %1 to %2...")
                              .arg(QString::fromStdString(iso_text(range.start)),
                                   QString::fromStdString(iso_text(range.end))));
    // The worker makes its own clients, so that a cancelled fill leaves the window's alone.
    fetcher_->start({FILL_SOURCE, std::string(SPECIFIC_KEY), range.start, range.end,
                     FetchContext{setup_.api_key, nullptr, nullptr, setup_.endpoints}, nullptr,
                     nullptr, setup_.history_file});
}

void HistoryFillBar::cancel() {
    if (!running()) {
        return;
    }
    // The fetch is told to stop before the gate goes back, so another fetch is not let in ahead of
    // that.
    fetcher_->cancel();
    release_gate();
    show_running(false);
    status_label->setText("Fill cancelled.");
}

// An error ends with its message alone. Without one, filled() is emitted even for zero rows or
// with a warning, so a listener reads the archive again in those cases too.
void HistoryFillBar::finish(std::optional<std::string> error, std::size_t rows,
                            std::optional<std::string> archive_warning) {
    release_gate();
    show_running(false);
    if (error) {
        status_label->setText(QString::fromStdString("Fill failed: " + *error));
        return;
    }
    // With a warning the rows may not be in the archive: the warning says what became of them.
    QString text = QString(archive_warning ? "Fetched %1 events from %2 to %3 of %4."
                                           : "History filled: %1 events from %2 to %3 of %4.")
                       .arg(static_cast<qulonglong>(rows))
                       .arg(QString::fromStdString(iso_text(range_.start)),
                            QString::fromStdString(iso_text(range_.end)), FILL_SOURCE);
    // Appended after the placeholders are filled, so a percent sign in the warning stays as it is.
    if (archive_warning) {
        text += ' ' + QString::fromStdString(*archive_warning);
    }
    status_label->setText(text);
    emit filled();
}

// Takes the state as an argument, since start() calls it before the fetcher runs. While another
// fetch holds the gate only the fill button is off; the month count can still be changed.
void HistoryFillBar::show_running(bool running) {
    const bool waiting = setup_.gate && setup_.gate->taken_by_other(this);
    months->setEnabled(!running);
    fill_button->setEnabled(!running && !waiting);
    progress->setVisible(running);
    cancel_button->setVisible(running);
}

} // namespace tidewell::window
