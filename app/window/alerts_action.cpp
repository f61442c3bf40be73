// Alerts: watched rows (the bell, "Alert me" in a row's context menu, Ctrl+B), notifications
// before the releases that alert and when their actual arrives, shown on the desktop or in the
// window's banner, and the tray icon with the next watched release.
#include "app/core/alerts/alert_rules.hpp"
#include "app/core/rows/watch_key.hpp"
#include "app/core/zones/next_release.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/core/zones/release_moment.hpp"
#include "app/window/alert_banner.hpp"
#include "app/window/alert_center.hpp"
#include "app/window/bell_icon.hpp"
#include "app/window/dark_style.hpp"
#include "app/window/data_files.hpp"
#include "app/window/desktop_notifier.hpp"
#include "app/window/event_table_model.hpp"
#include "app/window/preferences.hpp"
#include "app/window/prompts.hpp"
#include "app/window/tidewell_app.hpp"
#include "base/clock.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTableView>
#include <utility>

namespace tidewell {
namespace {

// _set_alert_rules asks this at most once, because refresh_offered is stored with the alert
// preferences whatever the answer is.
constexpr const char* REFRESH_QUESTION =
    "An alert after a release needs its actual value, which only a fetch brings. Switch Refresh "
    "to \"At releases\"? Each refresh is a request to the scraping service.";

// Used twice: in the status line when the first bus answer is negative, and in the banner when
// alerts become active later without a service.
constexpr const char* IN_WINDOW_ONLY =
    "No desktop notification service was found; alerts will show inside the window only.";

std::unique_ptr<window::DesktopNotifier> make_notifier(const std::optional<std::string>& bus) {
    return std::make_unique<window::DesktopNotifier>(
        bus ? std::optional<QString>(QString::fromStdString(*bus)) : std::nullopt);
}

constexpr const char* WATCH_NAME_TOO_LONG =
    "This event cannot be watched: its name is too long to keep.";

constexpr const char* TOO_MANY_WATCHES =
    "No more events can be watched; stop watching one to watch another.";

} // namespace

// Puts the saved rules into the alert centre directly instead of through _set_alert_rules, so a
// start neither asks the Refresh question nor writes the preferences back.
void TidewellApp::_build_alerts(std::vector<std::string>& startup_messages) {
    window::AlertPreferencesRead read = window::read_alert_preferences(*preferences_);
    if (read.warning) {
        startup_messages.push_back(std::move(*read.warning));
    }
    _alerts = std::move(read.alerts);
    alert_center =
        new window::AlertCenter(this, window::alert_ledger_file(setup_),
                                [bus = setup_.notification_bus] { return make_notifier(bus); });
    alert_center->set_rules(_alerts.rules);
    connect(alert_center, &window::AlertCenter::inside_window, this,
            &TidewellApp::_show_alert_in_window);
    connect(alert_center, &window::AlertCenter::ledger_failed, this, [](const QString& reason) {
        qWarning("The record of shown alerts could not be saved: %s", qUtf8Printable(reason));
    });
    // The tray is on the session bus too, and asking whether there is one waits for the bus:
    // it is made once the bus has answered, so that a bus that hangs never holds the window.
    const auto make_tray = [this] {
        // Without a tray, tray_icon stays null. closeEvent then closes the window for real and
        // _update_tray returns at once.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            return;
        }
        tray_icon = new QSystemTrayIcon(window::bell_icon(), this);
        auto* menu = new QMenu(this);
        menu->addAction("Show Tidewell", this, [this] {
            showNormal();
            raise();
            activateWindow();
        });
        menu->addAction("Quit", this, [this] {
            // Must be set before close(): with "keep in tray" on, closeEvent would otherwise only
            // hide the window and Quit would not quit.
            quitting_ = true;
            close();
        });
        tray_icon->setContextMenu(menu);
        connect(tray_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Trigger is a plain click on the icon. Other reasons, such as the click that
                    // opens the context menu, must not bring the window up.
                    if (reason == QSystemTrayIcon::Trigger) {
                        showNormal();
                        raise();
                        activateWindow();
                    }
                });
        tray_icon->show();
        // Keeping the window in the tray can be chosen here because there is now an icon to bring
        // it back with.
        keep_in_tray_box->setEnabled(true);
        keep_in_tray_box->setToolTip(QString());
        _update_tray();
    };
    // `first` lives inside the connected lambda, which is why the lambda is mutable: it keeps its
    // value from one answer to the next.
    connect(alert_center, &window::AlertCenter::bus_answer, this,
            [this, make_tray, first = true](bool available) mutable {
                // exchange() gives true for the first answer and false from then on, so a bus that
                // answers again does not make a second tray icon.
                if (std::exchange(first, false)) {
                    make_tray();
                    // Said only when an alert is active to be affected by it, and not during a
                    // fetch, whose progress text holds the status line.
                    if (!available && alert_center->active() && !_fetch_in_progress) {
                        status_label->setText(IN_WINDOW_ONLY);
                        set_text_colour(status_label, window::WARNING_COLOUR);
                    }
                }
            });
    // The rules and the source are read at each call, not captured, so after a change the table
    // needs only watches_changed() to show the bells anew.
    table_model_->set_watched([this](const EventRow& row) {
        return is_watched(_alerts.rules.watched, _rows_source, row);
    });

    // With WidgetShortcut the keys work only while the table itself has the focus.
    auto* watch = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), tree);
    watch->setContext(Qt::WidgetShortcut);
    connect(watch, &QShortcut::activated, this, [this] {
        if (const QModelIndex current = tree->currentIndex(); current.isValid()) {
            _toggle_watch(current.row());
        }
    });

    _build_alert_settings();
}

// `table_row` counts the rows as shown, after sorting and filtering, and shown_order() turns it
// into an index of the published rows. With an order of 4, 0, 2, table row 1 is published row 0. A
// row outside the order, such as the -1 of an invalid index, is not watched.
bool TidewellApp::_row_watched(int table_row) const {
    const std::vector<window::RowIndex>& order = table_model_->shown_order();
    if (table_row < 0 || static_cast<std::size_t>(table_row) >= order.size()) {
        return false;
    }
    return is_watched(_alerts.rules.watched, _rows_source,
                      _rows.published().at(order[static_cast<std::size_t>(table_row)]));
}

void TidewellApp::_toggle_watch(int table_row) {
    const std::vector<window::RowIndex>& order = table_model_->shown_order();
    if (table_row < 0 || static_cast<std::size_t>(table_row) >= order.size()) {
        return;
    }
    const EventRow& row = _rows.published().at(order[static_cast<std::size_t>(table_row)]);
    // Only adding a watch can be refused. Removing one skips these checks, so a full list can
    // always be made shorter.
    if (!is_watched(_alerts.rules.watched, _rows_source, row)) {
        // A key the preferences file could not give back is refused now, not lost at the next
        // start.
        const char* refusal = !watch_key_fits(watch_key(_rows_source, row))   ? WATCH_NAME_TOO_LONG
                              : _alerts.rules.watched.size() >= WATCHED_LIMIT ? TOO_MANY_WATCHES
                                                                              : nullptr;
        if (refusal != nullptr) {
            status_label->setText(refusal);
            set_text_colour(status_label, window::WARNING_COLOUR);
            return;
        }
    }
    // The change is made on a copy, so that _set_alert_rules receives the finished rules and
    // replaces the current ones in one step.
    AlertSettings rules = _alerts.rules;
    rules.watched = toggle_watch(std::move(rules.watched), _rows_source, row);
    // Read before the next line moves `rules` away.
    const bool now_watched = is_watched(rules.watched, _rows_source, row);
    _set_alert_rules(std::move(rules));
    status_label->setText(
        QString::fromStdString((now_watched ? "Alerts on for " : "Alerts off for ") + row.currency +
                               " " + row.event + "."));
}

// Applies changed rules and stores them. The question and the banner depend on the step from no
// active alert to an active one, so adding a second watch brings up neither.
void TidewellApp::_set_alert_rules(AlertSettings rules) {
    // Has to be read before set_rules(), which can change the answer.
    const bool was_active = alert_center->active();
    _alerts.rules = std::move(rules);
    alert_center->set_rules(_alerts.rules);
    table_model_->watches_changed();
    // Alerts after a release need fetches that bring the actual; each costs service credit, so
    // the switch is offered once, not made.
    if (!was_active && alert_center->active() && !_alerts.refresh_offered &&
        refresh_mode_for(_refresh.get()) == RefreshMode::off) {
        // Set before asking, so that "no" counts as an answer too. The write at the end of this
        // method stores it. A Refresh label that names no mode is not equal to off, and then
        // nothing is asked.
        _alerts.refresh_offered = true;
        if (window::prompts::question(this, "Alerts", REFRESH_QUESTION)) {
            _refresh.set(std::string(label_of(RefreshMode::at_releases)));
            _save_view();
        }
    }
    if (!was_active && alert_center->active() && alert_center->notifications_unavailable()) {
        _show_alert_in_window("Alerts will show here", IN_WINDOW_ONLY);
    }
    // Comes after the question so that refresh_offered is saved with the rules. If saving fails,
    // the new rules still hold until the program ends.
    if (auto failure = window::write_alert_preferences(*preferences_, _alerts)) {
        qWarning("Alert choices could not be saved: %s", failure->c_str());
    }
    _update_tray();
}

// Runs on each clock tick, and does nothing until _build_alerts has made the alert centre.
void TidewellApp::_check_alerts() {
    if (alert_center == nullptr) {
        return;
    }
    alert_center->check_before(_rows_source, _rows.published(), _rows.published_timings(),
                               base::clock::utc_now());
    _update_tray();
}

// Compares the fetched rows with those published before, so it must run while the old rows are
// still in place. Afterwards both sides would be the same rows and no actual would look new.
void TidewellApp::_check_alerts_after(const std::vector<EventRow>& rows) {
    if (alert_center == nullptr || !alert_center->active()) {
        return;
    }
    // Rows of another source say nothing of these rows' actual values before the fetch.
    static const std::vector<EventRow> none;
    // _rows_source belongs to the rows on screen, _fetch_view to the fetch that brought `rows`.
    const std::vector<EventRow>& previous =
        _rows_source == _fetch_view.source ? _rows.published() : none;
    alert_center->check_after(_fetch_view.source, rows, row_timings(rows), previous,
                              base::clock::utc_now());
}

void TidewellApp::_show_alert_in_window(const QString& title, const QString& body) {
    alert_banner->show_alert(title, body);
}

void TidewellApp::_update_tray() {
    if (tray_icon == nullptr || alert_center == nullptr) {
        return;
    }
    const auto now = base::clock::utc_now();
    const auto next = next_watched_release(_rows_source, _rows.published(),
                                           _rows.published_timings(), _alerts.rules, now);
    QString tip = "Tidewell";
    if (next) {
        // The index refers to the published rows, the same list that next_watched_release() was
        // given.
        const EventRow& row = _rows.published().at(next->index);
        tip += '\n' + QString::fromStdString(next_release_text(row, next->moment - now));
    }
    // _check_alerts comes here every second, so the tray is touched only when the text has
    // changed.
    if (tray_icon->toolTip() != tip) {
        tray_icon->setToolTip(tip);
    }
}

void TidewellApp::closeEvent(QCloseEvent* event) {
    // The window hides only while a visible icon can bring it back; in all other cases it closes.
    if (!quitting_ && _alerts.keep_in_tray && tray_icon != nullptr && tray_icon->isVisible()) {
        // An ignored close event leaves the window open, so it is hidden by hand.
        event->ignore();
        hide();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace tidewell
