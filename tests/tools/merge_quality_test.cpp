// How well the two calendars' rows are merged: twelve weeks of sample pages, where the widget
// names many releases its own way, fetched through both clients from a scraping service that
// serves the substitute's pages. A true pair is the same release on the same day on both sides.
#include "app/core/fetch/event_merge.hpp"
#include "app/core/fetch/fetch_events.hpp"
#include "app/core/zones/zone_conversion.hpp"
#include "base/clock.hpp"
#include "quillon/quillon.hpp"
#include "sample_pages/page_zone.hpp"
#include "sample_pages/sample_releases.hpp"
#include "scraper_substitute/scrape_answer.hpp"
#include "support/console_capture.hpp"
#include "support/scraping_service.hpp"

#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <tuple>

namespace tidewell {
namespace {

using namespace std::chrono;

constexpr CalendarDate TODAY = 2026y / March / 15;
// Twelve weeks, across the change to summer time in New York (March 8) and London (March 29).
constexpr CalendarDate FIRST = 2026y / January / 5;
constexpr CalendarDate LAST = 2026y / March / 29;

// A release on a day of the sample zone: what a row is of.
using Occurrence = std::tuple<std::size_t, sys_days>;

// The release and sample-zone day of every row, found by currency and the name the side writes.
std::vector<Occurrence> occurrences(const std::vector<EventRow>& rows, bool widget) {
    std::map<std::pair<std::string, std::string>, std::size_t> releases;
    const auto all = sample::sample_releases();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string name(widget ? sample::widget_name(all[i]) : all[i].title);
        EXPECT_TRUE(releases.emplace(std::pair(std::string(all[i].currency), name), i).second)
            << name;
    }
    std::vector<Occurrence> found;
    for (const EventRow& row : rows) {
        const auto release = releases.find({row.currency, row.event});
        const EventRow in_sample_zone = row_in_zone(row, sample::sample_zone);
        if (release == releases.end() || !in_sample_zone._date) {
            ADD_FAILURE() << "no sample release: " << row.currency << " " << row.event;
            found.emplace_back(all.size(), sys_days{});
            continue;
        }
        found.emplace_back(release->second, sys_days{*in_sample_zone._date});
    }
    return found;
}

struct Fetched {
    std::vector<EventRow> site;
    std::vector<EventRow> widget;
};

Fetched fetch_both(std::string_view widget_zone) {
    const base::clock::ScopedFixedTime pinned(TODAY);
    test::ScrapingService service;
    substitute::SubstituteConfig config;
    config.api_key = "key";
    config.calendar_base = test::SITE_BASE;
    config.widget_base = test::WIDGET_BASE;
    config.today = TODAY;
    service.answer_with([&](const test::ScrapeRequest& request, httplib::Response& response) {
        const auto answer = substitute::answer_scrape_request(
            config, request.header("Authorization"), request.body, TODAY);
        response.status = answer.status;
        response.set_content(answer.body, answer.content_type);
    });
    quillon::Quillon widget_client("key", std::string(widget_zone), service.endpoints());
    FetchContext context;
    context.api_key = "key";
    context.endpoints = service.endpoints();
    context.quillon_client = &widget_client;
    test::ConsoleCapture console;
    return {fetch_events("Forex Factory", "specific", FIRST, LAST, context),
            fetch_events("FX Street", "specific", FIRST, LAST, context)};
}

TEST(MergeQuality, FindsTheSamplePairsWhateverZoneTheWidgetWasAskedFor) {
    struct Case {
        std::string_view widget_zone; // as the widget's address names it
        std::string_view iana_zone;
    };
    const Case cases[] = {
        {"Eastern%20Standard%20Time", "America/New_York"},
        {"GMT%20Standard%20Time", "Europe/London"},
        {"Tokyo%20Standard%20Time", "Asia/Tokyo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iana_zone);
        const Fetched fetched = fetch_both(c.widget_zone);
        ASSERT_FALSE(fetched.widget.empty());
        ASSERT_EQ(fetched.widget.front().time_zone, c.iana_zone);
        const auto site_of = occurrences(fetched.site, false);
        const auto widget_of = occurrences(fetched.widget, true);

        std::map<Occurrence, int> sides; // 1: the site's, 2: the widget's, 3: both
        for (const Occurrence& occurrence : site_of) {
            sides[occurrence] |= 1;
        }
        for (const Occurrence& occurrence : widget_of) {
            sides[occurrence] |= 2;
        }
        const auto true_pairs = std::count_if(sides.begin(), sides.end(),
                                              [](const auto& entry) { return entry.second == 3; });

        const auto pairs = pair_rows(fetched.site, fetched.widget);
        const auto right = std::count_if(pairs.begin(), pairs.end(), [&](const RowPair& pair) {
            return site_of[pair.site] == widget_of[pair.widget];
        });
        const double precision = pairs.empty() ? 0.0 : double(right) / double(pairs.size());
        const double recall = true_pairs == 0 ? 0.0 : double(right) / double(true_pairs);
        std::cout << "widget in " << c.iana_zone << ": " << fetched.site.size() << " site rows, "
                  << fetched.widget.size() << " widget rows, " << true_pairs << " true pairs, "
                  << pairs.size() << " paired, " << right << " rightly: precision " << precision
                  << ", recall " << recall << "\n";
        ::testing::Test::RecordProperty(std::string(c.iana_zone) + " precision",
                                        std::to_string(precision));
        ::testing::Test::RecordProperty(std::string(c.iana_zone) + " recall",
                                        std::to_string(recall));
        EXPECT_GT(true_pairs, 130);
        EXPECT_GE(precision, 0.97);
        EXPECT_GE(recall, 0.97);

        // The merged table has each pair once and every other row of both.
        const auto merged = merge_sources(fetched.site, fetched.widget);
        EXPECT_EQ(merged.size(), fetched.site.size() + fetched.widget.size() - pairs.size());
        EXPECT_EQ(
            std::count_if(merged.begin(), merged.end(),
                          [](const EventRow& row) { return row.sources == RowSources::both; }),
            static_cast<std::ptrdiff_t>(pairs.size()));
    }
}

} // namespace
} // namespace tidewell
