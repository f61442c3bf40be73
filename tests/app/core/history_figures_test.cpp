/*
 * Checks the figures worked out from an indicator's releases, and the lines and CSV text written
 * from them. Small builders make releases at a day offset from one fixed moment, so that past and
 * future do not depend on the real clock. The first test runs a table of release lists, newest
 * first, through release_figures and compares counts, surprise statistics and the last and next
 * release. The second formats two hand-made releases with release_line and releases_csv.
 */
#include "app/core/history/history_figures.hpp"
#include "app/core/history/history_lines.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace tidewell::history {
namespace {

using namespace std::chrono;

// Noon, while the built releases come at 13:30 UTC: one on day 0 is still to come, one on day -1
// is past.
const sys_seconds NOW = sys_days{year{2026} / 3 / 10} + hours{12};

// Uses one text both as the plain number text and as the published one; a nullopt number stands
// for a text such as n/a.
ArchivedValue value(std::string text, std::optional<double> number) {
    return {text, text, number};
}

// A release on `date` (days after NOW's date, negative before) at 13:30 UTC; without a zone
// when `zoned` is false.
ArchivedRelease release(int day, ArchivedValue actual, ArchivedValue consensus, bool zoned = true) {
    // The hidden date and the date text are made from the same day, so they cannot disagree. utc
    // is left empty without a zone, and then only the date can tell whether the release is to
    // come.
    ArchivedRelease made;
    const sys_days date = floor<days>(NOW) + days{day};
    made.row._date = year_month_day{date};
    made.row.date = iso_text(*made.row._date);
    made.row.time = "13:30:00";
    if (zoned) {
        made.utc = date + hours{13} + minutes{30};
    }
    made.actual = std::move(actual);
    made.consensus = std::move(consensus);
    return made;
}

// to_string writes six decimals, 1.5 as 1.500000. That does no harm here, as the figures are
// checked against the numbers.
ArchivedRelease numbers(int day, double actual, double consensus) {
    return release(day, value(std::to_string(actual), actual),
                   value(std::to_string(consensus), consensus));
}

// A release with a consensus but no actual, whether its day lies ahead or already behind.
ArchivedRelease scheduled(int day, bool zoned = true) {
    return release(day, {}, value("1.5", 1.5), zoned);
}

// One list of releases with the figures it must give. mean and deviation are set or empty
// together, and the checks below rely on that.
struct FiguresCase {
    const char* name;
    std::vector<ArchivedRelease> releases; // newest first
    std::size_t beats, misses, matches;
    std::optional<double> mean, deviation;
    std::optional<int> last_day, next_day; // the day of the last and of the next release
};

// Counts from the row's date, not from utc, so that a release without a zone can be placed as
// well. Day 30 means April 9.
std::optional<int> day_of(const std::optional<ArchivedRelease>& release) {
    if (!release) {
        return std::nullopt;
    }
    return static_cast<int>((sys_days{*release->row._date} - floor<days>(NOW)).count());
}

// A surprise is actual minus consensus, and the deviation divides by the number of surprises, so a
// single release gives 0. Surprises of -1 and +1 give mean 0 and deviation 1. The last release
// needs an actual but not a number: n/a on day -1 still counts as the last one, while it adds
// nothing to the counts.
TEST(ReleaseFigures, CountsAndSurprisesAndTheLastAndNextRelease) {
    const std::vector<FiguresCase> cases = {
        {"no releases", {}, 0, 0, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        // Surprises +1, -0.5, 0, +2: mean 0.625, squares about it 3.6875 over 4.
        {"beats, misses and a tie",
         {numbers(-1, 3, 2), numbers(-31, 1.5, 2), numbers(-59, 2, 2), numbers(-90, 4, 2)},
         2,
         1,
         1,
         0.625,
         std::sqrt(3.6875 / 4),
         -1,
         std::nullopt},
        {"one release: no spread", {numbers(-3, 5, 4)}, 1, 0, 0, 1.0, 0.0, -3, std::nullopt},
        {"values that are no numbers count for nothing",
         {release(-1, value("n/a", std::nullopt), value("2", 2)), release(-30, value("3", 3), {}),
          release(-60, value("High", std::nullopt), value("Low", std::nullopt))},
         0,
         0,
         0,
         std::nullopt,
         std::nullopt,
         -1,
         std::nullopt},
        {"the nearest release to come is next; a past one without actual is not",
         {scheduled(60), scheduled(30), scheduled(-1), numbers(-2, 1, 2), numbers(-32, 2, 1)},
         1,
         1,
         0,
         0.0,
         1.0,
         -2,
         30},
        {"a release later today is to come",
         {release(0, {}, {}), numbers(-30, 1, 1)},
         0,
         0,
         1,
         0.0,
         0.0,
         -30,
         0},
        {"without a zone only a later date is to come",
         {scheduled(1, false), scheduled(0, false), numbers(-30, 1, 1)},
         0,
         0,
         1,
         0.0,
         0.0,
         -30,
         1},
        {"without a zone today is not to come",
         {scheduled(0, false), numbers(-30, 1, 1)},
         0,
         0,
         1,
         0.0,
         0.0,
         -30,
         std::nullopt},
    };
    for (const FiguresCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ReleaseFigures figures = release_figures(c.releases, NOW);
        EXPECT_EQ(figures.beats, c.beats);
        EXPECT_EQ(figures.misses, c.misses);
        EXPECT_EQ(figures.matches, c.matches);
        // Asserted before the values are read, since dereferencing an empty optional is undefined.
        ASSERT_EQ(figures.mean_surprise.has_value(), c.mean.has_value());
        ASSERT_EQ(figures.surprise_deviation.has_value(), c.deviation.has_value());
        if (c.mean) {
            // A small tolerance, because the mean and the root are sums of rounded doubles.
            EXPECT_NEAR(*figures.mean_surprise, *c.mean, 1e-12);
            EXPECT_NEAR(*figures.surprise_deviation, *c.deviation, 1e-12);
        }
        EXPECT_EQ(day_of(figures.last_release), c.last_day);
        EXPECT_EQ(day_of(figures.next_release), c.next_day);
    }
}

// The revised release has no published consensus, so its line falls back to the number text
// 180000. Its differing previous values are joined by an arrow, first 151K and then 143K.
TEST(ReleaseLines, PublishedTextsRevisedPreviousAndCsvLikeTheTableExport) {
    ArchivedRelease revised = release(-1, {"215000", "215K", 215000}, {"180000", "", 180000});
    revised.previous = {"143000", "143K", 143000};
    revised.first_previous = {"151000", "151K", 151000};
    revised.row.outcome = Outcome::better;
    ArchivedRelease quoted = scheduled(30);
    quoted.previous = {"1,5", "", std::nullopt};
    // Equal previous values, so no arrow is written.
    quoted.first_previous = quoted.previous;
    quoted.row.time = "=cmd";

    EXPECT_EQ(release_line(revised), (ReleaseLine{"2026-03-09", "13:30:00", "215K", "180000",
                                                  "151K \u2192 143K", "better"}));
    EXPECT_EQ(release_line(quoted), (ReleaseLine{"2026-04-09", "=cmd", "", "1.5", "1,5", ""}));
    // The file starts with a UTF-8 byte order mark and ends its lines with CRLF. A comma inside a
    // value puts the value in quotes, and a leading equals sign gets an apostrophe so that a
    // spreadsheet takes it as text. release_line above leaves both as they are.
    EXPECT_EQ(releases_csv({revised, quoted}),
              "\xEF\xBB\xBF"
              "Date,Time,Actual,Consensus,Previous,Outcome\r\n"
              "2026-03-09,13:30:00,215K,180000,151K \u2192 143K,better\r\n"
              "2026-04-09,'=cmd,,1.5,\"1,5\",\r\n");
    // With no releases the mark and the header line are still written.
    EXPECT_EQ(releases_csv({}), "\xEF\xBB\xBF"
                                "Date,Time,Actual,Consensus,Previous,Outcome\r\n");
}

} // namespace
} // namespace tidewell::history
