// A row's tooltip: the row's surprise at once, and the last releases of its indicator read from
// the history archive off the window's thread, shown only while the mouse stays on the row.
#include "app/core/history/history_archive.hpp"
#include "app/core/rows/date_parsing.hpp"
#include "base/clock.hpp"
#include "window_fixture.hpp"

#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// A monthly release as a fetch from FX Street gives it; values in thousands.
EventRow payrolls(const std::string& date, const std::string& actual, const std::string& consensus,
                  const std::string& previous) {
    EventRow row;
    row.date = date;
    row._date = parse_date_with_format(date, "%Y-%m-%d");
    row.time = "08:30:00";
    row.event = "Nonfarm Payrolls";
    row.country = "United States";
    row.currency = "USD";
    row.actual = actual;
    row.consensus = consensus;
    row.previous = previous;
    row.published_actual = actual.empty() ? "" : actual + "K";
    row.published_consensus = consensus.empty() ? "" : consensus + "K";
    row.published_previous = previous + "K";
    row.time_zone = "America/New_York";
    return row;
}

EventRow ecb_rate() {
    EventRow row;
    row.date = "2026-03-12";
    row._date = parse_date_with_format(row.date, "%Y-%m-%d");
    row.time = "14:15:00";
    row.event = "ecb_at Rate";
    row.country = "Euro Zone";
    row.currency = "EUR";
    row.consensus = "2";
    return row;
}

// The March release in the table, with the surprise the window worked out for it.
EventRow march_payrolls() {
    EventRow row = payrolls("2026-03-06", "230", "200", "150");
    row.surprise = 2.44;
    return row;
}

const std::string LAST_RELEASES = "Last releases:\n"
                                  "Fri 2026-04-03: consensus 210K\n"
                                  "Fri 2026-02-06: actual 150K, consensus 200K, previous 240K "
                                  "\u2192 250K\n"
                                  "Fri 2026-01-09: actual 250K, consensus 200K";

class WindowReleaseTooltip : public ::testing::Test {
protected:
    WindowReleaseTooltip() {
        window._fetch_view.source = "FX Street";
        show({march_payrolls(), ecb_rate()});
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Shows the rows with the surprises they carry, in place of what the window's own look-up
    // in the archive finds for them.
    void show(const std::vector<EventRow>& rows) {
        user.show_rows(rows);
        ASSERT_TRUE(user.wait_for_surprises());
        std::vector<std::optional<double>> surprises;
        for (const EventRow& row : rows) {
            surprises.push_back(row.surprise);
        }
        user.give_surprises(surprises);
    }

    fs::path archive_file() const {
        return under_test.view_folder.path() / history::HISTORY_FILE_NAME;
    }

    void archive(const std::vector<EventRow>& rows) {
        history::OpenedArchive opened = history::Archive::open(archive_file());
        ASSERT_TRUE(opened.archive);
        opened.archive->write_fetch("FX Street", rows);
    }

    // Four releases, the table's own among them, one to come; February's previous revised by a
    // later fetch.
    void fill_archive() {
        archive({payrolls("2026-01-09", "250", "200", "180"),
                 payrolls("2026-02-06", "150", "200", "240"),
                 payrolls("2026-03-06", "230", "200", "150"),
                 payrolls("2026-04-03", "", "210", "230")});
        archive({payrolls("2026-02-06", "150", "200", "250")});
    }

    // Tooltips settle: what was read is taken, a hidden tooltip is gone.
    void settle() {
        ASSERT_TRUE(user.wait_for_row_history());
        QTest::qWait(400);
    }

    // Where the table shows an event.
    int row_of(const std::string& event) const {
        const std::vector<std::string> events = user.column("Event");
        const auto found = std::find(events.begin(), events.end(), event);
        EXPECT_NE(found, events.end()) << event;
        return static_cast<int>(found - events.begin());
    }

    static EventRow unmeasured_payrolls() {
        EventRow row = march_payrolls();
        row.surprise.reset();
        return row;
    }

    base::clock::ScopedFixedTime pinned{year{2026} / 3 / 10};
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
    WindowDriver user{window};
};

TEST_F(WindowReleaseTooltip, ShowsTheSurpriseAtOnceAndTheLastReleasesWhenRead) {
    fill_archive();
    const int payrolls_at = row_of("Nonfarm Payrolls");
    const int ecb_at = row_of("ecb_at Rate");
    // Every cell of the row has the row's lines; the Event cell has no tooltip of its own.
    EXPECT_EQ(user.hover(payrolls_at, "Event"), "Surprise: +2.4\u03c3");
    ASSERT_TRUE(user.wait_for_row_history());
    // The table's own release is left out: the row shows it.
    EXPECT_EQ(user.tooltip(), "Surprise: +2.4\u03c3\n" + LAST_RELEASES);
    // Known now: another cell of the row has them at once, under the cell's own tooltip.
    EXPECT_EQ(user.hover(payrolls_at, "Actual"), "230\n\nSurprise: +2.4\u03c3\n" + LAST_RELEASES);

    // An event the archive has no other release of adds nothing: no tooltip at all.
    user.hover(ecb_at, "Event");
    settle();
    EXPECT_EQ(user.tooltip(), "");

    // A write to the archive makes what was read stale: it is read again.
    archive({payrolls("2026-05-08", "", "220", "")});
    EXPECT_EQ(user.hover(payrolls_at, "Event"), "Surprise: +2.4\u03c3");
    ASSERT_TRUE(user.wait_for_row_history());
    const std::string tip = user.tooltip();
    EXPECT_EQ(
        tip.rfind("Surprise: +2.4\u03c3\nLast releases:\nFri 2026-05-08: consensus 220K\n", 0), 0u)
        << tip;
}

TEST_F(WindowReleaseTooltip, WithoutAnArchiveShowsWhatTheRowKnows) {
    const int payrolls_at = row_of("Nonfarm Payrolls");
    EXPECT_EQ(user.hover(payrolls_at, "Event"), "Surprise: +2.4\u03c3");
    ASSERT_TRUE(user.wait_for_row_history());
    EXPECT_EQ(user.tooltip(), "Surprise: +2.4\u03c3");
    EXPECT_FALSE(fs::exists(archive_file()));
}

TEST_F(WindowReleaseTooltip, AnAnswerForARowTheMouseLeftShowsNothing) {
    fill_archive();
    // Nothing shows on the row at first: the mouse leaves it before anything could.
    show({unmeasured_payrolls(), ecb_rate()});
    const int payrolls_at = row_of("Nonfarm Payrolls");
    const int ecb_at = row_of("ecb_at Rate");
    EXPECT_EQ(user.hover(payrolls_at, "Event"), "");
    // On to a row with nothing to show before the payrolls' releases are taken.
    EXPECT_EQ(user.hover(ecb_at, "Event"), "");
    settle();
    EXPECT_EQ(user.tooltip(), "");
    // What was read stays known for the rows: back on the row, it shows at once.
    EXPECT_EQ(user.hover(payrolls_at, "Event"), LAST_RELEASES);
}

TEST_F(WindowReleaseTooltip, AnAnswerForRowsReplacedSinceIsDropped) {
    fill_archive();
    const EventRow unmeasured = unmeasured_payrolls();
    show({unmeasured, ecb_rate()});
    const int payrolls_at = row_of("Nonfarm Payrolls");
    EXPECT_EQ(user.hover(payrolls_at, "Event"), "");
    // New rows come while the releases are read; the mouse stays where it was.
    show({unmeasured, ecb_rate()});
    settle();
    EXPECT_EQ(user.tooltip(), "");
    // The new rows read for themselves.
    EXPECT_EQ(user.hover(payrolls_at, "Event"), "");
    ASSERT_TRUE(user.wait_for_row_history());
    EXPECT_EQ(user.tooltip(), LAST_RELEASES);
}

} // namespace
} // namespace tidewell::test
