// Which releases alert, when, and what the notifications say.
#include "app/core/alerts/alert_rules.hpp"
#include "app/core/fetch/event_merge.hpp"
#include "app/core/rows/indicator_identity.hpp"
#include "app/core/rows/watch_key.hpp"

#include <gtest/gtest.h>
#include <map>

namespace tidewell {
namespace {

using namespace std::chrono;

constexpr CalendarDate MARCH_10{year{2026}, month{3}, day{10}};
constexpr std::string_view SOURCE = "Forex Factory";

// Rows are made in zone "UTC" on this same day unless a test says otherwise, so a row at "10:00"
// is expected to release at utc(10, 0).
sys_seconds utc(int hour, int minute, int second = 0) {
    return sys_days{MARCH_10} + hours{hour} + minutes{minute} + seconds{second};
}

// Tests name only the fields that matter to them. Designated initialisers must follow declaration
// order, so reordering these members breaks the calls below.
struct RowFields {
    std::string time = "10:00";
    std::string event = "Non-Farm Employment Change";
    std::string currency = "USD";
    std::string impact = "High";
    std::string indicator_id = "nfp";
    std::string zone = "UTC";
    std::string actual = {};
};

// Consensus, previous, outcome and the published figures are not covered by RowFields; tests that
// need them set them on the returned row.
EventRow make_row(const RowFields& fields) {
    EventRow row;
    row._date = MARCH_10;
    row.date = "2026-03-10";
    row.time = fields.time;
    row.event = fields.event;
    row.currency = fields.currency;
    row.impact = impact_labelled(fields.impact);
    row.indicator_id = fields.indicator_id;
    row.time_zone = fields.zone;
    row.actual = fields.actual;
    return row;
}

// Leaves the High rule at its default, which the "nothing chosen" case shows to be off, so alerts
// under these settings come from the watch list alone.
AlertSettings watching(const std::vector<EventRow>& rows, int lead = 5) {
    AlertSettings settings;
    settings.lead_minutes = lead;
    for (const EventRow& row : rows) {
        settings.watched.push_back(watch_key(SOURCE, row));
    }
    return settings;
}

std::vector<std::string> titles(const std::vector<Alert>& alerts) {
    std::vector<std::string> out;
    for (const Alert& alert : alerts) {
        out.push_back(alert.title);
    }
    return out;
}

// A row can qualify in two independent ways: a watch key that matches it, or the High rule
// together with its optional list of currencies. The cases try each way alone, so one cannot hide
// a failure of the other.
TEST(AlertRules, WatchedIndicatorsAndTheHighRuleDecideWhichRowsAlert) {
    const EventRow nfp = make_row({});
    // The same name and currency without an id, so its watch key is built from those two instead.
    const EventRow nfp_unnamed = make_row({.indicator_id = ""});
    const EventRow medium =
        make_row({.event = "Retail Sales", .impact = "Medium", .indicator_id = "rs"});
    const EventRow jpy_high = make_row({.currency = "JPY", .indicator_id = "boj"});

    AlertSettings high;
    high.high_impact = true;
    AlertSettings high_in_listed = high;
    // Lower case on purpose: the row's "USD" still has to count as listed.
    high_in_listed.currencies = {"usd", " EUR "};
    AlertSettings watch_nfp = watching({nfp});
    AlertSettings watch_by_name = watching({nfp_unnamed});
    AlertSettings watch_elsewhere;
    watch_elsewhere.watched = {watch_key("FX Street", nfp)};
    // As a user writes them into the preferences file.
    AlertSettings by_hand;
    // Stray blanks and letter case must not matter. This key names currency and event, yet has to
    // match a row that has an id; the reverse does not hold, as a key by id does not cover the row
    // without one.
    by_hand.watched = {" forex factory | usd | Non-Farm Employment Change "};
    AlertSettings by_hand_id;
    by_hand_id.watched = {"Forex Factory|id|" + nfp.indicator_id};
    AlertSettings malformed;
    // One part and two parts: a key missing its source or its currency must match nothing, even
    // though the event name or source is right.
    malformed.watched = {"Non-Farm Employment Change", "Forex Factory|USD"};

    // Settings and row are held by reference, so cases must be given the named objects above and
    // not temporaries.
    struct Case {
        const char* name;
        const AlertSettings& settings;
        const EventRow& row;
        bool alerts;
    };
    const AlertSettings none;
    const std::vector<Case> cases = {
        {"nothing chosen", none, nfp, false},
        {"watched by the calendar's id", watch_nfp, nfp, true},
        {"another indicator of the same name has no id", watch_nfp, nfp_unnamed, false},
        {"watched by currency and name", watch_by_name, nfp_unnamed, true},
        {"not watched", watch_nfp, medium, false},
        {"watched in another source", watch_elsewhere, nfp, false},
        {"written by hand by currency and name", by_hand, nfp, true},
        {"written by hand by id", by_hand_id, nfp, true},
        {"written by hand without source or currency", malformed, nfp, false},
        {"High rule, High row", high, jpy_high, true},
        {"High rule, Medium row", high, medium, false},
        {"High rule in listed currencies, listed", high_in_listed, nfp, true},
        {"High rule in listed currencies, not listed", high_in_listed, jpy_high, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(alerts_for(c.settings, SOURCE, c.row), c.alerts) << c.name;
    }
}

// The alert is due from release minus lead until two minutes later, both ends included. With lead
// 5 and a release at 10:00 that is 9:55:00 to 9:57:00; 9:54:59 is too early and 9:57:01 too late.
TEST(AlertRules, BeforeAlertComesAtTheLeadAndAtMostTwoMinutesLate) {
    const std::vector<EventRow> rows = {make_row({.time = "10:00"})};
    const std::vector<RowTiming> timings = row_timings(rows);
    struct Case {
        int lead;
        sys_seconds now;
        bool due;
    };
    // A missed long lead does not fall back to a shorter one: with lead 30, 9:55 is twenty-five
    // minutes late and gives nothing, though lead 5 would alert then.
    const std::vector<Case> cases = {
        {5, utc(9, 54, 59), false}, {5, utc(9, 55), true},
        {5, utc(9, 57), true},      {5, utc(9, 57, 1), false},
        {5, utc(10, 0), false},     {1, utc(9, 58, 59), false},
        {1, utc(9, 59), true},      {15, utc(9, 45), true},
        {15, utc(9, 50), false},    {30, utc(9, 30), true},
        {30, utc(9, 55), false},    {7, utc(9, 53), false}, // not one of the leads: five minutes
        {7, utc(9, 55), true},
    };
    for (const Case& c : cases) {
        // The trace gives the time as seconds since midnight, so 9:55 reads as 35700.
        SCOPED_TRACE(std::to_string(c.lead) + " min, " +
                     std::to_string((c.now - utc(0, 0)).count()) + " s");
        const auto due =
            due_before_release(SOURCE, rows, timings, watching(rows, c.lead), c.now, {});
        ASSERT_EQ(due.size(), c.due ? 1U : 0U);
        if (c.due) {
            // The key holds the release moment, not the moment of the alert; that is what lets a
            // later check recognise the same release.
            EXPECT_EQ(due[0].shown, (ShownAlert{indicator_identity(SOURCE, rows[0]), utc(10, 0),
                                                AlertKind::before}));
            EXPECT_EQ(due[0].row, 0U);
        }
    }
}

TEST(AlertRules, EachReleaseAlertsOnceBeforeIt) {
    const std::vector<EventRow> rows = {make_row({.time = "10:00"}),
                                        make_row({.time = "10:00"}), // listed twice
                                        make_row({.time = "11:00"})};
    const std::vector<RowTiming> timings = row_timings(rows);
    const AlertSettings settings = watching({rows[0]});
    AlertLedger ledger;

    // The ledger is still empty here, so the row listed twice has to be reduced to one alert
    // within this single call.
    const auto first = due_before_release(SOURCE, rows, timings, settings, utc(9, 55), ledger);
    ASSERT_EQ(first.size(), 1U);
    ledger.add(first[0].shown);
    // 9:56 is still inside the two-minute window, so only the ledger entry holds the alert back.
    EXPECT_TRUE(due_before_release(SOURCE, rows, timings, settings, utc(9, 56), ledger).empty());
    // The next release of the same indicator is another alert.
    EXPECT_EQ(due_before_release(SOURCE, rows, timings, settings, utc(10, 55), ledger).size(), 1U);
}

// One release as each view lists it: the calendar site's row, the widget's, and the two merged.
struct ReleaseViews {
    std::map<std::string, std::vector<EventRow>, std::less<>> rows;

    ReleaseViews(const std::string& site_id, const std::string& actual) {
        const EventRow site = make_row({.indicator_id = site_id, .actual = actual});
        // The widget's row differs from the site's in time text, event name and id. Merging can
        // therefore rely only on what they share, such as moment, currency and impact.
        const EventRow widget = make_row({.time = "10:00:00",
                                          .event = "Nonfarm Payrolls",
                                          .indicator_id = "https://calendar.example/nfp",
                                          .actual = actual});
        rows = {{"FX Street", {widget}},
                {"Forex Factory", {site}},
                {"Both", merge_sources({site}, {widget})}};
    }
};

// Walks one release through several views, first while it waits and then with its value, keeping
// one ledger throughout. Exactly one alert before and one after must result, both from the first
// view in the order, whichever views follow.
TEST(AlertRules, AReleaseAlertsOnceBeforeAndOnceAfterWhicheverViewShowsIt) {
    struct Case {
        const char* name;
        std::string site_id;
        std::vector<std::string> order; // the views the release is seen in, in turn
    };
    const std::vector<Case> cases = {
        {"FX Street, then both", "nfp", {"FX Street", "Both", "FX Street"}},
        {"both, then FX Street", "nfp", {"Both", "FX Street"}},
        {"Forex Factory, then both", "nfp", {"Forex Factory", "Both"}},
        {"both, then Forex Factory", "nfp", {"Both", "Forex Factory", "FX Street"}},
        {"the site gives no id", "", {"FX Street", "Both", "Forex Factory", "Both"}},
    };
    AlertSettings settings;
    settings.high_impact = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReleaseViews waiting(c.site_id, "");
        const ReleaseViews released(c.site_id, "256K");
        // The later checks mean something only if the two rows really merged into one; otherwise
        // "Both" would list two releases.
        ASSERT_EQ(waiting.rows.at("Both").size(), 1U);
        ASSERT_EQ(waiting.rows.at("Both")[0].sources, RowSources::both);
        AlertLedger ledger;
        std::vector<std::string> shown;
        for (const std::string& view : c.order) {
            const std::vector<EventRow>& rows = waiting.rows.at(view);
            // The views identify the release differently, so the ledger is given this view's rows
            // before it is asked what is due. Keep this order in both loops.
            share_shown_alerts(ledger, view, rows, row_timings(rows));
            // 9:56 lies inside the alert window and four minutes ahead of the release, hence "in 4
            // min" in the expected title.
            for (const Alert& alert :
                 due_before_release(view, rows, row_timings(rows), settings, utc(9, 56), ledger)) {
                shown.push_back(view + ": " + alert.title);
                record_shown(ledger, alert);
            }
        }
        for (const std::string& view : c.order) {
            const std::vector<EventRow>& rows = released.rows.at(view);
            share_shown_alerts(ledger, view, rows, row_timings(rows));
            // No previous rows are passed, so the value counts as newly arrived only because the
            // ledger holds the alert shown before the release.
            for (const Alert& alert : due_after_release(view, rows, row_timings(rows), {}, settings,
                                                        utc(10, 2), ledger)) {
                shown.push_back(view + ": " + alert.title + " | " + alert.body);
                record_shown(ledger, alert);
            }
        }
        // The merged row carries the site's event name, so only an order that starts with the
        // widget's view expects the widget's wording.
        const std::string& first = c.order.front();
        const std::string name =
            first + ": USD " +
            (first == "FX Street" ? "Nonfarm Payrolls" : "Non-Farm Employment Change");
        EXPECT_EQ(shown, (std::vector<std::string>{name + " in 4 min", name + " | 256K"}));
    }
}

// Ledger entries may carry the merged view's own name as their source. They are added by hand and
// share_shown_alerts is not called, so the due functions must recognise them by themselves.
TEST(AlertRules, AlertsKeptUnderTheViewsSourceAreStillKnown) {
    const ReleaseViews waiting("nfp", "");
    const std::vector<EventRow>& rows = waiting.rows.at("Both");
    AlertSettings settings;
    settings.high_impact = true;
    AlertLedger ledger;
    ledger.add({"Both\x1eid nfp", utc(10, 0), AlertKind::before});
    EXPECT_TRUE(
        due_before_release("Both", rows, row_timings(rows), settings, utc(9, 56), ledger).empty());
    // The earlier entry alone would make the arrived value due at 10:02; this one has to hold it
    // back.
    ledger.add({"Both\x1eid nfp", utc(10, 0), AlertKind::after});
    const ReleaseViews released("nfp", "256K");
    const std::vector<EventRow>& with_actual = released.rows.at("Both");
    EXPECT_TRUE(due_after_release("Both", with_actual, row_timings(with_actual), {}, settings,
                                  utc(10, 2), ledger)
                    .empty());
}

// Each row lacks one thing an alert before release needs: a real time, a zone, a time that reads
// as a clock time, or a value still to come.
TEST(AlertRules, RowsWithoutAKnownReleaseMomentOrWithTheirValueNeverAlert) {
    // Midnight reads as a valid time, so the flag alone tells that the row has none.
    EventRow untimed = make_row({.time = "00:00:00"});
    untimed.untimed = true;
    const std::vector<EventRow> rows = {
        untimed,
        make_row({.time = "10:00", .zone = ""}),
        make_row({.time = "All Day"}),
        make_row({.time = "Tentative"}),
        make_row({.time = "10:00", .actual = "256K"}),
    };
    AlertSettings settings;
    settings.high_impact = true;
    const std::vector<RowTiming> timings = row_timings(rows);
    // At 9:55 the two rows at 10:00 would be due if one had its zone and the other had no value
    // yet.
    for (const sys_seconds now : {utc(9, 55), utc(23, 55), utc(0, 0)}) {
        EXPECT_TRUE(due_before_release(SOURCE, rows, timings, settings, now, {}).empty());
    }
    // Asked from midnight, so the 10:00 rows still lie ahead and are passed over for what they
    // lack, not for being past.
    EXPECT_EQ(next_watched_release(SOURCE, rows, timings, settings, utc(0, 0)), std::nullopt);
}

// A value is news only if the release was known to be waiting. Either the previous rows held it
// without a value, or the ledger shows that its alert before release was given; with neither, a
// first fetch of old results stays silent.
TEST(AlertRules, FetchThatBringsTheActualAlertsOnce) {
    const EventRow waiting = make_row({});
    const EventRow arrived = make_row({.actual = "256K"});
    const EventRow other_arrived = make_row(
        {.event = "Retail Sales", .impact = "Medium", .indicator_id = "rs", .actual = "1%"});
    const std::vector<EventRow> rows = {arrived, other_arrived};
    const std::vector<RowTiming> timings = row_timings(rows);
    const AlertSettings settings = watching({waiting});
    const ShownAlert before{indicator_identity(SOURCE, waiting), utc(10, 0), AlertKind::before};
    AlertLedger before_shown;
    before_shown.add(before);

    struct Case {
        const char* name;
        std::vector<EventRow> previous;
        AlertLedger ledger;
        sys_seconds now;
        bool due;
    };
    // The last case has both kinds of proof that the release was waiting, so only its age can
    // refuse it.
    const std::vector<Case> cases = {
        {"held without its value", {waiting, other_arrived}, {}, utc(10, 1), true},
        {"alert before it shown, nothing held", {}, before_shown, utc(10, 1), true},
        {"held with its value already", {arrived}, {}, utc(10, 1), false},
        {"never seen waiting", {}, {}, utc(10, 1), false},
        {"too long ago", {waiting}, before_shown, utc(10, 1) + ALERT_MEMORY, false},
    };
    for (const Case& c : cases) {
        const auto due =
            due_after_release(SOURCE, rows, timings, c.previous, settings, c.now, c.ledger);
        ASSERT_EQ(due.size(), c.due ? 1U : 0U) << c.name;
        if (c.due) {
            EXPECT_EQ(due[0].row, 0U);
            EXPECT_EQ(due[0].shown.kind, AlertKind::after);
            // The previous rows passed again still lack the value, so the repeat is stopped by the
            // ledger entry alone.
            AlertLedger ledger = c.ledger;
            ledger.add(due[0].shown);
            EXPECT_TRUE(
                due_after_release(SOURCE, rows, timings, c.previous, settings, c.now, ledger)
                    .empty())
                << c.name;
        }
    }
}

TEST(AlertRules, TextsNameTheReleaseAndItsValues) {
    EventRow full = make_row({});
    // The raw and published forms differ so that the expected text shows which one is used: "160K"
    // must appear, not "160000". The other two rows have no published form and fall back to the
    // raw figure.
    full.consensus = "160000";
    full.published_consensus = "160K";
    full.previous = "150K";
    full.actual = "256000";
    full.published_actual = "256K";
    full.outcome = Outcome::better;
    EventRow bare = make_row({.currency = "", .impact = ""});
    bare.actual = "1.2%";
    EventRow previous_only = make_row({.impact = "Medium"});
    previous_only.previous = "0.3%";
    previous_only.actual = "0.1%";
    previous_only.outcome = Outcome::worse;

    struct Case {
        const EventRow& row;
        std::string before_body;
        std::string after_title;
        std::string after_body;
    };
    // A missing part takes its punctuation with it. The bare row has no figures or impact and
    // gives an empty body, and its title starts without a currency; a previous figure on its own
    // opens the sentence and so gets a capital.
    const std::vector<Case> cases = {
        {full, "Consensus 160K, previous 150K. High impact.", "USD Non-Farm Employment Change",
         "256K, consensus 160K: better"},
        {bare, "", "Non-Farm Employment Change", "1.2%"},
        {previous_only, "Previous 0.3%. Medium impact.", "USD Non-Farm Employment Change",
         "0.1%: worse"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(before_release_body(c.row), c.before_body);
        EXPECT_EQ(after_release_title(c.row), c.after_title);
        EXPECT_EQ(after_release_body(c.row), c.after_body);
    }
    // The release's surprise, when the window knows it, closes the text.
    EXPECT_EQ(after_release_body(full, "+2.4σ"), "256K, consensus 160K: better, +2.4σ");
    EXPECT_EQ(after_release_body(previous_only, "-1.0σ"), "0.1%: worse, -1.0σ");

    struct TitleCase {
        seconds ahead;
        std::string title;
    };
    // Part minutes round up, so 2 min 30 s reads as 3 min, and a release at or behind the current
    // moment reads as "now".
    const std::vector<TitleCase> title_cases = {
        {minutes{5}, "USD Non-Farm Employment Change in 5 min"},
        {minutes{2} + seconds{30}, "USD Non-Farm Employment Change in 3 min"},
        {minutes{30}, "USD Non-Farm Employment Change in 30 min"},
        {seconds{0}, "USD Non-Farm Employment Change now"},
        {-seconds{40}, "USD Non-Farm Employment Change now"},
    };
    for (const TitleCase& c : title_cases) {
        EXPECT_EQ(before_release_title(full, c.ahead), c.title);
    }

    // Both forms of the actual are cleared because a row that has its value gets no alert before
    // release.
    EventRow coming = full;
    coming.actual.clear();
    coming.published_actual.clear();
    const std::vector<EventRow> rows = {coming};
    AlertSettings settings;
    settings.high_impact = true;
    settings.lead_minutes = 15;
    // With lead 15 the window opens at 9:45. At 9:46 the title must count the 14 minutes really
    // left, not repeat the lead.
    EXPECT_EQ(titles(due_before_release(SOURCE, rows, row_timings(rows), settings, utc(9, 46), {})),
              std::vector<std::string>{"USD Non-Farm Employment Change in 14 min"});
}

// The rows are out of time order on purpose. From 9:30 the watched releases ahead are 12:00 at
// index 3 and 11:00 at index 4; the earlier moment must win, and the index must refer to the list
// as given.
TEST(AlertRules, NextWatchedReleaseIsTheNextOneThatAlerts) {
    EventRow untimed = make_row({.time = "00:00:00"});
    untimed.untimed = true;
    const std::vector<EventRow> rows = {
        make_row({.time = "09:00"}),                                           // past
        make_row({.time = "10:30", .impact = "Low", .indicator_id = "other"}), // not watched
        untimed,
        make_row({.time = "12:00"}),
        make_row({.time = "11:00"}),
    };
    const AlertSettings settings = watching({rows[0]});
    const auto next = next_watched_release(SOURCE, rows, row_timings(rows), settings, utc(9, 30));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->index, 4U);
    EXPECT_EQ(next->moment, utc(11, 0));
}

// The first toggle appends the key and leaves other entries in place; the second restores the list
// exactly.
TEST(AlertRules, TogglingAWatchAddsItsKeyOrRemovesEveryKeyOfItsIndicator) {
    const EventRow nfp = make_row({});
    const std::vector<std::string> other = {"FX Street|EUR|CPI"};
    const std::vector<std::string> added = toggle_watch(other, SOURCE, nfp);
    EXPECT_EQ(added, (std::vector<std::string>{"FX Street|EUR|CPI", watch_key(SOURCE, nfp)}));
    EXPECT_EQ(toggle_watch(added, SOURCE, nfp), other);
    // The same indicator is listed by name and by id. One toggle must drop both, or the key left
    // behind would keep it watched.
    const std::vector<std::string> both_forms = {"Forex Factory|" + nfp.currency + "|" + nfp.event,
                                                 watch_key(SOURCE, nfp)};
    EXPECT_TRUE(toggle_watch(both_forms, SOURCE, nfp).empty());
}

} // namespace
} // namespace tidewell
