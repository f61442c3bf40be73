#include "app/core/history/history_archive.hpp"
#include "app/core/history/release_surprise.hpp"
#include "app/core/rows/date_parsing.hpp"
#include "support/published_figures.hpp"
#include "support/scratch_files.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tidewell::history {
namespace {

using test::TempFolder;

TEST(SurpriseInDeviations, AgainstHandComputedFigures) {
    struct Case {
        const char* name;
        double surprise;
        SurpriseSums history;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        // Misses of +1 and -1: mean 0, standard deviation 1.
        {"eight releases", 2.4, {8, 0, 8}, 2.4},
        {"seven releases are too few", 2.4, {7, 1, 7}, std::nullopt},
        // Misses 1 to 8: mean 4.5, variance 204 / 8 - 4.5 * 4.5 = 5.25.
        {"a mean that is not zero", 4.5, {8, 36, 204}, 4.5 / std::sqrt(5.25)},
        {"a negative surprise", -3, {10, 0, 40}, -3 / 2.0},
        {"always the same miss: no spread", 1, {8, 24, 72}, std::nullopt},
        {"no releases", 1, {}, std::nullopt},
    };
    for (const auto& test : cases) {
        const auto got = surprise_in_deviations(test.surprise, test.history);
        ASSERT_EQ(got.has_value(), test.expected.has_value()) << test.name;
        if (got) {
            EXPECT_NEAR(*got, *test.expected, 1e-9) << test.name;
        }
    }
}

TEST(SurpriseText, OneDecimalWithItsSign) {
    const std::vector<std::pair<double, std::string>> cases = {
        {2.44, "+2.4σ"}, {-0.75, "-0.8σ"}, {0.04, "0.0σ"}, {-0.04, "0.0σ"}, {12, "+12.0σ"}};
    for (const auto& [deviations, text] : cases) {
        EXPECT_EQ(surprise_text(deviations), text) << deviations;
    }
}

TEST(ReleaseSurprise, LeavesTheReleaseOutOfItsIndicatorsSums) {
    // Nine releases against a consensus of 200: actuals of 210 and 190 four times each, and
    // one of 230. Sums of actual - consensus: count 9, total 30, squares 8 * 100 + 900 = 1700.
    const SurpriseSums nine{9, 30, 1700};
    struct Case {
        const char* name;
        std::optional<double> actual;
        std::optional<double> consensus;
        SurpriseSums sums;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        // The others missed by +10 and -10 four times each: mean 0, deviation 10.
        {"the +30 against eight misses of ten", 230, 200, nine, 3.0},
        // Others: +10 three times, -10 four times, +30: mean 2.5, variance 200 - 6.25.
        {"a +10", 210, 200, nine, 10 / std::sqrt(193.75)},
        // Others: +10 four times, -10 three times, +30: mean 5, variance 200 - 25.
        {"a -10", 190, 200, nine, -10 / std::sqrt(175.0)},
        {"eight releases leave seven others", 230, 200, {8, 40, 1600}, std::nullopt},
        {"no consensus", 230, std::nullopt, nine, std::nullopt},
        {"no actual yet", std::nullopt, 200, nine, std::nullopt},
    };
    for (const auto& test : cases) {
        ArchivedRelease release;
        release.actual.number = test.actual;
        release.consensus.number = test.consensus;
        const auto got = release_surprise(test.sums, release);
        ASSERT_EQ(got.has_value(), test.expected.has_value()) << test.name;
        if (got) {
            EXPECT_NEAR(*got, *test.expected, 1e-9) << test.name;
        }
    }
}

// A weekly release of the calendar site's payrolls, as its normalizer makes the row: values in
// value formatting ("184"), the page's texts as published ("184K").
EventRow payrolls(int week, const std::string& actual, const std::string& consensus,
                  const std::string& indicator_id = "1001") {
    using namespace std::chrono;
    EventRow row;
    row._date = year_month_day{sys_days{2026y / 1 / 2} + weeks{week}};
    row.date = iso_text(*row._date);
    row.time = "8:30am";
    row.time_zone = "America/New_York";
    row.event = "Non-Farm Employment Change";
    row.currency = "USD";
    row.indicator_id = indicator_id;
    row.impact = Impact::high;
    test::set_published_figures(row, actual, consensus);
    return row;
}

// Eight releases that missed by +10K and -10K in turn: a standard deviation of 10K.
std::vector<EventRow> eight_misses_of_ten() {
    std::vector<EventRow> rows;
    for (int week = 0; week < 8; ++week) {
        rows.push_back(payrolls(week, week % 2 == 0 ? "170K" : "150K", "160K"));
    }
    return rows;
}

Archive opened(const std::filesystem::path& file) {
    OpenedArchive opened = Archive::open(file);
    if (!opened.archive) {
        throw std::runtime_error("no archive");
    }
    return std::move(*opened.archive);
}

TEST(RowSurprises, MeasuredAgainstTheIndicatorsOtherReleases) {
    TempFolder folder;
    const auto file = folder.path() / "history.sqlite";
    Archive archive = opened(file);
    archive.write_fetch("orrery", eight_misses_of_ten());
    // 184K against 160K is 24K, 2.4 standard deviations; the release itself, archived by the
    // same fetch, is left out of its own history.
    const EventRow beat = payrolls(8, "184K", "160K");
    const EventRow coming = payrolls(9, "", "160K");
    EventRow other = payrolls(3, "155K", "150K", "2002"); // an indicator with one release
    archive.write_fetch("orrery", {beat, other});

    const auto figures = archive.surprises("orrery", {beat, coming, other});
    ASSERT_EQ(figures.size(), 3U);
    ASSERT_TRUE(figures[0]);
    EXPECT_NEAR(*figures[0], 2.4, 1e-9);
    EXPECT_EQ(surprise_text(*figures[0]), "+2.4σ");
    EXPECT_FALSE(figures[1]) << "no actual yet";
    EXPECT_FALSE(figures[2]) << "one release is no history";
    // A row of the widget is another source's indicator; merged rows go by the site's.
    EXPECT_FALSE(archive.surprises("quillon", {beat})[0]);
    EXPECT_TRUE(archive.surprises("both", {beat})[0]);
    // An archived release measured again gets the same figure against the other eight.
    const auto again = archive.surprises("orrery", {eight_misses_of_ten()[0]})[0];
    ASSERT_TRUE(again);
    // Without it: misses -10 x4, +10 x3, +24: total 14, squares 1276 over 8.
    EXPECT_NEAR(*again, 10 / std::sqrt(1276.0 / 8 - (14.0 / 8) * (14.0 / 8)), 1e-9);
}

TEST(RowSurprises, SevenReleasesGiveNoFigureAndTheEighthDoes) {
    TempFolder folder;
    Archive archive = opened(folder.path() / "history.sqlite");
    std::vector<EventRow> seven = eight_misses_of_ten();
    seven.pop_back();
    archive.write_fetch("orrery", seven);
    const EventRow beat = payrolls(8, "184K", "160K");
    EXPECT_FALSE(archive.surprises("orrery", {beat})[0]);
    archive.write_fetch("orrery", {eight_misses_of_ten().back()});
    EXPECT_TRUE(archive.surprises("orrery", {beat})[0]);
}

TEST(RowSurprises, FollowRevisedValuesAndArchivesOfTheEarlierVersion) {
    TempFolder folder;
    const auto file = folder.path() / "history.sqlite";
    {
        Archive archive = opened(file);
        archive.write_fetch("orrery", eight_misses_of_ten());
        // A release fetched again with another actual counts once, with the new value: the
        // misses become +10, -10, +10, -10, +10, -10, +10, +30.
        archive.write_fetch("orrery", {payrolls(7, "190K", "160K")});
    }
    const EventRow beat = payrolls(8, "184K", "160K");
    const double mean = 40.0 / 8;
    const double expected = 24 / std::sqrt((7 * 100.0 + 900) / 8 - mean * mean);
    {
        Archive archive = opened(file);
        EXPECT_NEAR(archive.surprises("orrery", {beat})[0].value_or(0), expected, 1e-9);
    }
    // An archive written before the sums were kept gets them from its releases when opened.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP TRIGGER surprise_added; DROP TRIGGER surprise_removed; "
                           "DROP TRIGGER surprise_changed; DROP TABLE surprise_sums; "
                           "PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Archive archive = opened(file);
    EXPECT_NEAR(archive.surprises("orrery", {beat})[0].value_or(0), expected, 1e-9);
}

} // namespace
} // namespace tidewell::history
