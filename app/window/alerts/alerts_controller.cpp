/*
 * Joins the alert rules to the window: it keeps the user's choices, gives the rules to the alert
 * center, marks watched rows and runs the banner and the tray icon. start() creates the center and
 * must come before rules or watches are changed; the periodic and fetch calls do nothing until
 * then. A change of rules goes through set_rules(), which brings center, table, preferences file
 * and tray into line. Alerts after a release take two steps: check_after() queues a row set, and
 * rows_measured() runs the check once those rows come with their surprises.
 */
#include "app/window/alerts/alerts_controller.hpp"

#include "app/core/alerts/alert_rules.hpp"
#include "app/core/rows/watch_key.hpp"
#include "app/core/zones/next_release.hpp"
#include "app/core/zones/release_moment.hpp"
#include "app/window/alerts/alert_banner.hpp"
#include "app/window/alerts/alert_center.hpp"
#include "app/window/alerts/desktop_notifier.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/common/text_colour.hpp"
#include "app/window/settings/preferences.hpp"
#include "app/window/table/bell_icon.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/table/loaded_rows.hpp"
#include "base/clock.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTableView>
#include <algorithm>
#include <utility>

namespace tidewell::window {
namespace {

constexpr const char* REFRESH_QUESTION =
    "An alert after a release needs its actual value, which only a fetch brings. Switch Refresh "
    "to \"At releases\"? Each refresh is a request to the scraping service.";

constexpr const char* IN_WINDOW_ONLY =
    "No desktop notification service was found; alerts will show inside the window only.";

constexpr const char* WATCH_NAME_TOO_LONG =
    "This event cannot be watched: its name is too long to keep.";

constexpr const char* TOO_MANY_WATCHES =
    "No more events can be watched; stop watching one to watch another.";

// A missing bus name stays missing and does not turn into an empty one, because nothing stands for
// the session bus.
std::unique_ptr<DesktopNotifier> make_notifier(const std::optional<std::string>& bus) {
    return std::make_unique<DesktopNotifier>(
        bus ? std::optional<QString>(QString::fromStdString(*bus)) : std::nullopt);
}

} // namespace

AlertsController::AlertsController(QWidget* window, const LoadedRows& rows, Hooks hooks)
    : QObject(window)
    , window_(window)
    , rows_(rows)
    , hooks_(std::move(hooks)) {}

// Needed before the first alert inside the window, as show_in_window() uses the banner without a
// null check.
AlertBanner* AlertsController::build_banner(QWidget* parent) {
    banner = new AlertBanner(parent);
    return banner;
}

void AlertsController::start(const Places& places, std::vector<std::string>& startup_messages) {
    preferences_ = &places.preferences;
    table_ = &places.table;
    status_label_ = &places.status_label;
    AlertPreferencesRead read = read_alert_preferences(*preferences_);
    if (read.warning) {
        startup_messages.push_back(std::move(*read.warning));
    }
    alerts_ = std::move(read.alerts);
    // The center makes its notifier while it is constructed, before the connections below exist,
    // so only an answer that comes later reaches them.
    center = new AlertCenter(this, places.ledger_file,
                             [bus = places.notification_bus] { return make_notifier(bus); });
    center->set_rules(alerts_.rules);
    connect(center, &AlertCenter::inside_window, this, &AlertsController::show_in_window);
    connect(center, &AlertCenter::ledger_failed, this, [](const QString& reason) {
        qWarning("The record of shown alerts could not be saved: %s", qUtf8Printable(reason));
    });
    // The tray is on the session bus too, and asking whether there is one waits for the bus:
    // it is made once the bus has answered, so that a bus that hangs never holds the window.
    connect(center, &AlertCenter::bus_answer, this, [this, first = true](bool available) mutable {
        // The answer can come again after a failed notification; only the first one makes the tray
        // icon and gives the warning.
        if (std::exchange(first, false)) {
            make_tray();
            if (!available && center->active() && !hooks_.fetching()) {
                warn(IN_WINDOW_ONLY);
            }
        }
    });
    // Looks up the current rules on each call, so after a change the table only has to be told
    // that watches changed.
    table_->set_watched([this](const EventRow& row) {
        return is_watched(alerts_.rules.watched, hooks_.rows_source(), row);
    });

    QTableView& tree = places.tree;
    auto* watch = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), &tree);
    // Works only while the table itself has the focus, so Ctrl+B stays free in other widgets.
    watch->setContext(Qt::WidgetShortcut);
    connect(watch, &QShortcut::activated, this, [this, &tree] {
        if (const QModelIndex current = tree.currentIndex(); current.isValid()) {
            toggle_watch(current.row());
        }
    });

    // make_tray() uses keep_in_tray_box without a null check, so the box has to exist by the time
    // the bus answer is handled.
    build_settings(places.settings_panels);
}

void AlertsController::make_tray() {
    // Without a tray, tray_icon stays null, and keeps_running_in_tray() then says no, so closing
    // the window cannot leave a program with no way back to it.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    tray_icon = new QSystemTrayIcon(bell_icon(), this);
    // The tray icon does not take ownership of its menu, so the window is made its parent.
    auto* menu = new QMenu(window_);
    menu->addAction("Show Tidewell", this, [this] { show_window(); });
    menu->addAction("Quit", this, [this] { quit(); });
    tray_icon->setContextMenu(menu);
    connect(tray_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    show_window();
                }
            });
    tray_icon->show();
    keep_in_tray_box->setEnabled(true);
    keep_in_tray_box->setToolTip(QString());
    update_tray();
}

void AlertsController::show_window() {
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

// Goes from the position in the table to the index in the published rows: with a shown order of 4,
// 0, 2, table row 1 is published row 0. Gives null for a row outside the table. The pointer holds
// only as long as those rows stay loaded.
const EventRow* AlertsController::row_at(int table_row) const {
    const std::vector<RowIndex>& order = table_->shown_order();
    if (table_row < 0 || static_cast<std::size_t>(table_row) >= order.size()) {
        return nullptr;
    }
    return &rows_.published().at(order[static_cast<std::size_t>(table_row)]);
}

bool AlertsController::row_watched(int table_row) const {
    const EventRow* row = row_at(table_row);
    return row != nullptr && is_watched(alerts_.rules.watched, hooks_.rows_source(), *row);
}

void AlertsController::toggle_watch(int table_row) {
    const EventRow* found = row_at(table_row);
    if (found == nullptr) {
        return;
    }
    // A copy: while the refresh question is open, a refresh may replace the loaded rows.
    const EventRow row = *found;
    const std::string source = hooks_.rows_source();
    // The limits apply only to switching a watch on, so a watched row can still be switched off
    // when the list is full. If both reasons apply, the long name is the one told.
    if (!is_watched(alerts_.rules.watched, source, row)) {
        // A key the preferences file could not give back is refused now, not lost at the next
        // start.
        const char* refusal = !watch_key_fits(watch_key(source, row))         ? WATCH_NAME_TOO_LONG
                              : alerts_.rules.watched.size() >= WATCHED_LIMIT ? TOO_MANY_WATCHES
                                                                              : nullptr;
        if (refusal != nullptr) {
            warn(refusal);
            return;
        }
    }
    // Works on a copy, so the stored rules stay as they were until set_rules() takes over the new
    // ones.
    AlertSettings rules = alerts_.rules;
    rules.watched = tidewell::toggle_watch(std::move(rules.watched), source, row);
    // Read before the rules are moved away on the next line.
    const bool now_watched = is_watched(rules.watched, source, row);
    set_rules(std::move(rules));
    status_label_->setText(
        QString::fromStdString((now_watched ? "Alerts on for " : "Alerts off for ") + row.currency +
                               " " + row.event + "."));
}

void AlertsController::set_rules(AlertSettings rules) {
    // Must be read before the center gets the new rules; afterwards the change from no alerts to
    // some could not be seen.
    const bool was_active = center->active();
    alerts_.rules = std::move(rules);
    center->set_rules(alerts_.rules);
    table_->watches_changed();
    // Alerts after a release need fetches that bring the actual; each costs service credit, so
    // the switch is offered once, not made.
    if (!was_active && center->active() && !alerts_.refresh_offered && hooks_.refresh_off()) {
        // Set before the question opens, so a "no" counts as offered too and a rule change
        // meanwhile does not ask again. The save below keeps it.
        alerts_.refresh_offered = true;
        if (prompts::question(window_, "Alerts", REFRESH_QUESTION)) {
            hooks_.refresh_at_releases();
        }
    }
    // Says nothing while the bus is still being asked; the handler of its first answer in start()
    // covers that case.
    if (!was_active && center->active() && center->notifications_unavailable()) {
        show_in_window("Alerts will show here", IN_WINDOW_ONLY);
    }
    // Saved after the question, so refresh_offered goes into the same write. A failure is only
    // logged, and the choices still hold for this run.
    if (auto failure = write_alert_preferences(*preferences_, alerts_)) {
        qWarning("Alert choices could not be saved: %s", failure->c_str());
    }
    update_tray();
}

void AlertsController::check() {
    if (center == nullptr) {
        return;
    }
    center->check_before(hooks_.rows_source(), rows_.published(), rows_.published_timings(),
                         base::clock::utc_now());
    // Refreshed with each check, because the time left to the next release shrinks even when the
    // rows stay the same.
    update_tray();
}

std::shared_ptr<const std::vector<EventRow>>
AlertsController::previous_rows(std::string_view source) const {
    // Sharing the pointer keeps the old rows alive after new ones are loaded, until the waiting
    // check has compared the two.
    return hooks_.rows_source() == source ? rows_.shared_published() : nullptr;
}

void AlertsController::check_after(std::uint64_t row_set, std::string source,
                                   std::shared_ptr<const std::vector<EventRow>> previous) {
    if (center == nullptr || !center->active() || rows_.published().empty()) {
        return;
    }
    awaited_.push_back({row_set, std::move(source), std::move(previous)});
}

void AlertsController::rows_measured(std::uint64_t row_set,
                                     std::shared_ptr<const std::vector<EventRow>> rows) {
    // A row set that no fetch queued finds no entry here and raises no alerts.
    const auto awaited = std::ranges::find(awaited_, row_set, &AwaitedCheck::row_set);
    if (awaited == awaited_.end()) {
        return;
    }
    // Moved out before the erase destroys the entry. It leaves the queue even if alerts were
    // switched off meanwhile, so it cannot run later.
    const AwaitedCheck check = std::move(*awaited);
    awaited_.erase(awaited);
    if (center == nullptr || !center->active()) {
        return;
    }
    // Static, so that the reference below stays valid when there are no previous rows to compare
    // with.
    static const std::vector<EventRow> none;
    const std::vector<EventRow>& previous = check.previous ? *check.previous : none;
    // The timings are computed from these rows and not taken from the published ones, which may
    // have been replaced during the wait.
    center->check_after(check.source, *rows, row_timings(*rows), previous, base::clock::utc_now());
}

void AlertsController::show_in_window(const QString& title, const QString& body) {
    banner->show_alert(title, body);
}

void AlertsController::update_tray() {
    if (tray_icon == nullptr || center == nullptr) {
        return;
    }
    // Taken once, so the search and the remaining time in the tooltip refer to the same moment.
    const auto now = base::clock::utc_now();
    const auto next = next_watched_release(hooks_.rows_source(), rows_.published(),
                                           rows_.published_timings(), alerts_.rules, now);
    QString tip = "Tidewell";
    if (next) {
        const EventRow& row = rows_.published().at(next->index);
        tip += '\n' + QString::fromStdString(next_release_text(row, next->moment - now));
    }
    // Leaves the tray alone when the text is the same, since this runs on every check.
    if (tray_icon->toolTip() != tip) {
        tray_icon->setToolTip(tip);
    }
}

bool AlertsController::keeps_running_in_tray() const {
    return !quitting_ && alerts_.keep_in_tray && tray_icon != nullptr && tray_icon->isVisible();
}

void AlertsController::quit() {
    // Set before close(), so that keeps_running_in_tray() already says no while the window is
    // closing.
    quitting_ = true;
    window_->close();
}

void AlertsController::warn(const QString& text) {
    status_label_->setText(text);
    set_text_colour(status_label_, WARNING_COLOUR);
}

} // namespace tidewell::window
