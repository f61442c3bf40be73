/*
 * Picks the alerts that are due, shows each on the desktop or hands it to the window, and records
 * it in the ledger. Both checks do nothing while no rule is active; otherwise they update the
 * ledger first, ask the rules what is due against it, and pass the result to show(). An alert
 * given to the notifier waits in sending_ until the answer arrives, and only then is it recorded.
 * The ledger in memory decides what is due, and the file is its copy for the next start.
 */
#include "app/window/alerts/alert_center.hpp"

#include "app/core/alerts/alert_ledger.hpp"
#include "app/core/alerts/alert_rules.hpp"
#include "app/core/files/atomic_file.hpp"
#include "app/core/history/release_surprise.hpp"
#include "app/window/alerts/desktop_notifier.hpp"
#include "base/clock.hpp"

#include <QPointer>
#include <algorithm>
#include <utility>

namespace tidewell::window {

AlertCenter::AlertCenter(QObject* parent, std::filesystem::path ledger_file,
                         NotifierFactory make_notifier)
    : QObject(parent)
    , ledger_file_(std::move(ledger_file))
    , ledger_(std::make_unique<AlertLedger>(read_alert_ledger(ledger_file_)))
    , make_notifier_(std::move(make_notifier)) {
    // Without a factory, or when it returns null, notifier_ stays null. The queries below then
    // report an answered bus without a service, and alerts go inside the window.
    notifier_ = make_notifier_ ? make_notifier_() : nullptr;
    if (notifier_) {
        connect(notifier_.get(), &DesktopNotifier::failed, this, [](const QString& reason) {
            qWarning("Desktop notification failed: %s", qUtf8Printable(reason));
        });
        connect(notifier_.get(), &DesktopNotifier::answered, this, &AlertCenter::bus_answer);
    }
}

// Defined here because the header only declares AlertLedger and DesktopNotifier, and unique_ptr
// needs the full types to delete them.
AlertCenter::~AlertCenter() = default;

bool AlertCenter::active() const {
    // A choice of currencies alone does not count: it takes the High rule or at least one watch.
    return rules_.high_impact || !rules_.watched.empty();
}

bool AlertCenter::notifications_available() const {
    return notifier_ && notifier_->available();
}

// Not the opposite of notifications_available(): while the bus is still being asked, this is false
// too.
bool AlertCenter::notifications_unavailable() const {
    return !notifier_ || notifier_->state() == DesktopNotifier::State::unavailable;
}

bool AlertCenter::bus_answered() const {
    return !notifier_ || notifier_->state() != DesktopNotifier::State::asking;
}

void AlertCenter::check_before(std::string_view source, const std::vector<EventRow>& rows,
                               const std::vector<RowTiming>& timings,
                               std::chrono::sys_seconds now) {
    if (!active()) {
        return;
    }
    // Has to run before the due alerts are picked, because that choice reads the same ledger.
    if (share_shown_alerts(*ledger_, source, rows, timings)) {
        save_ledger();
    }
    show(due_before_release(source, rows, timings, rules_, now, *ledger_));
}

void AlertCenter::check_after(std::string_view source, const std::vector<EventRow>& rows,
                              const std::vector<RowTiming>& timings,
                              const std::vector<EventRow>& previous, std::chrono::sys_seconds now) {
    if (!active()) {
        return;
    }
    if (share_shown_alerts(*ledger_, source, rows, timings)) {
        save_ledger();
    }
    std::vector<Alert> due =
        due_after_release(source, rows, timings, previous, rules_, now, *ledger_);
    // A release measured against its indicator's history says how far it missed.
    for (Alert& alert : due) {
        // alert.row is an index into the very rows passed to due_after_release(), so the two must
        // not be mixed with another row set.
        const EventRow& row = rows[alert.row];
        if (row.surprise) {
            alert.body = after_release_body(row, history::surprise_text(*row.surprise));
        }
    }
    show(due);
}

void AlertCenter::show(const std::vector<Alert>& alerts) {
    for (const Alert& alert : alerts) {
        // The ledger learns of an alert only when the answer comes, so a check that runs in
        // between finds it due again. This keeps it from being sent twice.
        if (std::ranges::find(sending_, alert.shown) != sending_.end()) {
            continue; // on its way to the service; the answer decides where it shows
        }
        const QString title = QString::fromStdString(alert.title);
        const QString body = QString::fromStdString(alert.body);
        if (!notifications_available()) {
            emit inside_window(title, body);
            shown(alert);
            continue;
        }
        sending_.push_back(alert.shown);
        // The answer can come after this object is gone, hence the QPointer, and after the
        // caller's vector is gone, hence the copies of alert, title and body.
        notifier_->notify(title, body,
                          [center = QPointer<AlertCenter>(this), alert, title,
                           body](std::optional<QString> error) {
                              if (center.isNull()) {
                                  return;
                              }
                              std::erase(center->sending_, alert.shown);
                              if (error) {
                                  emit center->inside_window(title, body);
                              }
                              // Recorded after a refusal too, since the alert was then shown
                              // inside the window.
                              center->shown(alert);
                          });
    }
}

void AlertCenter::shown(const Alert& alert) {
    record_shown(*ledger_, alert);
    save_ledger();
}

void AlertCenter::save_ledger() {
    ledger_->forget_before(base::clock::utc_now());
    try {
        write_alert_ledger(ledger_file_, *ledger_);
    } catch (const FileIoError& error) {
        // The entry stays in the ledger in memory, so the alert is not repeated in this run, and
        // the next save writes it again.
        emit ledger_failed(QString::fromUtf8(error.what()));
    }
}

} // namespace tidewell::window
