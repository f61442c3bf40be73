#pragma once

#include "app/core/alerts/alert_ledger.hpp"
#include "app/core/alerts/alert_settings.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/zones/next_release.hpp"
#include "app/core/zones/release_moment.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Which releases alert, when, and with what text.
namespace tidewell {

// The lead in effect: the chosen one when it is one of ALERT_LEADS, else the default.
std::chrono::minutes alert_lead(const AlertSettings& settings);

// Whether a row of `source` alerts: its indicator is watched, or it is a High impact release
// under the High rule. Says nothing of its timing.
bool alerts_for(const AlertSettings& settings, std::string_view source, const EventRow& row);

// A notification to show now; once shown, record_shown puts it into the ledger.
struct Alert {
    ShownAlert shown;
    // The same release under the other calendar's indicator, in a row merged from both.
    std::vector<std::string> other_indicators;
    std::size_t row = 0; // into the rows given
    std::string title;
    std::string body;

    friend bool operator==(const Alert&, const Alert&) = default;
};

// The indicators the alerts of `row` (fetched from `source`) are kept under, the row's own
// first: its indicator in each calendar that lists it, so that a release alerts once whichever
// view (one calendar or both) shows it.
std::vector<std::string> alert_indicators(std::string_view source, const EventRow& row);

// Puts `alert`, under each of its indicators, into `ledger`.
void record_shown(AlertLedger& ledger, const Alert& alert);

// Where `ledger` holds an alert of a release of `rows` merged from both calendars under one
// calendar's indicator, adds it under the other's too, so that a view of that calendar alone
// knows it was shown. Whether anything was added.
bool share_shown_alerts(AlertLedger& ledger, std::string_view source,
                        const std::vector<EventRow>& rows, std::span<const RowTiming> timings);

// The alerts due at `now` ahead of releases: a release alerts from its lead before it until
// ALERT_LATENESS after that, once. Rows without a release moment (untimed, no clock time, zone
// unknown) and rows that already have their actual value never alert. `timings` holds one
// timing per row (row_timings).
std::vector<Alert> due_before_release(std::string_view source, const std::vector<EventRow>& rows,
                                      std::span<const RowTiming> timings,
                                      const AlertSettings& settings, std::chrono::sys_seconds now,
                                      const AlertLedger& ledger);

// The alerts due when a fetch of `source` brought `rows` in place of `previous` (the rows the
// program held before, of the same source): a release alerts once when it has its actual value
// and had none before, in `previous` or when its alert before the release was shown (the ledger
// holds it). Releases more than ALERT_MEMORY before `now` are left alone.
std::vector<Alert> due_after_release(std::string_view source, const std::vector<EventRow>& rows,
                                     std::span<const RowTiming> timings,
                                     const std::vector<EventRow>& previous,
                                     const AlertSettings& settings, std::chrono::sys_seconds now,
                                     const AlertLedger& ledger);

// "USD Non-Farm Employment Change in 5 min"; "... now" once the release is due.
std::string before_release_title(const EventRow& row, std::chrono::seconds ahead);
// "Consensus 160K, previous 150K. High impact.", leaving out what the row lacks.
std::string before_release_body(const EventRow& row);
// "USD Non-Farm Employment Change"
std::string after_release_title(const EventRow& row);
// "256K, consensus 160K: better"; "256K" alone without consensus and outcome. With the
// release's surprise written out ("+2.4σ"): "256K, consensus 160K: better, +2.4σ".
std::string after_release_body(const EventRow& row, std::string_view surprise = {});

// The next release after `now` that will alert before it (as due_before_release takes them),
// for the tray's tooltip.
std::optional<NextRelease> next_watched_release(std::string_view source,
                                                const std::vector<EventRow>& rows,
                                                std::span<const RowTiming> timings,
                                                const AlertSettings& settings,
                                                std::chrono::sys_seconds now);

} // namespace tidewell
