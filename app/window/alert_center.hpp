#pragma once

#include "app/core/alert_settings.hpp"
#include "app/core/event_row.hpp"
#include "app/core/release_moment.hpp"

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
}

namespace tidewell::window {

class DesktopNotifier;

// Shows the alerts of the rows on screen: each due alert once, through the desktop's
// notification service, or, where there is none, inside the window (inside_window()). What was
// shown is kept in the ledger file at once, so a restart does not show it again.
class AlertCenter : public QObject {
    Q_OBJECT

public:
    // Makes the notifier when alerts first need it, so that a window without alerts never
    // touches the bus.
    using NotifierFactory = std::function<std::unique_ptr<DesktopNotifier>()>;

    AlertCenter(QObject* parent, std::filesystem::path ledger_file, NotifierFactory make_notifier);
    ~AlertCenter() override;

    const AlertSettings& rules() const { return rules_; }
    void set_rules(AlertSettings rules) { rules_ = std::move(rules); }
    // Whether any release can alert: a watch or the High rule.
    bool active() const;
    // Whether alerts reach the desktop's notification service; asks the bus once.
    bool notifications_available();

    // Shows the alerts due at `now` ahead of the releases of `rows` (fetched from `source`).
    void check_before(std::string_view source, const std::vector<EventRow>& rows,
                      const std::vector<RowTiming>& timings, std::chrono::sys_seconds now);
    // Shows the alerts of releases whose actual value `rows` brought in place of `previous`.
    void check_after(std::string_view source, const std::vector<EventRow>& rows,
                     const std::vector<RowTiming>& timings, const std::vector<EventRow>& previous,
                     std::chrono::sys_seconds now);

signals:
    // An alert shown inside the window, where no notification service takes it.
    void inside_window(const QString& title, const QString& body);
    // The ledger file could not be written: the reason.
    void ledger_failed(const QString& reason);

private:
    void show(const std::vector<Alert>& alerts, std::chrono::sys_seconds now);

    std::filesystem::path ledger_file_;
    std::unique_ptr<AlertLedger> ledger_;
    AlertSettings rules_;
    NotifierFactory make_notifier_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::optional<bool> available_;
};

} // namespace tidewell::window
