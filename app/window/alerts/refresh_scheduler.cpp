/*
 * Plans the next automatic fetch and starts it from a timer that ticks once a second, which also
 * keeps the next release's label and row mark current. The choice lives in `refresh`: writing it
 * updates the menu and, after start(), makes a new plan. plan() sets next_refresh_ and its
 * caption, and tick() compares that time with the clock and calls the fetch hook. build_caption()
 * has to run before start(), since plan() writes to its label; with a table set, the next
 * release's label has to exist as well.
 */
#include "app/window/alerts/refresh_scheduler.hpp"

#include "app/core/fetch/fetch_cache.hpp"
#include "app/core/zones/next_release.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/common/layout_helpers.hpp"
#include "app/window/table/loaded_rows.hpp"
#include "app/window/common/text_colour.hpp"
#include "base/clock.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <algorithm>

namespace tidewell::window {
namespace {

// The machine's wall clock at an instant, "10:31".
std::string local_clock_text(std::chrono::sys_seconds instant) {
    const auto local = utc_to_zone(instant, machine_zone());
    // When the zone conversion gives nothing, the UTC reading is shown as it stands: 12:31 UTC
    // gives "12:31".
    return clock_text(local.value_or(std::chrono::local_seconds{instant.time_since_epoch()}));
}

} // namespace

RefreshScheduler::RefreshScheduler(QObject* parent, const LoadedRows& rows, Hooks hooks)
    : QObject(parent)
    , refresh(std::string(REFRESH_CHOICES.front()))
    , rows_(rows)
    , hooks_(std::move(hooks)) {}

QWidget* RefreshScheduler::build_caption(QWidget* parent) {
    auto* caption = new QWidget(parent);
    auto* row = new QHBoxLayout(caption);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel("Refresh", caption), 1);
    next_refresh_label = new QLabel(caption);
    next_refresh_label->setFont(pixel_font(11));
    set_text_colour(next_refresh_label, GRAY70);
    // Stays hidden until plan() finds a time to show.
    next_refresh_label->hide();
    row->addWidget(next_refresh_label, 0, Qt::AlignRight | Qt::AlignVCenter);
    return caption;
}

QComboBox* RefreshScheduler::build_menu(QWidget* parent) {
    refresh_menu = new QComboBox(parent);
    for (std::string_view choice : REFRESH_CHOICES) {
        refresh_menu->addItem(
            QString::fromUtf8(choice.data(), static_cast<qsizetype>(choice.size())));
    }
    refresh_menu->setCurrentText(QString::fromStdString(refresh.get()));
    connect(refresh_menu, &QComboBox::activated, this,
            [this](int index) { refresh.set(refresh_menu->itemText(index).toStdString()); });
    refresh.trace_write([this] {
        const int index = refresh_menu->findText(QString::fromStdString(refresh.get()));
        // Brings the menu in line when `refresh` is set from elsewhere. A text that is not in the
        // menu leaves the selection alone.
        if (index >= 0 && index != refresh_menu->currentIndex()) {
            refresh_menu->setCurrentIndex(index);
        }
    });
    set_accent(refresh_menu);
    return refresh_menu;
}

QLabel* RefreshScheduler::build_next_release_label(QWidget* parent) {
    next_release_label = new QLabel(parent);
    next_release_label->setTextFormat(Qt::PlainText);
    return next_release_label;
}

void RefreshScheduler::mark_in(EventTableModel& table) {
    // Only the pointer is kept, so the table has to outlive its use here. Until it is set,
    // show_next_release() does nothing.
    table_ = &table;
}

void RefreshScheduler::start() {
    refresh.trace_write([this] {
        // Set before plan(), which reads it.
        refresh_chosen_at_ = base::clock::utc_now();
        plan();
    });
    plan();
    show_next_release();
    clock_timer_ = new QTimer(this);
    clock_timer_->setInterval(1000);
    connect(clock_timer_, &QTimer::timeout, this, [this] { tick(); });
    clock_timer_->start();
}

void RefreshScheduler::plan() {
    // A text that names no mode counts as off.
    const RefreshMode mode = refresh_mode_for(refresh.get()).value_or(RefreshMode::off);
    // The later of the two moments counts. With a fetch started at 10:00 and a choice made at
    // 10:20, this is 10:20; after a fetch at 10:30 it is 10:30.
    const std::chrono::sys_seconds since =
        last_fetch_start_ ? std::max(*last_fetch_start_, refresh_chosen_at_) : refresh_chosen_at_;
    // Nothing is planned while a fetch runs, so plan() has to be called again once it has ended.
    next_refresh_ = hooks_.fetching() ? std::nullopt
                                      : next_refresh(mode, *rows_, rows_.published_timings(),
                                                     last_fetch_start_, since);
    next_refresh_label->setText(
        next_refresh_ ? QString::fromStdString("Next refresh " + local_clock_text(*next_refresh_))
                      : QString());
    next_refresh_label->setVisible(next_refresh_.has_value());
}

void RefreshScheduler::tick() {
    show_next_release();
    emit ticked();
    // A refresh that falls due while "Fill history" runs waits for the fill.
    if (!next_refresh_ || hooks_.fetching() || hooks_.held() ||
        base::clock::utc_now() < *next_refresh_) {
        return;
    }
    // A refresh asks nothing of the user: without a key or with dates that do not read it
    // waits for the next plan instead of prompting.
    if (!hooks_.ready()) {
        // Planning counts from now, not from the moment that led to this missed refresh.
        refresh_chosen_at_ = base::clock::utc_now();
        plan();
        return;
    }
    // Set before the hook runs, so end_automatic() answers rightly even if the fetch ends within
    // the call.
    automatic_fetch_ = true;
    hooks_.fetch();
    // No fetch is running after the call, so the flag is cleared here; left set, it would mark a
    // later manual fetch as automatic.
    if (!hooks_.fetching()) {
        automatic_fetch_ = false;
        plan();
    }
}

void RefreshScheduler::show_next_release() {
    if (table_ == nullptr) {
        return;
    }
    // Only a row the table shows can be the next release: the filters and the search hide the
    // others.
    const auto now = base::clock::utc_now();
    const auto next = next_release(rows_.shown_timings(), table_->shown_order(), now);
    // With no release left, the row mark and the label are both cleared.
    table_->mark_row(next ? std::optional<RowIndex>(static_cast<RowIndex>(next->index))
                          : std::nullopt);
    next_release_label->setText(next ? QString::fromStdString(next_release_text(
                                           rows_.shown()[next->index], next->moment - now))
                                     : QString());
}

void RefreshScheduler::choose(RefreshMode mode) {
    // The mode's number is the index into REFRESH_CHOICES, so both have to keep the same order;
    // at() throws for a number beyond the list.
    refresh.set(std::string(REFRESH_CHOICES.at(static_cast<std::size_t>(mode))));
}

void RefreshScheduler::restore_choice(std::string label) {
    // Before start() no callback records the time of a choice, so it is recorded here.
    refresh_chosen_at_ = base::clock::utc_now();
    refresh.set(std::move(label));
}

void RefreshScheduler::fetch_started() {
    // Recorded before plan(), which measures from it.
    last_fetch_start_ = base::clock::utc_now();
    plan();
}

bool RefreshScheduler::end_automatic() {
    // Reading the flag also clears it, so a second call for the same fetch gives false.
    return std::exchange(automatic_fetch_, false);
}

} // namespace tidewell::window
