#pragma once

#include "app/core/alerts/alert_settings.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/zones/release_moment.hpp"

#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {
class AlertLedger;
struct Alert;
struct ShownAlert;
} // namespace tidewell

namespace tidewell::window {

class DesktopNotifier;

// Shows the alerts of the rows on screen: each due alert once, through the desktop's
// notification service, or inside the window (inside_window()) where there is none, while the
// bus has not answered yet, and when the service refuses the alert or does not answer in time.
// An alert goes into the ledger file once it was shown somewhere, so a restart does not show it
// again and an alert that failed is not lost.
class AlertCenter : public QObject {
    Q_OBJECT

public:
    // Makes the notifier, which starts asking the bus at once without waiting for it.
    using NotifierFactory = std::function<std::unique_ptr<DesktopNotifier>()>;

    AlertCenter(QObject* parent, std::filesystem::path ledger_file, NotifierFactory make_notifier);
    ~AlertCenter() override;

    const AlertSettings& rules() const { return rules_; }
    void set_rules(AlertSettings rules) { rules_ = std::move(rules); }
    // Whether any release can alert: a watch or the High rule.
    bool active() const;
    // Whether alerts reach the desktop's notification service, as the bus answered.
    bool notifications_available() const;
    // Whether the bus answered that they do not.
    bool notifications_unavailable() const;
    // Whether the bus answered at all.
    bool bus_answered() const;

    // Shows the alerts due at `now` ahead of the releases of `rows` (fetched from `source`).
    void check_before(std::string_view source, const std::vector<EventRow>& rows,
                      const std::vector<RowTiming>& timings, std::chrono::sys_seconds now);
    // Shows the alerts of releases whose actual value `rows` brought in place of `previous`,
    // with each release's surprise where its row has one.
    void check_after(std::string_view source, const std::vector<EventRow>& rows,
                     const std::vector<RowTiming>& timings, const std::vector<EventRow>& previous,
                     std::chrono::sys_seconds now);

signals:
    // An alert shown inside the window, where no notification service takes it.
    void inside_window(const QString& title, const QString& body);
    // The ledger file could not be written: the reason.
    void ledger_failed(const QString& reason);
    // The bus answered whether notifications can be shown (again after a failed one).
    void bus_answer(bool available);

private:
    void show(const std::vector<Alert>& alerts);
    // `alert` was shown on the desktop or in the window: into the ledger file.
    void shown(const Alert& alert);
    void save_ledger();

    std::filesystem::path ledger_file_;
    std::unique_ptr<AlertLedger> ledger_;
    AlertSettings rules_;
    NotifierFactory make_notifier_;
    std::unique_ptr<DesktopNotifier> notifier_;
    // Sent to the notification service, not answered yet.
    std::vector<ShownAlert> sending_;
};

} // namespace tidewell::window
