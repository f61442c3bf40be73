#pragma once

#include <chrono>
#include <compare>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

// The alerts already shown, kept in a small file so that a restart shows none of them again.
namespace tidewell {

enum class AlertKind {
    before, // the release is coming
    after,  // the release's actual value has arrived
};

// One alert of one release: which indicator (indicator_identity), the release instant and
// which of its two alerts.
struct ShownAlert {
    std::string indicator;
    std::chrono::sys_seconds release{};
    AlertKind kind = AlertKind::before;

    friend auto operator<=>(const ShownAlert&, const ShownAlert&) = default;
};

// How long after its release an alert is remembered; a release this old never alerts.
inline constexpr std::chrono::days ALERT_MEMORY{4};

inline constexpr std::string_view ALERT_LEDGER_FILE_NAME = "shown_alerts.json";

class AlertLedger {
public:
    bool contains(const ShownAlert& alert) const { return shown_.contains(alert); }
    // Whether it was new.
    bool add(ShownAlert alert) { return shown_.insert(std::move(alert)).second; }
    // Forgets the alerts of releases more than ALERT_MEMORY before `now`.
    void forget_before(std::chrono::sys_seconds now);

    const std::set<ShownAlert>& shown() const { return shown_; }
    bool empty() const { return shown_.empty(); }

    friend bool operator==(const AlertLedger&, const AlertLedger&) = default;

private:
    std::set<ShownAlert> shown_;
};

// The ledger as JSON text.
std::string encode_alert_ledger(const AlertLedger& ledger);
// Reads text written by encode_alert_ledger; anything else (damaged, another format, values
// of the wrong kind) reads as an empty ledger.
AlertLedger decode_alert_ledger(std::string_view text);

// The ledger file in the application-data folder, beside the history archive.
std::filesystem::path default_alert_ledger_file();

// The ledger kept in `file`: empty when there is none, or it cannot be read or is damaged.
AlertLedger read_alert_ledger(const std::filesystem::path& file);

// Replaces `file` with the ledger (making missing folders), leaving out alerts of releases
// more than ALERT_MEMORY before base::clock's now. Throws FileIoError when it cannot be written.
void write_alert_ledger(const std::filesystem::path& file, const AlertLedger& ledger);

} // namespace tidewell
