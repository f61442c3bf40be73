/*
 * Picks the rows that alert at a given moment and writes their notification texts. Both due
 * functions walk rows and timings side by side, drop rows by time, value and settings, and then
 * drop what the ledger holds or the same call has already planned. They leave the ledger as it is:
 * the caller passes each alert it showed to record_shown, or the next call may return it again. A
 * recorded alert before a release also tells due_after_release that its value was awaited.
 */
#include "app/core/alerts/alert_rules.hpp"

#include "app/core/fetch/event_merge.hpp"
#include "app/core/rows/indicator_identity.hpp"
#include "app/core/rows/watch_key.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

namespace tidewell {
namespace {

using namespace std::chrono;

// Spaces around the codes and letter case do not count, so " usd" matches "USD". The lambda takes
// unsigned char because toupper is undefined for negative values.
bool same_currency(std::string_view a, std::string_view b) {
    a = base::text::trim_view(a);
    b = base::text::trim_view(b);
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

// The value as the page published it, else as the row holds it.
const std::string& shown_value(const std::string& published, const std::string& plain) {
    return published.empty() ? plain : published;
}

// The space goes in only between two non-empty parts, so a row without a currency gives just the
// event name.
std::string release_name(const EventRow& row) {
    std::string name = row.currency;
    if (!name.empty() && !row.event.empty()) {
        name += ' ';
    }
    return name + row.event;
}

// Whether the ledger holds the alert of `kind` for the release at `release` under any of
// `indicators`, or under the view's source as ledgers written before kept it.
bool already_shown(const AlertLedger& ledger, const std::vector<std::string>& indicators,
                   std::string_view source, const EventRow& row, sys_seconds release,
                   AlertKind kind) {
    return std::ranges::any_of(indicators,
                               [&](const std::string& indicator) {
                                   return ledger.contains({indicator, release, kind});
                               }) ||
           ledger.contains({indicator_identity(source, row), release, kind});
}

// The loops stop at the shorter of the two lists: with 10 rows and 8 timings the last two rows are
// passed over instead of reading beyond the timings.
std::size_t timed_rows(const std::vector<EventRow>& rows, std::span<const RowTiming> timings) {
    return std::min(rows.size(), timings.size());
}

} // namespace

std::chrono::minutes alert_lead(const AlertSettings& settings) {
    // A setting of 15 is kept, while 10 is not in ALERT_LEADS and gives 5.
    const bool allowed = std::ranges::find(ALERT_LEADS, settings.lead_minutes) != ALERT_LEADS.end();
    return minutes{allowed ? settings.lead_minutes : DEFAULT_ALERT_LEAD};
}

std::vector<std::string> alert_indicators(std::string_view source, const EventRow& row) {
    // Without a widget identity the row has a single indicator. A merged row gets two, the site's
    // first, and the callers rely on that order when they take front() as the row's own.
    const std::string label = row_source_label(source, row);
    if (row.widget_identity.empty()) {
        return {indicator_identity(label, row)};
    }
    // Merged from both: the calendar site's row, whose id may have come from the widget.
    const std::string site_identity = row.widget_identity == "id " + row.indicator_id
                                          ? "name " + row.currency + '\x1f' + row.event
                                          : identity_in_source(row);
    // These strings end up in the ledger file, so a changed prefix or separator would no longer
    // match alerts already stored. When indicator_id is 73 and widget_identity is "id 73", the id
    // counts as the widget's and the site part is built from currency and event instead.
    return {source_label(SITE_SOURCE_NAME) + '\x1e' + site_identity,
            source_label(WIDGET_SOURCE_NAME) + '\x1e' + row.widget_identity};
}

void record_shown(AlertLedger& ledger, const Alert& alert) {
    ledger.add(alert.shown);
    for (const std::string& indicator : alert.other_indicators) {
        ledger.add({indicator, alert.shown.release, alert.shown.kind});
    }
}

// For each merged row with a known release, an alert found under one key is added under both
// indicators. The before and after alerts are handled apart, so a shown "before" does not mark the
// "after" as shown.
bool share_shown_alerts(AlertLedger& ledger, std::string_view source,
                        const std::vector<EventRow>& rows, std::span<const RowTiming> timings) {
    bool added = false;
    for (std::size_t i = 0; i < timed_rows(rows, timings); ++i) {
        const EventRow& row = rows[i];
        const std::optional<sys_seconds> release = timings[i].release;
        if (row.widget_identity.empty() || !release) {
            continue;
        }
        const std::vector<std::string> indicators = alert_indicators(source, row);
        for (const AlertKind kind : {AlertKind::before, AlertKind::after}) {
            if (already_shown(ledger, indicators, source, row, *release, kind)) {
                for (const std::string& indicator : indicators) {
                    // add stands on the left so that it runs each time; with `added` first, the
                    // short circuit would skip every insertion after the first new one.
                    added = ledger.add({indicator, *release, kind}) || added;
                }
            }
        }
    }
    return added;
}

bool alerts_for(const AlertSettings& settings, std::string_view source, const EventRow& row) {
    // An empty currency list means every currency. A row that fails this rule can still alert
    // through the watch list below, whatever its impact.
    if (settings.high_impact && row.impact == Impact::high &&
        (settings.currencies.empty() ||
         std::ranges::any_of(settings.currencies, [&](const std::string& currency) {
             return same_currency(currency, row.currency);
         }))) {
        return true;
    }
    return is_watched(settings.watched, source, row);
}

std::vector<Alert> due_before_release(std::string_view source, const std::vector<EventRow>& rows,
                                      std::span<const RowTiming> timings,
                                      const AlertSettings& settings, sys_seconds now,
                                      const AlertLedger& ledger) {
    const minutes lead = alert_lead(settings);
    std::vector<Alert> due;
    std::set<ShownAlert> planned;
    for (std::size_t i = 0; i < timed_rows(rows, timings); ++i) {
        const EventRow& row = rows[i];
        const std::optional<sys_seconds> release = timings[i].release;
        if (!release || row.untimed || !row.actual.empty()) {
            continue;
        }
        // Both ends of the window count. With a lead of 5 minutes, a 12:30 release is due from
        // 12:25 to 12:27; with a lead of 1 it is due from 12:29 to 12:31, which is past the
        // release itself.
        const sys_seconds from = *release - lead;
        if (now < from || now > from + ALERT_LATENESS || !alerts_for(settings, source, row)) {
            continue;
        }
        std::vector<std::string> indicators = alert_indicators(source, row);
        ShownAlert shown{indicators.front(), *release, AlertKind::before};
        // The ledger does not change during the loop, so `planned` catches two rows with the same
        // indicator and release. Its insert comes last because it has a side effect and should run
        // only for an alert that is really due.
        if (already_shown(ledger, indicators, source, row, *release, AlertKind::before) ||
            !planned.insert(shown).second) {
            continue;
        }
        // `shown` already carries the first indicator, so only the others remain for record_shown
        // to add.
        indicators.erase(indicators.begin());
        due.push_back({std::move(shown), std::move(indicators), i,
                       before_release_title(row, *release - now), before_release_body(row)});
    }
    return due;
}

std::vector<Alert> due_after_release(std::string_view source, const std::vector<EventRow>& rows,
                                     std::span<const RowTiming> timings,
                                     const std::vector<EventRow>& previous,
                                     const AlertSettings& settings, sys_seconds now,
                                     const AlertLedger& ledger) {
    // The releases that were still waiting for their value.
    std::set<std::pair<std::string, sys_seconds>> waiting;
    // The earlier rows come without timings, so their release moment is worked out here. The key
    // includes the instant: a release since moved to another time does not count as waiting under
    // its new one.
    for (const EventRow& row : previous) {
        if (row.actual.empty() && !row.untimed && alerts_for(settings, source, row)) {
            if (const auto release = release_moment(row)) {
                waiting.emplace(alert_indicators(source, row).front(), *release);
            }
        }
    }

    std::vector<Alert> due;
    std::set<ShownAlert> planned;
    for (std::size_t i = 0; i < timed_rows(rows, timings); ++i) {
        const EventRow& row = rows[i];
        const std::optional<sys_seconds> release = timings[i].release;
        // The age limit is the same as in AlertLedger::forget_before, so a release whose record
        // has been pruned does not alert afresh.
        if (!release || row.untimed || row.actual.empty() || *release < now - ALERT_MEMORY ||
            !alerts_for(settings, source, row)) {
            continue;
        }
        std::vector<std::string> indicators = alert_indicators(source, row);
        ShownAlert shown{indicators.front(), *release, AlertKind::after};
        // Either sign is enough. The ledger covers the case where `previous` lacks the row, for
        // example when it is empty, but the alert before the release was shown.
        const bool awaited =
            waiting.contains({shown.indicator, *release}) ||
            already_shown(ledger, indicators, source, row, *release, AlertKind::before);
        if (!awaited ||
            already_shown(ledger, indicators, source, row, *release, AlertKind::after) ||
            !planned.insert(shown).second) {
            continue;
        }
        indicators.erase(indicators.begin());
        due.push_back({std::move(shown), std::move(indicators), i, after_release_title(row),
                       after_release_body(row)});
    }
    return due;
}

std::string before_release_title(const EventRow& row, seconds ahead) {
    // This happens with a short lead, where the window reaches past the release: at 12:31 a 12:30
    // release is -60 seconds ahead and reads "now".
    if (ahead <= seconds::zero()) {
        return release_name(row) + " now";
    }
    return release_name(row) + " in " + time_until_text(ahead);
}

std::string before_release_body(const EventRow& row) {
    const std::string& consensus = shown_value(row.published_consensus, row.consensus);
    const std::string& previous = shown_value(row.published_previous, row.previous);
    std::string values;
    if (!consensus.empty()) {
        values = "Consensus " + consensus;
    }
    if (!previous.empty()) {
        // "Previous" takes a capital only when it opens the sentence: without a consensus the text
        // is "Previous 150K.", with one it is "Consensus 160K, previous 150K."
        values += values.empty() ? "Previous " : ", previous ";
        values += previous;
    }
    std::string body;
    if (!values.empty()) {
        body = values + '.';
    }
    if (row.impact != Impact::none) {
        if (!body.empty()) {
            body += ' ';
        }
        body += std::string(label_of(row.impact)) + " impact.";
    }
    return body;
}

std::string after_release_title(const EventRow& row) {
    return release_name(row);
}

// Each optional part brings its own separator, so a missing one leaves nothing stray. The text
// opens with the actual value, which due_after_release makes sure of by skipping rows without one.
std::string after_release_body(const EventRow& row, std::string_view surprise) {
    std::string body = shown_value(row.published_actual, row.actual);
    const std::string& consensus = shown_value(row.published_consensus, row.consensus);
    if (!consensus.empty()) {
        body += ", consensus " + consensus;
    }
    if (row.outcome != Outcome::none) {
        body += ": " + std::string(label_of(row.outcome));
    }
    if (!surprise.empty()) {
        body += ", ";
        body += surprise;
    }
    return body;
}

std::optional<NextRelease> next_watched_release(std::string_view source,
                                                const std::vector<EventRow>& rows,
                                                std::span<const RowTiming> timings,
                                                const AlertSettings& settings, sys_seconds now) {
    // Holds indexes into `timings`, which next_release picks from. The ledger is not asked, so a
    // release whose alert was already shown can still be the next one.
    std::vector<std::uint32_t> alerting;
    for (std::size_t i = 0; i < timed_rows(rows, timings); ++i) {
        if (timings[i].release && !rows[i].untimed && rows[i].actual.empty() &&
            alerts_for(settings, source, rows[i])) {
            alerting.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return next_release(timings, alerting, now);
}

} // namespace tidewell
