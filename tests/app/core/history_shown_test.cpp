/*
 * Checks how figures and release times are written for display. The first test takes the unit and
 * the decimals from the published values of a list of releases with release_unit and writes a
 * figure in them with unit_text. The second writes a release's date, time and zone with
 * shown_when, as published or moved to another zone and clock format.
 */
#include "app/core/rows/date_parsing.hpp"
#include "app/core/history/history_shown.hpp"

#include <gtest/gtest.h>

namespace tidewell::history {
namespace {

ArchivedValue value(const std::string& published, std::optional<double> number) {
    return {published, published, number};
}

// previous may be left out, and then it adds neither a unit nor decimals to the list.
ArchivedRelease with_values(ArchivedValue actual, ArchivedValue consensus,
                            ArchivedValue previous = {}) {
    ArchivedRelease release;
    release.actual = std::move(actual);
    release.consensus = std::move(consensus);
    release.previous = std::move(previous);
    return release;
}

// figure is the full number, before scaling: 981.132e3 is to be shown as 981K. with_sign is false
// for figures such as a deviation, where a plus would mean nothing.
struct UnitCase {
    const char* name;
    std::vector<ArchivedRelease> releases;
    double figure;
    bool with_sign;
    std::string shown;
};

// The figure is divided by the unit and rounded to the largest number of decimals among the
// values. With 0.3%, 0.25% and 1% that is two, so -0.0712 reads -0.07%. The sign is chosen after
// rounding: -200 in thousands is -0.2, which rounds to 0K without a minus. Where no value is a
// number, the figure is written without a unit.
TEST(ReleaseUnit, FiguresAreWrittenInThePublishedUnitAndPrecision) {
    const std::vector<UnitCase> cases = {
        {"thousands",
         {with_values(value("243K", 243e3), value("200K", 200e3), value("150K", 150e3))},
         981.132e3,
         true,
         "+981K"},
        {"thousands, a deviation",
         {with_values(value("243K", 243e3), value("200K", 200e3))},
         12118.1e3,
         false,
         "12118K"},
        {"percent with the most decimals any value shows",
         {with_values(value("0.3%", 0.3), value("0.25%", 0.25)),
          with_values(value("1%", 1.0), value("", std::nullopt))},
         -0.0712,
         true,
         "-0.07%"},
        {"millions, lower-case letter written as the unit",
         {with_values(value("1.52m", 1.52e6), value("1.5m", 1.5e6))},
         0.02e6,
         true,
         "+0.02M"},
        {"billions",
         {with_values(value("-3.1B", -3.1e9), value("2.0B", 2e9))},
         -5.1e9,
         true,
         "-5.1B"},
        {"plain numbers keep their decimals",
         {with_values(value("52.4", 52.4), value("51", 51))},
         1.35,
         true,
         "+1.4"},
        {"a figure that rounds to zero has no sign",
         {with_values(value("230K", 230e3), value("230K", 230e3))},
         -0.2e3,
         true,
         "0K"},
        {"no numbers at all",
         {with_values(value("", std::nullopt), value("n/a", std::nullopt))},
         3.0,
         true,
         "+3"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unit_text(c.figure, release_unit(c.releases), c.with_sign), c.shown);
    }
}

// The hidden date is parsed from the same text as the shown one. The zone is set even for an
// untimed release, so the test can show that it is then left out.
ArchivedRelease payrolls(const std::string& date, const std::string& time, bool untimed = false) {
    ArchivedRelease release;
    release.row.date = date;
    release.row._date = parse_date_with_format(date, "%Y-%m-%d");
    release.row.time = time;
    release.row.untimed = untimed;
    release.row.time_zone = "America/New_York";
    return release;
}

struct WhenCase {
    const char* name;
    ArchivedRelease release;
    TimesShown shown;
    std::string when;
};

// New York is five hours behind UTC on this date, so 08:30 is 13:30 UTC and 22:30 in Tokyo. An
// evening release at 20:30 falls on 1:30 the next day in UTC, so weekday and date must move along
// with the time. An untimed release has no moment to convert and keeps its date, even with Tokyo
// chosen.
TEST(ShownWhen, ReadsAsTheTableWritesTheRowWithItsZone) {
    const ShowTimesIn tokyo{ShowTimesIn::Kind::zone, "Asia/Tokyo"};
    const std::vector<WhenCase> cases = {
        {"as published",
         payrolls("2026-03-06", "08:30:00"),
         {},
         "Fri 2026-03-06 08:30 America/New_York"},
        {"in Tokyo, 24h",
         payrolls("2026-03-06", "08:30:00"),
         {tokyo, ClockFormat::twenty_four_hour},
         "Fri 2026-03-06 22:30 Asia/Tokyo"},
        {"in UTC, 12h, over midnight",
         payrolls("2026-03-06", "20:30:00"),
         {ShowTimesIn{ShowTimesIn::Kind::utc, {}}, ClockFormat::twelve_hour},
         "Sat 2026-03-07 1:30am UTC"},
        {"a release without a time is its date alone",
         payrolls("2026-03-06", "All Day", true),
         {tokyo, ClockFormat::twenty_four_hour},
         "Fri 2026-03-06"},
    };
    for (const WhenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown_when(c.release, c.shown), c.when);
    }
}

} // namespace
} // namespace tidewell::history
