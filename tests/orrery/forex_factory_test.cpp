/*
 * Runs the calendar client against a local scraping service that gives canned answers and records
 * what it was asked. The tests read the requested addresses, headers and bodies back from the
 * service, and the records, table and failure text from the client. The service must be set up
 * before the client, because the client gets the service's address through its endpoints. Most
 * tests also capture the console, since failures are printed as well as stored.
 */
#include "calendar_fixture_week.hpp"
#include "calendar_record_printer.hpp"
#include "orrery/forex_factory.hpp"
#include "support/console_capture.hpp"
#include "support/fixtures.hpp"
#include "support/scraping_service.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace orrery {
namespace {

using tidewell::test::CannedAnswer;
using tidewell::test::ConsoleCapture;
using tidewell::test::ScrapingService;

// Never contacted: the local scraping service only receives it as text.
constexpr const char* site = "https://calendar.example";

// A local scraping service answering every request with `page`.
struct Service {
    explicit Service(std::string page = "<html><body></body></html>", int status = 200) {
        server.answer(CannedAnswer{.status = status, .body = std::move(page)});
    }
    // The client sends its requests to the first address, the local service; the second is the
    // calendar site, which only appears as text inside those requests.
    base::Endpoints endpoints() const { return base::Endpoints{server.base_url(), site, ""}; }

    ScrapingService server;
};

TEST(ForexFactoryClient, ApiKeyWriteRebuildsTheHeadersWhole) {
    ForexFactory client("first", 0, true, base::Endpoints{});
    EXPECT_EQ(client.api_key(), "first");
    EXPECT_EQ(client.headers, (scraper::Headers{{"Authorization", "Bearer first"}}));
    // This header is gone after the next key write, because the write replaces the whole map
    // instead of changing one entry. The key is used as given: its leading space makes two spaces
    // after "Bearer".
    client.headers["X-Extra"] = "1";
    client.api_key(" second key ");
    EXPECT_EQ(client.api_key(), " second key ");
    EXPECT_EQ(client.headers, (scraper::Headers{{"Authorization", "Bearer  second key "}}));
    EXPECT_EQ(client.base_url, "");
    EXPECT_EQ(ForexFactory("k", 0, true, base::Endpoints{"", site, ""}).base_url, site);
}

struct AddressCase {
    int shift;
    std::function<CalendarResult(ForexFactory&)> call;
    std::string expected; // after the calendar-site base
};

TEST(ForexFactoryClient, CurrentPeriodAddressesFollowTheShift) {
    auto today = [](ForexFactory& c) { return c.get_today(); };
    auto week = [](ForexFactory& c) { return c.get_week(); };
    auto month = [](ForexFactory& c) { return c.get_month(); };
    // For days, only -1, 0 and 1 have words of their own, and shifts of 2 and -2 give today. For
    // weeks and months, 0 gives "this" and the other shifts tried give "next", -1 included.
    const AddressCase cases[] = {
        {0, today, "/calendar?day=today"},      {1, today, "/calendar?day=tomorrow"},
        {-1, today, "/calendar?day=yesterday"}, {2, today, "/calendar?day=today"},
        {-2, today, "/calendar?day=today"},     {0, week, "/calendar?week=this"},
        {1, week, "/calendar?week=next"},       {-1, week, "/calendar?week=next"},
        {2, week, "/calendar?week=next"},       {0, month, "/calendar?month=this"},
        {1, month, "/calendar?month=next"},     {-1, month, "/calendar?month=next"},
        {2, month, "/calendar?month=next"},
    };
    Service service;
    ConsoleCapture console;
    std::vector<std::string> expected;
    for (const auto& [shift, call, path] : cases) {
        ForexFactory client("key", shift, true, service.endpoints());
        call(client);
        expected.push_back(site + path);
    }
    // One service takes the requests of all the clients in turn, so comparing the full list checks
    // their order and also that no call sent more than one.
    EXPECT_EQ(service.server.requested_pages(), expected);
}

TEST(ForexFactoryClient, SpecificAddressesUseTheConfiguredBase) {
    Service service;
    ConsoleCapture console;
    ForexFactory client("key", 0, true, service.endpoints());
    // Changing base_url after construction moves only get_today. The calls for a specific week or
    // month keep the calendar site given in the endpoints, as the first four expected addresses
    // show. Days and years are written without padding: jan5.2026 and dec.999.
    client.base_url = "https://changed.example";
    client.get_specific_week(1, 5, 2026);
    client.get_specific_week(12, 31, 2025);
    client.get_specific_month(3, 2026);
    client.get_specific_month(12, 999);
    client.get_today();
    EXPECT_EQ(service.server.requested_pages(),
              (std::vector<std::string>{std::string(site) + "/calendar?week=jan5.2026",
                                        std::string(site) + "/calendar?week=dec31.2025",
                                        std::string(site) + "/calendar?month=mar.2026",
                                        std::string(site) + "/calendar?month=dec.999",
                                        "https://changed.example/calendar?day=today"}));
}

TEST(ForexFactoryClient, MonthsOutOfRangeSendNoRequest) {
    Service service;
    ConsoleCapture console;
    // The result has neither records nor a table in both modes, so a caller in table mode must
    // check that a table is there before using it. The call leaves no failure text and prints
    // nothing either.
    for (const bool use_json : {true, false}) {
        ForexFactory client("key", 0, use_json, service.endpoints());
        for (const int month : {0, 13, -1}) {
            const auto by_month = client.get_specific_month(month, 2026);
            const auto by_week = client.get_specific_week(month, 1, 2026);
            for (const auto& result : {by_month, by_week}) {
                EXPECT_TRUE(result.records.empty());
                EXPECT_FALSE(result.table.has_value());
            }
            EXPECT_EQ(client.last_failure(), "");
        }
    }
    EXPECT_EQ(service.server.request_count(), 0u);
    EXPECT_TRUE(console.lines().empty());
}

TEST(ForexFactoryClient, MonthTokens) {
    const char* tokens[] = {"jan", "feb", "mar", "apr", "may", "jun",
                            "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(ForexFactory::month_to_string(month), tokens[month - 1]);
    }
    EXPECT_EQ(ForexFactory::month_to_string(0), std::nullopt);
    EXPECT_EQ(ForexFactory::month_to_string(13), std::nullopt);
}

TEST(ForexFactoryClient, CalendarCallEndToEndCarriesTheCurrentKey) {
    Service service(tidewell::test::read_file(tidewell::test::calendar_week_page_path()));
    ConsoleCapture console;
    ForexFactory client("old-key", 0, true, service.endpoints());
    // The key changes after construction and before the first request, so the header the service
    // sees shows that requests use the current headers and not those built at the start.
    client.api_key("new-key");

    const CalendarResult result = client.get_week();

    EXPECT_EQ(result.records, tidewell::test::calendar_week_page_records());
    EXPECT_FALSE(result.table.has_value());
    EXPECT_EQ(client.last_failure(), "");
    EXPECT_TRUE(console.lines().empty());
    const auto seen = service.server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer new-key");
    EXPECT_EQ(seen[0].body, std::string("{\"url\": \"") + site +
                                "/calendar?week=this\", \"timeout\": 30, \"tag\": \"body\", "
                                "\"use_persistent\": true}");

    // The mode is looked up at each call, so the same client now gives a table. Only one of the
    // two forms is filled: records stay empty here, and the table was absent above.
    client.use_json = false;
    const CalendarResult table_result = client.get_specific_month(11, 2026);
    ASSERT_TRUE(table_result.table.has_value());
    EXPECT_TRUE(table_result.records.empty());
    EXPECT_EQ(table_result.table->row_count(), 6u);
    EXPECT_EQ(table_result.table->column("Name").front(),
              TableCell(std::string("Retail Sales m/m")));
}

struct FailureCase {
    const char* name;
    std::string page;
    int status;
    std::string failure;
    std::size_t records;
};

TEST(ForexFactoryClient, LastFailureTellsAFailedFetchFromAnEmptyCalendar) {
    // An empty result alone does not say what happened: four of the five cases give no records,
    // but only three of them are failures. A calendar table that merely lists no events leaves the
    // failure text empty. The message also tells a page without any table from one whose calendar
    // section lacks it.
    const FailureCase cases[] = {
        {"service error status", "denied", 401, "Error fetching HTML content: 401", 0},
        {"challenge page without a table", "<html><body><h1>Just a moment...</h1></body></html>",
         200, "No tables found in document", 0},
        {"two sections without a table",
         "<html><body><section></section><section>empty</section></body></html>", 200,
         "No tables found in calendar section", 0},
        {"calendar table without events",
         "<html><body><section></section><section><table><tr><td>Mon</td></tr></table>"
         "</section></body></html>",
         200, "", 0},
        {"calendar with events",
         tidewell::test::read_file(tidewell::test::calendar_week_page_path()), 200, "", 6},
    };
    for (const auto& [name, page, status, failure, records] : cases) {
        Service service(page, status);
        ConsoleCapture console;
        ForexFactory client("key", 0, true, service.endpoints());
        // A failure of an earlier call must not linger.
        client.get_specific_week(1, 1, 2026);
        const auto result = client.get_month();
        EXPECT_EQ(client.last_failure(), failure) << name;
        EXPECT_EQ(client.last_failure_status(),
                  status == 200 ? std::nullopt : std::optional<int>(status))
            << name;
        EXPECT_EQ(result.records.size(), records) << name;
        // The failure is searched for among the lines rather than compared with all of them, since
        // two calls have printed by now and each may print more than one line.
        if (!failure.empty()) {
            const auto lines = console.lines();
            EXPECT_NE(std::find(lines.begin(), lines.end(), failure), lines.end()) << name;
        }
        // A month out of range sends no request, yet it still clears the failure and status of the
        // call before.
        client.get_specific_month(13, 2026);
        EXPECT_EQ(client.last_failure(), "") << name;
        EXPECT_EQ(client.last_failure_status(), std::nullopt) << name;
    }
}

TEST(ForexFactoryClient, UnreachableServiceGivesAnEmptyResult) {
    ConsoleCapture console;
    ForexFactory client("secret-key", 0, true,
                        base::Endpoints{tidewell::test::refused_base_url(), site, ""});
    const auto result = client.get_today();
    EXPECT_TRUE(result.records.empty());
    EXPECT_TRUE(client.last_failure().starts_with("An error occurred: ")) << client.last_failure();
    EXPECT_EQ(client.last_failure_status(), std::nullopt);
    const auto lines = console.lines();
    // After the refused connection the empty page still goes through the table search, which
    // prints its own line last. The stored failure stays the first line, the cause, and is not
    // overwritten by what follows from it. There is no status, as no answer came back.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], client.last_failure());
    EXPECT_EQ(lines[3], "No tables found in document");
}

TEST(ForexFactoryClient, HtmlContentIsAClassLevelRequest) {
    Service service("<p>page</p>");
    ConsoleCapture console;
    const scraper::Headers headers{{"Authorization", "Bearer k"}};
    // Called without a client, so the headers, timeout, tag and endpoints all have to be passed
    // in. The 12 and "main" reach the body unchanged, in place of the 30 and "body" that calendar
    // calls send.
    EXPECT_EQ(ForexFactory::get_html_content("https://x.example/a", headers, 12, "main",
                                             service.endpoints()),
              "<p>page</p>");
    const auto seen = service.server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "{\"url\": \"https://x.example/a\", \"timeout\": 12, \"tag\": "
                            "\"main\", \"use_persistent\": true}");

    Service failing("nope", 503);
    EXPECT_EQ(ForexFactory::get_html_content("https://x.example/a", headers, 30, "body",
                                             failing.endpoints()),
              "");
    // An error status gives an empty text and one console line. This is the only line of the whole
    // test, so the successful call before it printed nothing.
    EXPECT_EQ(console.lines(), std::vector<std::string>{"Error fetching HTML content: 503"});
}

} // namespace
} // namespace orrery
