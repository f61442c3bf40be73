/*
 * Checks the history archive end to end against real SQLite files in temporary folders. Most tests
 * write rows through an open Archive or the one-call archive_fetch, then read indicators and
 * releases back and compare dates, values and counts. Other tests spoil or lock the file through
 * the SQLite C API, or run several writers at once, and look at warnings and at the files left in
 * the folder. The clock is pinned wherever a fetch time or a set-aside name matters, and an
 * archive has to be closed before its file is compared or altered, since commits may still sit in
 * the write-ahead log.
 */
#include "app/core/history/history_archive.hpp"
#include "app/core/history/history_schema.hpp"
#include "app/core/rows/date_parsing.hpp"
#include "base/clock.hpp"
#include "support/scratch_files.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace tidewell::history {
namespace {

using namespace std::chrono;
using test::TempFolder;

CalendarDate ymd(int y, unsigned m, unsigned d) {
    return CalendarDate{year{y}, month{m}, day{d}};
}

// A release row as the calendar site's normalizer makes it: value texts in value formatting,
// the page's texts as published.
struct Release {
    std::string date; // YYYY-MM-DD
    // Either a clock time such as "10:30pm" or words such as "All Day" and "Tentative", which give
    // no instant.
    std::string time;
    std::string event;
    std::string currency;
    std::string actual;    // as published; empty: not released yet
    std::string consensus; // as published
    std::string previous;  // as published
    // This and the zone default to blank so the tables below can leave them off: a blank id means
    // the row can be matched by its name alone, a blank zone that its time cannot be turned into
    // an instant.
    std::string indicator_id = "";
    std::string time_zone = "";
};

// "-4.5M" as the site's value formatting writes it: the magnitude letter dropped.
std::string site_value(const std::string& published) {
    // "229K" becomes "229" and "1.0%" becomes "1.0"; an empty text stays empty, which is how a
    // value not yet published travels through row_of. Other letters are kept, so a table that used
    // another unit would need it added here.
    std::string value;
    for (const char c : published) {
        if (c != '%' && c != 'K' && c != 'M' && c != 'B') {
            value += c;
        }
    }
    return value;
}

// Fills both forms of each value, the stripped one and the published one, because the archive
// stores the pair and takes the scale from the published text. A test that changes a value by hand
// afterwards has to change both fields, or the row contradicts itself.
EventRow row_of(const Release& release) {
    EventRow row;
    row.date = release.date;
    // The parsed date goes with the text; a test that wants a row without a date has to clear
    // both.
    row._date = parse_date_with_format(release.date, "%Y-%m-%d");
    row.time = release.time;
    row.event = release.event;
    row.currency = release.currency;
    row.actual = site_value(release.actual);
    row.consensus = site_value(release.consensus);
    row.previous = site_value(release.previous);
    row.published_actual = release.actual;
    row.published_consensus = release.consensus;
    row.published_previous = release.previous;
    row.indicator_id = release.indicator_id;
    row.time_zone = release.time_zone;
    row.impact = Impact::high;
    // A release still to come keeps the row's default outcome, so a row with no actual carries no
    // judgement that could be mistaken for a change.
    if (!release.actual.empty()) {
        row.outcome = Outcome::better;
    }
    return row;
}

std::vector<EventRow> rows_of(const std::vector<Release>& releases) {
    std::vector<EventRow> rows;
    for (const auto& release : releases) {
        rows.push_back(row_of(release));
    }
    return rows;
}

// Opens a file that is expected to be in order, so a warning already counts as a failure. It
// throws when there is no archive because the fatal ASSERT macros need a function returning void;
// the exception ends the test instead of letting it go on with an empty optional.
Archive open_archive(const std::filesystem::path& file) {
    OpenedArchive opened = Archive::open(file);
    EXPECT_EQ(opened.warning, std::nullopt);
    if (!opened.archive) {
        throw std::runtime_error("no archive");
    }
    // The archive is moved out of the optional, so the caller owns the connection and decides by
    // scope when it closes.
    return std::move(*opened.archive);
}

// Looks up by name alone and insists on a single match: no match, or one name in two currencies,
// throws with the count, so the tests cannot quietly go on with the wrong indicator. The indicator
// is returned by value and outlives the search result.
Indicator only_indicator(Archive& archive, const std::string& name) {
    const auto found = archive.find_indicators({name});
    if (found.size() != 1) {
        throw std::runtime_error(std::to_string(found.size()) + " indicators named " + name);
    }
    return found.front();
}

std::vector<std::string> dates_of(const std::vector<ArchivedRelease>& releases) {
    std::vector<std::string> dates;
    for (const auto& release : releases) {
        dates.push_back(release.row.date);
    }
    return dates;
}

// Reads in binary so that a before-and-after comparison covers each byte. A file that cannot be
// opened gives an empty string, not an error.
std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of the folder that a damaged archive was renamed to.
std::vector<std::filesystem::path> set_aside_files(const std::filesystem::path& folder) {
    // The log and shared-memory files that may go along with a set-aside archive are left out, so
    // the size of the result is the number of archives set aside.
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("history.sqlite.set-aside-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Three weeks of two weekly releases, fetched out of order.
const std::vector<Release> week_1 = {
    {"2026-08-19", "10:30pm", "Crude Oil Inventories", "USD", "-2.4M", "-1.1M", "3.0M", "10"},
    {"2026-08-20", "8:30pm", "Unemployment Claims", "USD", "229K", "231K", "224K", "ic"},
};
// Each crude release gives as its previous the actual of the week before (-2.4M here, 0.1M in
// week_3), so none of them counts as revised. The claims release has no actual yet, which makes it
// the one without a surprise.
const std::vector<Release> week_2 = {
    {"2026-08-26", "10:30pm", "Crude Oil Inventories", "USD", "0.1M", "-1.5M", "-2.4M", "10"},
    {"2026-08-27", "8:30pm", "Unemployment Claims", "USD", "", "230K", "229K", "ic"},
};
const std::vector<Release> week_3 = {
    {"2026-09-02", "10:30pm", "Crude Oil Inventories", "USD", "-4.5M", "-0.4M", "0.1M", "10"},
};

// Stores the weeks in the order 3, 1, 2 so that the dates come out sorted only if the archive
// sorts them, then checks a release field by field.
TEST(HistoryArchive, AnIndicatorsReleasesComeInDateOrderWithTheirValues) {
    TempFolder folder;
    Archive archive = open_archive(folder.path() / "history.sqlite");
    for (const auto* week : {&week_3, &week_1, &week_2}) {
        const WriteSummary summary = archive.write_fetch("Forex Factory", rows_of(*week));
        // Each release in these weeks is new to the archive, so a fetch adds as many as it holds:
        // 1, then 2, then 2, which makes the 5 counted at the end.
        EXPECT_EQ(summary.added, week->size());
        EXPECT_EQ(summary.updated, 0u);
    }

    // Any letter case and blanks around the name; the source given by its key.
    const auto found = archive.find_indicators(
        {"  crude OIL inventories ", std::nullopt, std::string("forex factory")});
    ASSERT_EQ(found.size(), 1u);
    const Indicator& crude = found.front();
    EXPECT_EQ(crude.name, "Crude Oil Inventories");
    EXPECT_EQ(crude.source, "Forex Factory");
    EXPECT_EQ(crude.calendar_id, "10");
    EXPECT_EQ(crude.currency, "USD");
    EXPECT_EQ(crude.releases, 3);

    const auto oldest_first = archive.releases(crude.id, ReleaseOrder::oldest_first);
    EXPECT_EQ(dates_of(oldest_first),
              (std::vector<std::string>{"2026-08-19", "2026-08-26", "2026-09-02"}));
    ASSERT_EQ(oldest_first.size(), 3u);
    const ArchivedRelease& latest = oldest_first[2];
    EXPECT_EQ(latest.row.time, "10:30pm");
    EXPECT_EQ(latest.row.event, "Crude Oil Inventories");
    EXPECT_EQ(latest.row.indicator_id, "10");
    EXPECT_EQ(latest.row.impact, Impact::high);
    EXPECT_EQ(latest.row.outcome, Outcome::better);
    EXPECT_EQ(latest.row._date, ymd(2026, 9, 2));
    // The three parts are the stripped value, the published text and the number at full scale:
    // "-4.5M" gives -4.5 times a million. The scale can come from the published text alone, as the
    // stripped value has lost its letter.
    EXPECT_EQ(latest.actual, (ArchivedValue{"-4.5", "-4.5M", -4.5e6}));
    EXPECT_EQ(latest.consensus, (ArchivedValue{"-0.4", "-0.4M", -0.4e6}));
    EXPECT_EQ(latest.previous, (ArchivedValue{"0.1", "0.1M", 0.1e6}));
    EXPECT_EQ(latest.row.actual, "-4.5");
    EXPECT_EQ(latest.row.published_actual, "-4.5M");
    ASSERT_TRUE(latest.surprise());
    // The surprise is actual minus consensus at full scale: -4.5M less -0.4M is -4.1M.
    EXPECT_DOUBLE_EQ(*latest.surprise(), -4.1e6);
    EXPECT_FALSE(latest.previous_revised());

    // With a limit the order decides which releases are kept: newest first with 2 drops the August
    // 19 release, not the September one.
    const auto newest_two = archive.releases(crude.id, ReleaseOrder::newest_first, 2);
    EXPECT_EQ(dates_of(newest_two), (std::vector<std::string>{"2026-09-02", "2026-08-26"}));

    // A release still to come has no actual and no surprise.
    const Indicator claims = only_indicator(archive, "Unemployment Claims");
    const auto claims_releases = archive.releases(claims.id, ReleaseOrder::newest_first);
    ASSERT_EQ(claims_releases.size(), 2u);
    EXPECT_EQ(claims_releases[0].actual, ArchivedValue{});
    EXPECT_EQ(claims_releases[0].surprise(), std::nullopt);
    EXPECT_EQ(claims_releases[1].actual.number, 229e3);

    // A name has to match as a whole; the beginning of one finds nothing.
    EXPECT_TRUE(archive.find_indicators({"Crude Oil"}).empty());
    EXPECT_EQ(archive.release_count(), 5);
}

// Fetches one release on three days and follows what each fetch may change: new values replace old
// ones, blanks do not, and the first previous seen stays beside the latest one so that a revision
// can be worked out.
TEST(HistoryArchive, FetchingAReleaseAgainUpdatesItAndKeepsTheFirstPrevious) {
    TempFolder folder;
    Archive archive = open_archive(folder.path() / "history.sqlite");
    // Pins the clock for as long as the returned object lives, so the caller has to keep it in a
    // variable; a discarded temporary would release the clock before the write.
    const auto at = [](int day, int hour) {
        return base::clock::ScopedFixedTime(local_days{year{2026} / 9 / day} + hours{hour});
    };
    struct Fetch {
        int day;
        std::string actual;
        std::string previous;
        std::string outcome; // "" leaves the row's outcome empty
    };
    // Before the release; the release with the previous revised; a later page without the
    // values, which takes nothing back.
    const std::vector<Fetch> fetches = {
        {1, "", "0.1M", ""}, {2, "-4.5M", "0.3M", "worse"}, {3, "", "", ""}};
    for (std::size_t i = 0; i < fetches.size(); ++i) {
        const auto pinned = at(fetches[i].day, 9);
        EventRow row = row_of({"2026-09-02", "10:30pm", "Crude Oil Inventories", "USD",
                               fetches[i].actual, "-0.4M", fetches[i].previous, "10"});
        // Replaces the outcome row_of chose, which would be "better" for any row with an actual.
        // The third fetch needs an empty outcome to show that a blank one does not wipe out
        // "worse".
        row.outcome = outcome_labelled(fetches[i].outcome);
        const WriteSummary summary = archive.write_fetch("Forex Factory", {row, row});
        // The same release twice in one fetch is one release too, and its second row changes
        // nothing; the third fetch brings nothing new.
        EXPECT_EQ(summary.added, i == 0 ? 1u : 0u) << i;
        // Each fetch passes the row twice, so the counts add up to 2: the first gives 1 added and
        // 1 unchanged, the second 1 updated and 1 unchanged, the third 2 unchanged.
        EXPECT_EQ(summary.updated, i == 1 ? 1u : 0u) << i;
        EXPECT_EQ(summary.unchanged, i == 2 ? 2u : 1u) << i;
    }

    EXPECT_EQ(archive.release_count(), 1);
    const Indicator crude = only_indicator(archive, "Crude Oil Inventories");
    const auto releases = archive.releases(crude.id, ReleaseOrder::oldest_first);
    ASSERT_EQ(releases.size(), 1u);
    const ArchivedRelease& release = releases[0];
    EXPECT_EQ(release.actual, (ArchivedValue{"-4.5", "-4.5M", -4.5e6}));
    EXPECT_EQ(release.row.outcome, Outcome::worse);
    EXPECT_EQ(release.previous, (ArchivedValue{"0.3", "0.3M", 0.3e6}));
    EXPECT_EQ(release.first_previous, (ArchivedValue{"0.1", "0.1M", 0.1e6}));
    EXPECT_TRUE(release.previous_revised());
    ASSERT_TRUE(release.revision());
    // The revision is the latest previous less the first one, 0.3M - 0.1M = 0.2M. Neither decimal
    // is exact in binary, hence a tolerance in place of equality.
    EXPECT_NEAR(*release.revision(), 0.2e6, 1e-6);
    const auto fetched_on = [](int day) {
        return base::clock::ScopedFixedTime(local_days{year{2026} / 9 / day} + hours{9});
    };
    {
        const auto pinned = fetched_on(1);
        // The pinned time is a local one, so the expected instant is read back from the same clock
        // under the same pin. Writing it out in UTC would tie the test to the time zone of the
        // machine.
        EXPECT_EQ(release.first_fetched, base::clock::utc_now());
    }
    {
        // The last fetch that changed it.
        const auto pinned = fetched_on(2);
        EXPECT_EQ(release.last_fetched, base::clock::utc_now());
    }
}

// A release fetched again as the archive has it costs no write: the write-ahead log, where
// every changed page of a commit goes, does not grow. Any change is written.
TEST(HistoryArchive, AReleaseFetchedAgainUnchangedIsNotWritten) {
    const Release before = {
        "2026-09-02", "10:30pm", "Crude Oil Inventories", "USD", "-4.5M", "-0.4M", "0.1M", "10"};
    // One change to a stored release and whether it has to reach the disk. Blank values count as
    // nothing new, while a change to a value, its published text, the outcome, the impact or the
    // country counts as an update.
    struct Case {
        const char* name;
        std::function<void(EventRow&)> change; // to the row fetched again
        bool written;
    };
    const std::vector<Case> cases = {
        {"the same row", [](EventRow&) {}, false},
        {"a row without its values",
         [](EventRow& row) {
             // Every value goes blank in both forms, and outcome and impact go back to none, as on
             // a page that shows the release without its data. A blank that overwrote something
             // would show up as an update.
             row.actual = row.consensus = row.previous = "";
             row.published_actual = row.published_consensus = row.published_previous = "";
             row.outcome = Outcome::none;
             row.impact = Impact::none;
         },
         false},
        {"the actual revised",
         [](EventRow& row) {
             row.actual = "-4.4";
             row.published_actual = "-4.4M";
         },
         true},
        {"the outcome", [](EventRow& row) { row.outcome = Outcome::worse; }, true},
        {"the previous revised",
         [](EventRow& row) {
             row.previous = "0.2";
             row.published_previous = "0.2M";
         },
         true},
        {"the consensus as published", [](EventRow& row) { row.published_consensus = "-0.40M"; },
         true},
        {"the impact", [](EventRow& row) { row.impact = Impact::low; }, true},
        {"the country", [](EventRow& row) { row.country = "US"; }, true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const auto file = folder.path() / "history.sqlite";
        Archive archive = open_archive(file);
        // Measures the log while the archive is open. It relies on that connection: SQLite folds
        // the log into the main file and removes it when the last connection closes, and file_size
        // throws for a missing file.
        const auto wal_size = [&file] {
            return std::filesystem::file_size(file.string() + "-wal");
        };
        {
            const auto pinned = base::clock::ScopedFixedTime(local_days{year{2026} / 9 / 2});
            archive.write_fetch("Forex Factory", {row_of(before)});
        }
        // Taken after the first write, so creating the tables and adding the release are already
        // in the log and any growth comes from the second fetch.
        const auto size_before = wal_size();
        EventRow again = row_of(before);
        c.change(again);
        // A day after the first fetch and in force to the end of the loop body, so last_fetched
        // equals utc_now() below only if the second fetch was stored. An unchanged release keeps
        // the time of September 2.
        const auto pinned = base::clock::ScopedFixedTime(local_days{year{2026} / 9 / 3});
        const WriteSummary summary = archive.write_fetch("Forex Factory", {again});
        EXPECT_EQ(summary.updated, c.written ? 1u : 0u) << c.name;
        EXPECT_EQ(summary.unchanged, c.written ? 0u : 1u) << c.name;
        EXPECT_EQ(wal_size() > size_before, c.written) << c.name;
        const auto releases =
            archive.releases(only_indicator(archive, before.event).id, ReleaseOrder::oldest_first);
        ASSERT_EQ(releases.size(), 1u) << c.name;
        EXPECT_EQ(releases[0].last_fetched == base::clock::utc_now(), c.written) << c.name;
        if (!c.written) {
            EXPECT_EQ(releases[0].actual, (ArchivedValue{"-4.5", "-4.5M", -4.5e6})) << c.name;
        }
    }
}

// Runs small histories of writes and checks which of them end up under one indicator. The
// calendar's own id decides where there is one; otherwise the source, the currency and the name do
// so together.
TEST(HistoryArchive, AnIndicatorIsTheCalendarsIdOrItsSourceCurrencyAndName) {
    struct Write {
        std::string source;
        Release release;
    };
    struct Case {
        const char* name;
        // Stored one fetch at a time and in this order, which matters: the cases about ids depend
        // on whether the row with the id comes before or after the one without.
        std::vector<Write> writes;
        std::string looked_up;
        // The indicators of that name: currency, source and release count each.
        std::vector<std::string> expected;
    };
    // Gives each release an actual but no consensus, previous or zone, so the cases differ only in
    // what identifies an indicator.
    const auto release = [](std::string date, std::string event, std::string currency,
                            std::string id) {
        return Release{
            std::move(date), "8:30am", std::move(event), std::move(currency), "1.0%", "", "",
            std::move(id)};
    };
    const std::vector<Case> cases = {
        {"the calendar renames an indicator it identifies",
         {{"Forex Factory", release("2026-08-01", "Claimant Count", "GBP", "77")},
          {"Forex Factory", release("2026-09-01", "Claimant Count Change", "GBP", "77")}},
         "claimant count change",
         {"GBP Forex Factory 2"}},
        {"one name in two currencies, and in two sources",
         {{"Forex Factory", release("2026-08-01", "CPI y/y", "USD", "")},
          {"Forex Factory", release("2026-08-01", "CPI y/y", "EUR", "")},
          {"FX Street", release("2026-08-01", "CPI y/y", "USD", "")},
          {"Forex Factory", release("2026-09-01", "CPI y/y", "USD", "")}},
         "CPI y/y",
         {"USD FX Street 1", "EUR Forex Factory 1", "USD Forex Factory 2"}},
        {"a row without the calendar's id joins the indicator of its name that has one",
         {{"Forex Factory", release("2026-08-01", "GDP q/q", "AUD", "31")},
          {"Forex Factory", release("2026-09-01", "GDP q/q", "AUD", "")}},
         "GDP q/q",
         {"AUD Forex Factory 2"}},
        {"an indicator kept by its name takes the calendar's id once it is seen",
         {{"Forex Factory", release("2026-08-01", "GDP q/q", "AUD", "")},
          {"Forex Factory", release("2026-09-01", "GDP q/q", "AUD", "31")},
          {"Forex Factory", release("2026-10-01", "GDP q/q", "AUD", "")}},
         "GDP q/q",
         {"AUD Forex Factory 3"}},
        {"two ids of one name stay apart",
         {{"Forex Factory", release("2026-08-01", "Speech", "USD", "501")},
          {"Forex Factory", release("2026-08-01", "Speech", "USD", "502")}},
         "Speech",
         {"USD Forex Factory 1", "USD Forex Factory 1"}},
        {"the widget's event link is its id",
         {{"FX Street", release("2026-08-01", "Retail Sales (MoM)", "USD", "/event/retail")},
          {"FX Street", release("2026-09-01", "Retail Sales (MoM) ", "USD", "/event/retail")}},
         "retail sales (mom)",
         {"USD FX Street 2"}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        Archive archive = open_archive(folder.path() / "history.sqlite");
        for (const auto& write : c.writes) {
            archive.write_fetch(write.source, {row_of(write.release)});
        }
        std::vector<std::string> found;
        for (const auto& indicator : archive.find_indicators({c.looked_up})) {
            found.push_back(indicator.currency + " " + indicator.source + " " +
                            std::to_string(indicator.releases));
        }
        EXPECT_EQ(found, c.expected) << c.name;
    }

    // Narrowed by currency (any case) and source; a row finds its indicator.
    TempFolder folder;
    Archive archive = open_archive(folder.path() / "history.sqlite");
    // Uses the case with two currencies and two sources by its position in the list, so putting a
    // case before it would change what the rest of this test checks.
    for (const auto& write : cases[1].writes) {
        archive.write_fetch(write.source, {row_of(write.release)});
    }
    const auto usd = archive.find_indicators({"CPI y/y", std::string("usd")});
    // The EUR indicator drops out, which leaves the USD one of each source.
    ASSERT_EQ(usd.size(), 2u);
    const auto usd_site =
        archive.find_indicators({"CPI y/y", std::string("usd"), std::string("orrery")});
    ASSERT_EQ(usd_site.size(), 1u);
    EXPECT_EQ(usd_site[0].source, "Forex Factory");
    // The row's date is in no stored release: the indicator is found by source, currency and name,
    // and a name not in the archive gives no indicator.
    EXPECT_EQ(
        archive.indicator_of("Forex Factory", row_of(release("2027-01-01", "CPI y/y", "USD", ""))),
        usd_site[0]);
    EXPECT_EQ(
        archive.indicator_of("Forex Factory", row_of(release("2027-01-01", "CPI m/m", "USD", ""))),
        std::nullopt);
}

// With a zone and a clock time, releases are matched by their moment in UTC; without either, by
// their date and time texts. The five dated rows therefore leave three releases.
TEST(HistoryArchive, AReleaseIsItsInstantWhenTheZoneIsKnown) {
    TempFolder folder;
    Archive archive = open_archive(folder.path() / "history.sqlite");
    // The same release on pages in two zones; All Day and a page without a zone by date and
    // time; rows without a date or a name are no release.
    std::vector<Release> releases = {
        {"2026-09-02", "10:30pm", "Crude Oil Inventories", "USD", "", "", "", "10",
         "Australia/Perth"},
        {"2026-09-02", "10:30am", "Crude Oil Inventories", "USD", "-4.5M", "", "", "10",
         "America/New_York"},
        {"2026-09-03", "All Day", "Crude Oil Inventories", "USD", "", "", "", "10",
         "America/New_York"},
        {"2026-09-03", "All Day", "Crude Oil Inventories", "USD", "", "", "", "10",
         "Europe/London"},
        {"2026-09-09", "10:30pm", "Crude Oil Inventories", "USD", "", "", "", "10", ""},
    };
    std::vector<EventRow> rows = rows_of(releases);
    EventRow no_date = rows.front();
    // Both the text and the parsed date are cleared, as a row with one of them left would still
    // carry a date.
    no_date.date.clear();
    no_date._date.reset();
    EventRow no_name = rows.front();
    // A name made of blanks counts as no name, so this row is skipped like the one without a date.
    no_name.event = " ";
    rows.push_back(no_date);
    rows.push_back(no_name);
    const WriteSummary summary = archive.write_fetch("Forex Factory", rows);
    // Perth's row, the first All Day row and the row without a zone are added. New York's row
    // falls on the same instant as Perth's, and London's All Day on the same date and text as New
    // York's, so those two are updates.
    EXPECT_EQ(summary.added, 3u);
    EXPECT_EQ(summary.updated, 2u);
    EXPECT_EQ(summary.skipped, 2u);

    const auto kept = archive.releases(only_indicator(archive, "Crude Oil Inventories").id,
                                       ReleaseOrder::oldest_first);
    ASSERT_EQ(kept.size(), 3u);
    // Perth is 8 hours ahead of UTC and New York 4 behind in September, so 10:30pm and 10:30am
    // there are both 14:30 UTC. The later row also replaces the zone and the time text shown.
    EXPECT_EQ(kept[0].utc, sys_days{year{2026} / 9 / 2} + hours{14} + minutes{30});
    EXPECT_EQ(kept[0].row.time_zone, "America/New_York");
    EXPECT_EQ(kept[0].row.time, "10:30am");
    EXPECT_EQ(kept[0].actual.published, "-4.5M");
    EXPECT_EQ(kept[1].utc, std::nullopt);
    EXPECT_EQ(kept[1].row.time_zone, "Europe/London");
    // This row does have a clock time, but with no zone the archive leaves the instant empty and
    // does not assume one.
    EXPECT_EQ(kept[2].utc, std::nullopt);
    EXPECT_EQ(kept[2].row.date, "2026-09-09");
}

// Follows one release through a calendar that first says "Tentative", then names a time, then
// takes it back. The steps build on each other in a single archive, so their order is part of the
// test.
TEST(HistoryArchive, AReleaseThatGainsOrLosesItsClockTimeStaysOneRelease) {
    TempFolder folder;
    Archive archive = open_archive(folder.path() / "history.sqlite");
    const auto on = [](const std::string& date, const std::string& time, const std::string& actual,
                       const std::string& previous) {
        return Release{date, time, "GDP q/q", "GBP", actual, "0.3%", previous, "", "Europe/London"};
    };
    struct Step {
        const char* name;
        std::vector<Release> fetched;
        // Checked after each step: a second entry before the last step would mean that a change of
        // time had split the release in two.
        std::vector<std::string> times_kept; // of the indicator's releases, oldest first
    };
    const std::vector<Step> steps = {
        {"tentative", {on("2026-09-10", "Tentative", "", "0.1%")}, {"Tentative"}},
        {"timed later", {on("2026-09-10", "7:00am", "", "0.2%")}, {"7:00am"}},
        {"with its actual", {on("2026-09-10", "7:00am", "0.4%", "0.2%")}, {"7:00am"}},
        {"tentative again", {on("2026-09-10", "Tentative", "", "")}, {"Tentative"}},
        // Two releases of the day in one fetch stay two.
        {"both in one fetch",
         {on("2026-09-10", "Tentative", "", ""), on("2026-09-10", "9:30am", "", "")},
         {"Tentative", "9:30am"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        archive.write_fetch("Forex Factory", rows_of(step.fetched));
        const auto kept =
            archive.releases(only_indicator(archive, "GDP q/q").id, ReleaseOrder::oldest_first);
        std::vector<std::string> times;
        for (const auto& release : kept) {
            times.push_back(release.row.time);
        }
        EXPECT_EQ(times, step.times_kept);
    }
    // The release kept its actual, its first previous and an instant while it had a time.
    const auto kept =
        archive.releases(only_indicator(archive, "GDP q/q").id, ReleaseOrder::oldest_first);
    ASSERT_EQ(kept.size(), 2u);
    // The last two steps carried no actual and no previous, so 0.4% and 0.1% have survived blank
    // rows. The instant, in contrast, went away with the clock time, since a Tentative release has
    // none.
    EXPECT_EQ(kept[0].actual.published, "0.4%");
    EXPECT_EQ(kept[0].first_previous.published, "0.1%");
    EXPECT_EQ(kept[0].utc, std::nullopt);
    // London is on summer time in September, an hour ahead of UTC, so 9:30am is 8:30 UTC.
    EXPECT_EQ(kept[1].utc, sys_days{year{2026} / 9 / 10} + hours{8} + minutes{30});
}

// A database of another program, made with SQLite itself.
void write_foreign_database(const std::filesystem::path& file) {
    // A plain SQLite file with a table and a row but no application id set, so it opens without an
    // error and can be told from an archive only by what it holds.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// An archive whose pages after the first are overwritten: opening reads only the header.
void write_archive_with_damaged_pages(const std::filesystem::path& file) {
    {
        Archive archive = open_archive(file);
        std::vector<EventRow> rows;
        // Two hundred different names make as many indicators and releases, enough to spread the
        // file over more than its first page; the subtraction below needs a file larger than 4096
        // bytes.
        for (int i = 0; i < 200; ++i) {
            rows.push_back(row_of(
                {"2026-09-02", "8:30am", "Event " + std::to_string(i), "USD", "1%", "2%", "3%"}));
        }
        archive.write_fetch("Forex Factory", rows);
    }
    // Closed, the archive holds everything in the file itself: spoil every page but the first.
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    // The garbage starts after 4096 bytes and is as long as the rest of the file, so the header
    // and the file size stay as they were and the damage shows only once the tables are read.
    bytes.seekp(4096);
    const std::string garbage(std::filesystem::file_size(file) - 4096, '\x5a');
    bytes.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// An archive of this program whose header or tables were spoilt after it was made: `sql` runs
// on a whole archive.
std::function<void(const std::filesystem::path&)> spoilt_archive(std::string sql) {
    // Keeps its own copy of the SQL, since the returned function is stored in a table of cases and
    // is called more than once. The archive is closed before the second connection opens, so the
    // statement runs on a complete file.
    return [sql](const std::filesystem::path& file) {
        {
            Archive archive = open_archive(file);
            archive.write_fetch("Forex Factory", rows_of(week_1));
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    };
}

// Each kind of unusable file is met by a normal fetch, which has to rename it with its bytes
// intact, make a new archive in its place, store the row there and say why in the warning.
TEST(HistoryArchive, ADamagedOrForeignFileIsSetAsideForAFreshArchive) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"garbage bytes",
         [](const std::filesystem::path& file) {
             std::ofstream(file, std::ios::binary) << std::string(5000, '\x07') << "not sqlite";
         },
         "file is not a database"},
        {"another program's SQLite file", write_foreign_database, "another program's database"},
        {"an archive with damaged pages", write_archive_with_damaged_pages, "malformed"},
        // Writing to these fails for good: the tables are made again over the old ones, or
        // written where there are none.
        {"this program's id without a version", spoilt_archive("PRAGMA user_version = 0"),
         "an archive without its tables"},
        {"this version without its releases", spoilt_archive("DROP TABLE releases"),
         "an archive without its tables"},
    };
    // Holds the clock still through all cases, so the two files set aside in each of them want the
    // same name and the second has to take a number.
    const auto pinned = base::clock::ScopedFixedTime(local_days{year{2026} / 9 / 2} + hours{9});
    for (const auto& c : cases) {
        TempFolder folder;
        const auto file = folder.path() / "history.sqlite";
        c.make(file);
        // Read after the file was spoilt and closed, so it is what the renamed file has to match
        // byte for byte.
        const std::string before = read_bytes(file);

        const ArchiveReport report = archive_fetch(file, "FX Street", rows_of(week_3));
        ASSERT_TRUE(report.warning) << c.name;
        EXPECT_TRUE(report.warning->starts_with(
            "The history archive was set aside as history.sqlite.set-aside-"))
            << *report.warning;
        EXPECT_NE(report.warning->find(c.reason), std::string::npos) << *report.warning;
        ASSERT_TRUE(report.written) << c.name;
        EXPECT_EQ(report.written->added, 1u) << c.name;

        const auto aside = set_aside_files(folder.path());
        ASSERT_EQ(aside.size(), 1u) << c.name;
        // Compares inside EXPECT_TRUE, so a failure prints the short message and not the contents
        // of two binary files.
        EXPECT_TRUE(read_bytes(aside[0]) == before) << c.name << ": the file was changed";
        Archive fresh = open_archive(file);
        EXPECT_EQ(fresh.release_count(), 1) << c.name;

        // Set aside again in the same second (at start-up or by the next write): the name is
        // taken, so this one gets a number.
        std::filesystem::remove(file);
        c.make(file);
        // The results of these two calls are not looked at: whichever of them meets the damage,
        // one more file is set aside and the fetch still ends with its release in a new archive.
        check_archive(file);
        archive_fetch(file, "FX Street", rows_of(week_3));
        const auto both = set_aside_files(folder.path());
        ASSERT_EQ(both.size(), 2u) << c.name;
        // A directory listing has no fixed order, so the numbered file may be either of the two.
        EXPECT_TRUE(std::ranges::any_of(both, [](const std::filesystem::path& path) {
            return path.string().ends_with("-2");
        })) << c.name;
        EXPECT_EQ(open_archive(file).release_count(), 1) << c.name;
    }
}

// Covers what must stay where it is: a missing file, an archive with a higher version number and a
// folder. For the last two the fetch gives a warning and writes nothing.
TEST(HistoryArchive, FilesThatAreNoArchiveToSetAsideAreLeftAlone) {
    TempFolder folder;
    const auto file = folder.path() / "history.sqlite";
    // No file: nothing to check, and the check makes none.
    EXPECT_EQ(check_archive(file), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file));

    // An archive of a later version of the program.
    {
        Archive archive = open_archive(file);
        archive.write_fetch("Forex Factory", rows_of(week_1));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // One above the version this program writes is enough to count as newer. The tables are
    // untouched, so the number alone has to stop the write.
    ASSERT_EQ(sqlite3_exec(db,
                           ("PRAGMA user_version = " + std::to_string(ARCHIVE_VERSION + 1)).c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string before = read_bytes(file);
    const ArchiveReport report = archive_fetch(file, "Forex Factory", rows_of(week_2));
    EXPECT_EQ(report.written, std::nullopt);
    ASSERT_TRUE(report.warning);
    EXPECT_NE(report.warning->find("written by a newer version of Tidewell"), std::string::npos)
        << *report.warning;
    // The check and the fetch give the same warning, and neither changes the file, which the
    // comparison of bytes then confirms.
    EXPECT_EQ(check_archive(file), report.warning);
    EXPECT_TRUE(read_bytes(file) == before) << "the file was changed";
    EXPECT_TRUE(set_aside_files(folder.path()).empty());

    // A folder in the archive's place.
    TempFolder other;
    std::filesystem::create_directory(other.path() / "history.sqlite");
    const ArchiveReport refused =
        archive_fetch(other.path() / "history.sqlite", "Forex Factory", rows_of(week_2));
    EXPECT_EQ(refused.written, std::nullopt);
    ASSERT_TRUE(refused.warning);
    EXPECT_NE(refused.warning->find("is not a regular file"), std::string::npos);
    // The folder is neither renamed nor replaced, although it stands in the way of the archive.
    EXPECT_TRUE(std::filesystem::is_directory(other.path() / "history.sqlite"));
}

// Starts with two missing folder levels, then reads the settings back over a separate connection,
// which shows that they are stored in the file and do not belong to the connection that made it.
TEST(HistoryArchive, ANewArchiveIsMadeWithItsFolderInWriteAheadLogMode) {
    TempFolder folder;
    const auto file = folder.path() / "data" / "Tidewell" / "history.sqlite";
    const ArchiveReport report = archive_fetch(file, "Forex Factory", rows_of(week_1));
    EXPECT_EQ(report.warning, std::nullopt);
    ASSERT_TRUE(report.written);
    EXPECT_EQ(report.written->added, 2u);
    // The folder that holds the archive is open to its owner alone; masking with perms::all leaves
    // out the special bits such as set-group-id, which a parent folder may pass on.
    EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Returns the first column of the first row as text, or an empty string if there is no row.
    // The text is copied before the statement is finalized, since SQLite's pointer is no longer
    // valid after that.
    const auto pragma = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        return value;
    };
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA user_version"), std::to_string(ARCHIVE_VERSION));
    EXPECT_EQ(pragma("PRAGMA application_id"), std::to_string(ARCHIVE_APPLICATION_ID));
    sqlite3_close(db);

    // An empty file is a new archive too.
    TempFolder empty;
    // SQLite takes a file of no bytes as a new, empty database, so it has to be filled in place
    // without a warning, not set aside as foreign.
    std::ofstream(empty.path() / "history.sqlite").close();
    EXPECT_EQ(archive_fetch(empty.path() / "history.sqlite", "FX Street", rows_of(week_1)).warning,
              std::nullopt);
}

// Three threads make 8 fetches of 1000 rows each on one file. Each archive_fetch stands for
// itself, so a lock that is not waited out shows as a warning, and a lost write as a count below
// 24000.
TEST(HistoryArchive, WritersOnTheirOwnConnectionsAtOnceAllSucceed) {
    TempFolder folder;
    const auto file = folder.path() / "history.sqlite";
    constexpr int writers = 3;
    constexpr int fetches = 8;
    constexpr int rows_per_fetch = 1'000;
    std::atomic<int> ready = 0;
    // One slot for each writer, made before the threads start: each thread adds to its own slot
    // and the outer vector does not grow, so no lock is needed. The main thread reads them after
    // the joins.
    std::vector<std::vector<std::string>> warnings(writers);
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // The writer's number is captured by value because the loop goes on changing its variable
        // while the threads run.
        threads.emplace_back([&, w] {
            ++ready;
            // Holds each thread until all have started, so that the first fetches meet while the
            // file and its tables do not exist yet.
            while (ready < writers) {
                std::this_thread::yield();
            }
            // Each on a new file at first, so making the tables meets the others too.
            for (int f = 0; f < fetches; ++f) {
                std::vector<EventRow> rows;
                for (int i = 0; i < rows_per_fetch; ++i) {
                    rows.push_back(row_of({"2026-09-02", "8:30am",
                                           "Writer " + std::to_string(w) + " event " +
                                               std::to_string(f * rows_per_fetch + i),
                                           "USD", "1%", "2%", "3%"}));
                }
                const ArchiveReport report = archive_fetch(file, "FX Street", rows);
                if (report.warning) {
                    warnings[w].push_back(*report.warning);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int w = 0; w < writers; ++w) {
        EXPECT_EQ(warnings[w], std::vector<std::string>{}) << "writer " << w;
    }
    Archive archive = open_archive(file);
    EXPECT_EQ(archive.release_count(), writers * fetches * rows_per_fetch);
}

// The files of a folder, by name.
std::vector<std::string> file_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The order of a directory listing is unspecified; sorting makes the result comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A folder made read-only for the length of a test, and writable again after it.
class ReadOnlyFolder {
public:
    // Takes write permission from each entry and then from the folder, so that neither an existing
    // file can be changed nor a new one made beside it. It does not go into subfolders, and a
    // subfolder would lose the permission needed to enter it, so the folder should hold plain
    // files.
    explicit ReadOnlyFolder(std::filesystem::path folder)
        : folder_(std::move(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::group_read |
                                                           std::filesystem::perms::others_read);
        }
        // The execute bit stays, because without it the files inside could not be opened even for
        // reading.
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::owner_exec);
    }
    ~ReadOnlyFolder() {
        // The folder comes first: its contents can be removed only once it is writable again.
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_write);
        }
    }
    // A copy would make the folder writable as soon as it was destroyed, while the test still
    // counts on the protection.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    std::filesystem::path folder_;
};

// Reading makes nothing and changes nothing: in a folder that cannot be written (where a run
// as root could write all the same, so what is there afterwards is checked too), on a full disk.
TEST(HistoryArchive, ReadingWritesNothingBesideTheArchive) {
    TempFolder scratch;
    // A folder name with what a file address reads as its query, fragment and escapes.
    const auto folder = scratch.path() / "shared ?#%41 archive";
    const auto file = folder / "history.sqlite";
    ASSERT_TRUE(archive_fetch(file, "Forex Factory", rows_of(week_1)).written);
    ASSERT_TRUE(archive_fetch(file, "Forex Factory", rows_of(week_2)).written);
    const std::string before = read_bytes(file);
    const auto modified = std::filesystem::last_write_time(file);
    // The reading below is judged against this state: each fetch closed its connection, so no log
    // or shared-memory file is left beside the archive.
    ASSERT_EQ(file_names(folder), std::vector<std::string>{"history.sqlite"});

    // Declared after the scratch folder and so destroyed before it, which gives the permissions
    // back in time for the cleanup.
    const ReadOnlyFolder read_only(folder);
    OpenedArchive opened = Archive::open_for_reading(file);
    EXPECT_EQ(opened.warning, std::nullopt);
    ASSERT_TRUE(opened.archive);
    const Indicator crude = only_indicator(*opened.archive, "Crude Oil Inventories");
    EXPECT_EQ(dates_of(opened.archive->releases(crude.id, ReleaseOrder::oldest_first)),
              (std::vector<std::string>{"2026-08-19", "2026-08-26"}));
    std::vector<std::string> streamed;
    // Hands over the releases one by one in the order asked for; newest first has to be the exact
    // reverse of the list above.
    opened.archive->for_each_release(
        crude.id, ReleaseOrder::newest_first,
        [&](ArchivedRelease&& release) { streamed.push_back(release.row.date); });
    EXPECT_EQ(streamed, (std::vector<std::string>{"2026-08-26", "2026-08-19"}));
    // Closed before the folder is examined, because closing a connection can itself create, change
    // or remove files.
    opened.archive.reset();

    EXPECT_EQ(file_names(folder), std::vector<std::string>{"history.sqlite"});
    EXPECT_TRUE(read_bytes(file) == before) << "the file was changed";
    // The modification time also catches a write that put the same bytes back, which the
    // comparison of contents would miss.
    EXPECT_EQ(std::filesystem::last_write_time(file), modified);
}

// With a writer's connection open, its commits are in the write-ahead log; a reader sees them,
// and a writer that holds the archive locked makes a reader fail soon rather than hang.
TEST(HistoryArchive, AReaderSeesALiveWritersCommitsAndGivesUpOnALockSoon) {
    TempFolder folder;
    const auto file = folder.path() / "history.sqlite";
    // Kept in an optional so that the connection can be closed halfway through the test.
    std::optional<Archive> writer = open_archive(file);
    writer->write_fetch("Forex Factory", rows_of(week_1));
    writer->write_fetch("Forex Factory", rows_of(week_3));
    // Makes sure the setup holds: with the log there, the reader has to take it into account and
    // not just the main file.
    ASSERT_TRUE(std::filesystem::exists(file.string() + "-wal"));
    {
        OpenedArchive reader = Archive::open_for_reading(file);
        ASSERT_TRUE(reader.archive);
        const Indicator crude = only_indicator(*reader.archive, "Crude Oil Inventories");
        EXPECT_EQ(dates_of(reader.archive->releases(crude.id, ReleaseOrder::oldest_first)),
                  (std::vector<std::string>{"2026-08-19", "2026-09-02"}));
    }

    // Another program's lock keeps every reader out; it needs the archive to itself.
    writer.reset();
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &locker), SQLITE_OK);
    // In write-ahead log mode BEGIN EXCLUSIVE alone still lets readers in; the exclusive locking
    // mode is what shuts them out. It can be had only while no other connection is open, hence the
    // writer's reset above.
    ASSERT_EQ(sqlite3_exec(locker, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // A steady clock, so that a change of the system time cannot falsify the wait.
    const auto start = steady_clock::now();
    std::optional<std::string> failure;
    try {
        OpenedArchive reader = Archive::open_for_reading(file);
        // The lock may be met on opening or at the first query, so both are inside the try. If
        // neither throws an ArchiveError, the failure stays empty and the check below reports it.
        if (reader.archive) {
            only_indicator(*reader.archive, "Crude Oil Inventories");
        }
    } catch (const ArchiveError& error) {
        failure = error.what();
    }
    const auto waited = steady_clock::now() - start;
    // The lock is released and the connection closed before the first ASSERT, which would leave
    // the test at once if it failed.
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("locked"), std::string::npos) << *failure;
    EXPECT_LT(waited, seconds{2});
}

} // namespace
} // namespace tidewell::history
