// The fetching core and both real clients against a scraping service that misbehaves: every
// fault ends the fetch with rows or a message, and the API key shows up nowhere.
#include "app/core/fetch/fetch_error.hpp"
#include "app/core/fetch/fetch_events.hpp"
#include "base/clock.hpp"
#include "faulty_service.hpp"
#include "orrery/forex_factory.hpp"
#include "quillon/quillon.hpp"
#include "support/console_capture.hpp"

#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

const std::string KEY = "vk-live-5e3c9a7f1d";

// What a fetch ends with: the error text, or the rows' event names.
struct Ending {
    std::string error;
    std::vector<std::string> events;
    std::vector<std::string> cells; // every text of every row
};

Ending fetch_from(const FaultyService& service, const std::string& source) {
    const base::Endpoints endpoints = service.endpoints();
    // Made the way the window makes them: once, with an empty key that the fetch fills in.
    orrery::ForexFactory site_client("", 0, true, endpoints);
    quillon::Quillon widget_client("", "Eastern Standard Time", endpoints);
    FetchContext context{KEY, &site_client, &widget_client, endpoints};
    Ending ending;
    try {
        for (const EventRow& row :
             fetch_events(source, "today", std::nullopt, std::nullopt, context)) {
            ending.events.push_back(row.event);
            for (const std::string* cell :
                 {&row.date, &row.time, &row.event, &row.country, &row.currency, &row.consensus,
                  &row.previous, &row.actual}) {
                ending.cells.push_back(*cell);
            }
        }
    } catch (const FetchError& error) {
        ending.error = error.what();
    }
    return ending;
}

struct FaultCase {
    Fault fault;
    const char* source;
    // Expected: an error starting with this text, or (when empty) one row for the event below.
    const char* error_prefix;
    const char* error_detail; // a part of the error that names the cause
    const char* event;
};

class FetchFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FetchFaults, EndsWithRowsOrMessageAndNeverShowsTheKey) {
    const FaultCase& c = GetParam();
    // The widget's rows are dated in the year of "today".
    const base::clock::ScopedFixedTime pinned{std::chrono::year_month_day{
        std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}}};
    FaultyService service(c.fault, "vk-the-right-one");
    ConsoleCapture console;

    const Ending ending = fetch_from(service, c.source);

    if (std::string(c.error_prefix).empty()) {
        EXPECT_EQ(ending.error, "");
        EXPECT_EQ(ending.events, std::vector<std::string>{c.event});
    } else {
        EXPECT_TRUE(ending.error.starts_with(c.error_prefix)) << ending.error;
        EXPECT_NE(ending.error.find(c.error_detail), std::string::npos) << ending.error;
        EXPECT_TRUE(ending.events.empty());
        // The failure is also the client's console line.
        EXPECT_NE(console.joined().find(ending.error), std::string::npos) << console.joined();
    }
    EXPECT_EQ(ending.error.find(KEY), std::string::npos) << ending.error;
    EXPECT_EQ(console.joined().find(KEY), std::string::npos) << console.joined();
    for (const std::string& cell : ending.cells) {
        EXPECT_EQ(cell.find(KEY), std::string::npos) << cell;
    }
}

// Both sources read the same faults; the widget's answer is JSON, so bytes that are not UTF-8
// make it unreadable, while the site's markup is read leniently.
INSTANTIATE_TEST_SUITE_P(
    BothSources, FetchFaults,
    ::testing::Values(
        FaultCase{Fault::cut_off, "Forex Factory", "An error occurred: ", "transfer closed", ""},
        FaultCase{Fault::cut_off, "FX Street", "An error occurred: ", "transfer closed", ""},
        FaultCase{Fault::huge_body, "Forex Factory", "", "", "Retail Sales"},
        FaultCase{Fault::huge_body, "FX Street", "", "", "Retail Sales"},
        // Each ill-formed sequence reads as U+FFFD, so the row's texts are UTF-8 again.
        FaultCase{Fault::invalid_utf8, "Forex Factory", "", "",
                  "Retail \uFFFD \uFFFD \uFFFD\uFFFD \uFFFD\uFFFD Sales"},
        FaultCase{Fault::invalid_utf8, "FX Street", "An error occurred: ", "UTF-8", ""},
        FaultCase{Fault::deep_nesting, "Forex Factory", "", "", "Retail Sales"},
        FaultCase{Fault::deep_nesting, "FX Street", "", "", "Retail Sales"},
        FaultCase{Fault::wrong_key, "Forex Factory", "Error fetching HTML content: 401", "401", ""},
        FaultCase{Fault::wrong_key, "FX Street", "Error fetching HTML content: 401", "401", ""},
        FaultCase{Fault::refused, "Forex Factory", "An error occurred: ", "onnect", ""},
        FaultCase{Fault::refused, "FX Street", "An error occurred: ", "onnect", ""}),
    [](const ::testing::TestParamInfo<FaultCase>& case_info) {
        std::string name =
            std::string(fault_name(case_info.param.fault)) + "_" + case_info.param.source;
        std::erase(name, ' ');
        return name;
    });

// The calendar-site request takes a time limit of its own: a service that never answers ends
// the request when it runs out, with an empty page.
TEST(ServiceTimeLimit, SilentServiceEndsTheRequestAtTheLimit) {
    FaultyService service(Fault::never_answers, "");
    ConsoleCapture console;

    const std::string page = orrery::ForexFactory::get_html_content(
        std::string(SITE_BASE) + "/calendar?day=today", {{"Authorization", "Bearer " + KEY}}, 1,
        "body", service.endpoints());

    EXPECT_EQ(page, "");
    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u) << console.joined();
    EXPECT_TRUE(lines[0].starts_with("An error occurred: ")) << lines[0];
    EXPECT_NE(lines[0].find("timed out"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(KEY), std::string::npos) << lines[0];
}

} // namespace
} // namespace tidewell::test
