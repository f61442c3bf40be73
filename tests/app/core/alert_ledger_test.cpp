// The record of alerts already shown, kept across restarts.
#include "app/core/alerts/alert_ledger.hpp"
#include "app/core/alerts/alert_rules.hpp"
#include "app/core/history/history_archive.hpp"
#include "app/core/rows/indicator_identity.hpp"
#include "base/clock.hpp"
#include "support/scratch_files.hpp"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace tidewell {
namespace {

using namespace std::chrono;

// Pinned at noon, March 10, 2026 (local time).
struct PinnedNow {
    // Must stay above `now`: members are initialised in declaration order, so the clock is already
    // fixed when utc_now is read.
    base::clock::ScopedFixedTime pinned{year{2026} / month{3} / day{10}};
    sys_seconds now = base::clock::utc_now();
};

void write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Sends the ledger through a file and back. An alert three days old has to survive and one five
// days old has to be gone, so the age limit must stay between the two.
TEST(AlertLedger, KeepsWhatWasShownAndDropsOldReleasesOnSave) {
    PinnedNow clock;
    test::TempFolder folder;
    // The test does not make the "data" folder itself; writing the ledger has to cope with that.
    const auto file = folder.path() / "data" / "shown_alerts.json";

    AlertLedger ledger;
    // The first two differ only in kind and still count as two entries. The third name is split
    // into two literals because a hex escape swallows all hex digits after it, and "ber" begins
    // with two of them.
    const std::vector<ShownAlert> kept = {
        {"Forex Factory\x1eid nfp", clock.now + minutes{5}, AlertKind::before},
        {"Forex Factory\x1eid nfp", clock.now + minutes{5}, AlertKind::after},
        {"FX Street\x1ename EUR\x1f\xc3\x9c"
         "ber",
         clock.now - days{3}, AlertKind::after},
    };
    const ShownAlert old{"Forex Factory\x1eid cpi", clock.now - days{5}, AlertKind::before};
    for (const ShownAlert& alert : kept) {
        EXPECT_TRUE(ledger.add(alert));
    }
    // `add` returns whether the alert was new, so a repeat gives false.
    EXPECT_FALSE(ledger.add(kept[0]));
    ledger.add(old);

    write_alert_ledger(file, ledger);
    const AlertLedger read = read_alert_ledger(file);
    EXPECT_EQ(read.shown(), std::set<ShownAlert>(kept.begin(), kept.end()));
    EXPECT_FALSE(read.contains(old));
}

// Each run stands for one session of the program: it reads the file, takes the one alert that is
// due, saves it, then reads the file again as a restarted program would and must find nothing due.
// In the first run the file does not exist yet.
TEST(AlertLedger, NothingAlertsTwiceAcrossARestart) {
    PinnedNow clock;
    test::TempFolder folder;
    const auto file = folder.path() / "shown_alerts.json";
    // The row holds a date and an "HH:MM" text in UTC, so the release must be a whole minute. The
    // day is computed, not written as March 10, because noon local time can fall on another UTC
    // day: 13 hours ahead of UTC it is 23:00 on March 9.
    const sys_seconds release = floor<minutes>(clock.now) + minutes{5};
    const sys_days day = floor<days>(release);
    const hh_mm_ss time{release - day};
    char clock_text[8];
    std::snprintf(clock_text, sizeof clock_text, "%02d:%02d",
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));

    EventRow row;
    row._date = year_month_day{day};
    row.time = clock_text;
    row.time_zone = "UTC";
    row.event = "Non-Farm Employment Change";
    row.currency = "USD";
    row.impact = Impact::high;
    EventRow with_value = row;
    with_value.actual = "256K";
    AlertSettings settings;
    settings.high_impact = true;

    const std::vector<EventRow> waiting = {row};
    const std::vector<EventRow> arrived = {with_value};
    struct Run {
        const std::vector<EventRow>& rows;
        const std::vector<EventRow>& previous;
        sys_seconds now;
        AlertKind kind;
    };
    const std::vector<Run> runs = {
        {waiting, {}, release - minutes{5}, AlertKind::before},
        {arrived, waiting, release + minutes{1}, AlertKind::after},
    };
    for (const Run& run : runs) {
        const auto timings = row_timings(run.rows);
        AlertLedger first_run = read_alert_ledger(file);
        const auto due = run.kind == AlertKind::before
                             ? due_before_release("Forex Factory", run.rows, timings, settings,
                                                  run.now, first_run)
                             : due_after_release("Forex Factory", run.rows, timings, run.previous,
                                                 settings, run.now, first_run);
        ASSERT_EQ(due.size(), 1U);
        // Recording and saving have to come before the second read; otherwise the same alert would
        // still be due.
        first_run.add(due[0].shown);
        write_alert_ledger(file, first_run);

        const AlertLedger second_run = read_alert_ledger(file);
        const auto again = run.kind == AlertKind::before
                               ? due_before_release("Forex Factory", run.rows, timings, settings,
                                                    run.now, second_run)
                               : due_after_release("Forex Factory", run.rows, timings, run.previous,
                                                   settings, run.now, second_run);
        EXPECT_TRUE(again.empty());
    }
}

TEST(AlertLedger, DamagedOrMissingFileReadsAsEmpty) {
    test::TempFolder folder;
    AlertLedger one;
    one.add({"Forex Factory\x1eid nfp", sys_seconds{seconds{1773136800}}, AlertKind::before});
    const std::string good = encode_alert_ledger(one);
    // The unedited text must read back equal first, so that a case below is refused for its edit
    // and not for a bad base text. The lambda writes the file and only then returns its path,
    // which puts the write before the read within one expression.
    ASSERT_EQ(read_alert_ledger([&] {
                  write_text(folder.path() / "good.json", good);
                  return folder.path() / "good.json";
              }()),
              one);

    // Replaces the first occurrence only. `from` must match the encoder's spelling exactly, blanks
    // included; if it is not found, the expectation names it before `replace` throws on npos.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // The deeply nested text has balanced brackets, so it is well-formed JSON and tests depth
    // rather than syntax.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"not an object", "[]"},
        {"another format", edited("tidewell shown alerts", "tidewell last fetch")},
        {"another version", edited("\"version\": 1", "\"version\": 2")},
        {"an unknown kind", edited("\"before\"", "\"during\"")},
        {"a release as text", edited("1773136800", "\"1773136800\"")},
        {"an entry without its indicator", edited("\"indicator\"", "\"name\"")},
        {"nested too deep", std::string(5000, '[') + std::string(5000, ']')},
        {"not JSON", "\xff\xfe garbage"},
    };
    for (const auto& [name, text] : cases) {
        const auto file = folder.path() / "shown_alerts.json";
        write_text(file, text);
        EXPECT_TRUE(read_alert_ledger(file).empty()) << name;
    }
    EXPECT_TRUE(read_alert_ledger(folder.path() / "missing.json").empty());
    EXPECT_TRUE(read_alert_ledger(folder.path()).empty()) << "a folder";
}

// Ties the ledger's folder to the archive's instead of naming one, so moving only one of them
// fails here.
TEST(AlertLedger, LivesBesideTheHistoryArchive) {
    EXPECT_EQ(default_alert_ledger_file().parent_path(),
              history::default_history_file().parent_path());
    EXPECT_EQ(default_alert_ledger_file().filename(), ALERT_LEDGER_FILE_NAME);
}

} // namespace
} // namespace tidewell
