/*
 * Checks how a typed search is normalised and matched against event rows. The main test merges one
 * release, named differently by two calendars, into a single row and shows that either name finds
 * it, while the CSV export carries only the site's name. The search text must go through
 * fold_search_text before matches_search sees it.
 */
#include "app/core/rows/csv_export.hpp"
#include "app/core/rows/event_filter.hpp"
#include "app/core/fetch/event_merge.hpp"

#include <gtest/gtest.h>
#include <string>

namespace tidewell {
namespace {

TEST(FoldSearchText, TrimsAndFoldsFully) {
    EXPECT_EQ(fold_search_text("  UsD\t"), "usd");
    // Full folding can lengthen the text: the sharp s becomes two letters. The no-break space is
    // trimmed like an ordinary blank.
    EXPECT_EQ(fold_search_text("\u00A0Straße "), "strasse");
    EXPECT_EQ(fold_search_text("   "), "");
}

EventRow claims(std::string_view event, std::string_view time) {
    using namespace std::chrono;
    EventRow row;
    row.event = event;
    row.time = time;
    row.time_zone = "America/New_York";
    row.currency = "USD";
    row._date = 2026y / March / 12;
    // Derived from _date so that the text and the parsed date cannot disagree.
    row.date = iso_text(*row._date);
    return row;
}

TEST(MatchesSearch, FindsAMergedRowByEitherCalendarsName) {
    // 8:30am and 08:30:00 are the same time, and date, zone and currency agree too, so the pair
    // merges despite the different names.
    const EventRow site = claims("Unemployment Claims", "8:30am");
    const EventRow widget = claims("Initial Jobless Claims", "08:30:00");
    const auto merged = merge_sources({site}, {widget});
    // ASSERT stops here if the rows did not merge into one, before the first is read.
    ASSERT_EQ(merged.size(), 1u);
    const EventRow& row = merged[0];
    EXPECT_EQ(row.event, "Unemployment Claims");

    struct Case {
        std::string_view search;
        bool merged_found;
        bool site_found; // the site's row alone, as a single-source fetch gives it
    };
    // Jobless occurs only in the widget's name, so the site's row alone misses it. An empty search
    // matches every row.
    const Case cases[] = {
        {"jobless", true, false}, {"  INITIAL jobless ", true, false}, {"unemployment", true, true},
        {"usd", true, true},      {"payrolls", false, false},          {"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(matches_search(row, fold_search_text(c.search)), c.merged_found);
        EXPECT_EQ(matches_search(site, fold_search_text(c.search)), c.site_found);
    }
    // The widget's name is searched, never exported: the CSV is the site row's.
    EventRow site_only = site;
    // Gives both rows the same sources, so the comparison is about the names.
    site_only.sources = row.sources;
    EXPECT_EQ(events_csv(merged), events_csv({site_only}));
    EXPECT_EQ(events_csv(merged).find("Jobless"), std::string::npos);
}

} // namespace
} // namespace tidewell
