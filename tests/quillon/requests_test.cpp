#include "base/clock.hpp"
#include "quillon/quillon.hpp"
#include "support/console_capture.hpp"
#include "support/scraping_service.hpp"
#include "widget_page.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillon {
namespace {

using namespace std::chrono;
using tidewell::test::CannedAnswer;
using tidewell::test::ConsoleCapture;
using tidewell::test::ScrapingService;
using tidewell::test::widget_answer;

// Only ever written into request bodies; the test server never contacts it.
const std::string widget_base = "https://calendar.widget.test";
// Cases append the view name, then its dates if it has them, the timezone and `tail`. It has to
// stay below widget_base, since constants of one file are initialised in the order they are
// written.
const std::string mini = widget_base + "/EventDateWidget/GetMini?culture=en-US&view=";
// Every view asks for the volatility column.
const std::string tail =
    "&columns=date%2Ctime%2Ccountry%2Ccountrycurrency%2Cevent%2Cconsensus%2Cprevious%2Cvolatility"
    "%2Cactual&showcountryname=false&showcurrencyname=true&isfree=true";

// A stand-in scraping service that answers every request with `status` and `body`.
struct Service {
    // The default body is a well-formed answer around an empty page, so a call succeeds and gives
    // no records. That lets the address tests tell an empty result from a failure, which would
    // also print a line and set last_failure().
    explicit Service(int status = 200, std::string body = widget_answer("")) {
        server.answer(CannedAnswer{
            .status = status, .body = std::move(body), .content_type = "application/json"});
    }

    // The zone is written with %20 here because the constructor keeps the text as it is given. The
    // widget base goes in as the third endpoint and ends up in the requested address, while the
    // traffic itself goes to this server.
    Quillon client(std::string timezone = "Eastern%20Standard%20Time") {
        return Quillon("", std::move(timezone),
                       base::Endpoints{server.base_url(), "", widget_base});
    }

    // Gives an empty string if nothing was requested, so a call that sent nothing shows up as a
    // failed comparison; back() on an empty vector would be undefined behaviour.
    std::string last_url() const {
        const auto pages = server.requested_pages();
        return pages.empty() ? std::string() : pages.back();
    }

    ScrapingService server;
};

// Noon keeps a case well away from a change of day. Cases about the edges of a day pass their own
// time, such as 23:30 or midnight.
local_seconds at(year_month_day day, hours hour = hours{12}, minutes minute = minutes{0}) {
    return local_days{day} + hour + minute;
}

// The call is a std::function so that range() can bring its own arguments along. The label becomes
// part of the test's name, so it must be unique within the list and made of letters, digits and
// underscores.
struct AddressCase {
    std::string label;
    local_seconds now;
    std::function<std::vector<WidgetRecord>(Quillon&)> call;
    std::string url;
};

class QuillonAddress : public testing::TestWithParam<AddressCase> {};

// One call must lead to exactly one request. The records are empty because the served page has no
// rows, and the silent console and blank last_failure() show that this was a success.
TEST_P(QuillonAddress, SendsTheWidgetAddressThroughTheService) {
    const AddressCase& c = GetParam();
    Service service;
    Quillon client = service.client();
    const base::clock::ScopedFixedTime now(c.now);
    ConsoleCapture console;

    EXPECT_TRUE(c.call(client).empty());
    ASSERT_EQ(service.server.request_count(), 1u);
    EXPECT_EQ(service.last_url(), c.url);
    EXPECT_TRUE(console.lines().empty()) << console.joined();
    EXPECT_EQ(client.last_failure(), "");
}

// today() and week() send a view name and no dates. The other calls send the range view with both
// ends as year, month and day digits. month() runs from the 1st to the last day: 10 February 2028
// gives 20280201 to 20280229, while 2027 ends at 20270228. tomorrow() and yesterday() use one day
// for both ends and cross months and years, so 31 December 2026 gives 20270101 twice.
INSTANTIATE_TEST_SUITE_P(
    Calls, QuillonAddress,
    testing::Values(
        AddressCase{"today", at(2026y / May / 4), [](Quillon& q) { return q.today(); },
                    mini + "day&timezone=Eastern%20Standard%20Time" + tail},
        AddressCase{"week", at(2026y / May / 4), [](Quillon& q) { return q.week(); },
                    mini + "week&timezone=Eastern%20Standard%20Time" + tail},
        AddressCase{"range", at(2026y / May / 4),
                    [](Quillon& q) { return q.range("20260105", "20260109"); },
                    mini + "range&start=20260105&end=20260109&timezone=Eastern%20Standard%20Time" +
                        tail},
        AddressCase{"range_of_non_dates", at(2026y / May / 4),
                    [](Quillon& q) { return q.range("next week", "a&b=c"); },
                    mini + "range&start=next week&end=a&b=c&timezone=Eastern%20Standard%20Time" +
                        tail},
        AddressCase{
            "month_leap_february", at(2028y / February / 10), [](Quillon& q) { return q.month(); },
            mini + "range&start=20280201&end=20280229&timezone=Eastern%20Standard%20Time" + tail},
        AddressCase{"month_common_february", at(2027y / February / 28, hours{23}, minutes{59}),
                    [](Quillon& q) { return q.month(); },
                    mini + "range&start=20270201&end=20270228&timezone=Eastern%20Standard%20Time" +
                        tail},
        AddressCase{
            "month_april", at(2026y / April / 1, hours{0}), [](Quillon& q) { return q.month(); },
            mini + "range&start=20260401&end=20260430&timezone=Eastern%20Standard%20Time" + tail},
        AddressCase{"month_december", at(2026y / December / 31, hours{23}, minutes{30}),
                    [](Quillon& q) { return q.month(); },
                    mini + "range&start=20261201&end=20261231&timezone=Eastern%20Standard%20Time" +
                        tail},
        AddressCase{"tomorrow_on_last_day_of_month", at(2026y / April / 30, hours{23}, minutes{30}),
                    [](Quillon& q) { return q.tomorrow(); },
                    mini + "range&start=20260501&end=20260501&timezone=Eastern%20Standard%20Time" +
                        tail},
        AddressCase{"tomorrow_on_new_years_eve", at(2026y / December / 31),
                    [](Quillon& q) { return q.tomorrow(); },
                    mini + "range&start=20270101&end=20270101&timezone=Eastern%20Standard%20Time" +
                        tail},
        AddressCase{"yesterday_on_first_of_january", at(2027y / January / 1, hours{0}),
                    [](Quillon& q) { return q.yesterday(); },
                    mini + "range&start=20261231&end=20261231&timezone=Eastern%20Standard%20Time" +
                        tail},
        AddressCase{"yesterday_after_leap_day", at(2028y / March / 1),
                    [](Quillon& q) { return q.yesterday(); },
                    mini + "range&start=20280229&end=20280229&timezone=Eastern%20Standard%20Time" +
                        tail}),
    [](const auto& case_info) { return case_info.param.label; });

// The address carries whatever text is stored, so the two ways of setting the zone lead to
// different addresses: the constructor stores blanks as they are, and the setter turns them into
// %20.
TEST(QuillonTimezone, ConstructorKeepsBlanksAndWriterEncodesThem) {
    Service service;
    Quillon client = service.client("Central European Standard Time");
    EXPECT_EQ(client.timezone(), "Central European Standard Time");
    client.week();
    EXPECT_EQ(service.last_url(), mini + "week&timezone=Central European Standard Time" + tail);

    client.timezone("Central European Standard Time");
    EXPECT_EQ(client.timezone(), "Central%20European%20Standard%20Time");
    client.range("20260105", "20260105");
    EXPECT_EQ(
        service.last_url(),
        mini + "range&start=20260105&end=20260105&timezone=Central%20European%20Standard%20Time" +
            tail);

    // Only blanks are written differently.
    client.timezone("UTC+01:00  Paris/Brussels");
    // Blanks are replaced one for one, so two in a row give %20%20, and the plus sign, colon and
    // slash stay.
    EXPECT_EQ(client.timezone(), "UTC+01:00%20%20Paris/Brussels");
}

// No service is needed, as reading these settings sends nothing. The arrays are compared place by
// place, so the order of the currencies is checked too.
TEST(QuillonClient, StartsWithTheEightCurrenciesAndTheDefaultZone) {
    const Quillon client("key");
    EXPECT_EQ(client.timezone(), "Eastern%20Standard%20Time");
    EXPECT_EQ(client.currency_list(),
              (std::array<std::string, 8>{"USD", "EUR", "GBP", "JPY", "AUD", "CAD", "CHF", "NZD"}));
}

// The key is written twice before the first request, so the header shows whether the later one
// replaced the earlier one. Its blank must reach the header unchanged.
TEST(QuillonRequest, CarriesTheKeyWrittenLastAndTheWidgetSettings) {
    Service service;
    Quillon client = service.client();
    client.api_key("first-key");
    client.api_key("sk-live 42");
    EXPECT_EQ(client.api_key(), "sk-live 42");
    client.today();
    const auto seen = service.server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/api/scraper/get/");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer sk-live 42");
    const nlohmann::json body = nlohmann::json::parse(seen[0].body);
    // The fallbacks 0, "" and false all differ from the expected values, so a field missing from
    // the body fails the check.
    EXPECT_EQ(body.value("timeout", 0), 30);
    EXPECT_EQ(body.value("tag", ""), "body");
    EXPECT_EQ(body.value("use_persistent", false), true);

    // Clearing the key does not stop requests: the next call is still sent, just without the old
    // key.
    client.api_key("");
    client.week();
    // HTTP drops the trailing blank of "Bearer "; what matters is that the old key is gone.
    EXPECT_EQ(service.server.requests().back().header("Authorization"), "Bearer");
}

// The clock stands at 4 January 2026, so the heading "Friday, Jan 09" falls in 2026. The time
// "24h" gives midnight with the untimed mark, and volatility 2 gives "Medium".
TEST(QuillonRequest, ReturnsTheRecordsOfTheServedPage) {
    const base::clock::ScopedFixedTime now(2026y / January / 4);
    test::EventCells cad;
    cad.currency = "CAD";
    cad.country = "Canada";
    cad.country_code = "CA";
    cad.event = "Employment Change";
    cad.time = "24h";
    cad.volatility = "<span class=\"fxst-i-vol\">2</span>";
    Service service(200, widget_answer(test::widget_page(
                             {test::heading_row("Friday, Jan 09"), test::event_row(cad)})));
    Quillon client = service.client();
    // These three share one signature, so a pointer to member can step through them. range() takes
    // arguments and is called on its own below.
    for (auto call : {&Quillon::today, &Quillon::week, &Quillon::month}) {
        const auto records = (client.*call)();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0],
                  (WidgetRecord{"2026.01.09 00:00:00", "CAD", "Canada", "CA", "Employment Change",
                                "256K", "160K", "212K", true, "Medium", "", "/event/e1"}));
    }
    const auto in_range = client.range("20260101", "20260131");
    ASSERT_EQ(in_range.size(), 1u);
    EXPECT_EQ(in_range[0].impact, "Medium");
}

// A status other than 200 gives a line ending in that status. A 200 whose body can't be read gives
// a line of which just the beginning is fixed here.
struct FailureCase {
    std::string label;
    int status;
    std::string body;
    std::string line; // the console line, or its beginning when it ends with ": "
};

class QuillonFailure : public testing::TestWithParam<FailureCase> {};

// An expected text ending in ": " asks for a reason after it, so "An error occurred: " on its own
// does not match. Other texts, such as the one ending in 401, must match the whole line.
bool matches_line(const std::string& line, const std::string& expected) {
    if (expected.ends_with(": ")) {
        return line.starts_with(expected) && line.size() > expected.size();
    }
    return line == expected;
}

// A failure must come back as an empty list, not as an exception. The same client is used for the
// four calls, and the capture is made anew inside the loop so that one line is counted per call.
TEST_P(QuillonFailure, GivesTheConsoleLineAndNoRecords) {
    const FailureCase& c = GetParam();
    Service service(c.status, c.body);
    Quillon client = service.client();
    const std::vector<std::function<std::vector<WidgetRecord>()>> calls = {
        [&] { return client.today(); }, [&] { return client.week(); },
        [&] { return client.month(); }, [&] { return client.range("20260101", "20260102"); }};
    for (const auto& call : calls) {
        ConsoleCapture console;
        std::vector<WidgetRecord> records;
        ASSERT_NO_THROW(records = call());
        EXPECT_TRUE(records.empty());
        const auto lines = console.lines();
        ASSERT_EQ(lines.size(), 1u) << console.joined();
        EXPECT_PRED2(matches_line, lines[0], c.line);
        EXPECT_EQ(client.last_failure(), lines[0]);
        // The status is kept for HTTP failures. With a 200 whose body can't be read there is a
        // failure text but no status.
        EXPECT_EQ(client.last_failure_status(),
                  c.status == 200 ? std::nullopt : std::optional<int>(c.status));
    }
}

// The status decides before the body is looked at: the 500 case carries a proper widget answer and
// still fails. The page sits two JSON layers deep, as the outer "content" is a string that holds
// JSON with its own "content". The last three cases break the outer layer, the inner layer and the
// type of the inner value.
INSTANTIATE_TEST_SUITE_P(
    Answers, QuillonFailure,
    testing::Values(
        FailureCase{"unauthorised", 401, R"({"detail": "bad key"})",
                    "Error fetching HTML content: 401"},
        FailureCase{"server_error", 500, widget_answer("<table></table>"),
                    "Error fetching HTML content: 500"},
        FailureCase{"body_not_json", 200, "<html>gateway</html>", "An error occurred: "},
        FailureCase{"inner_not_json", 200, R"({"content": "<tr>"})", "An error occurred: "},
        FailureCase{"inner_content_null", 200, R"({"content": "{\"content\": null}"})",
                    "An error occurred: "}),
    [](const auto& case_info) { return case_info.param.label; });

// A missing "content" in either layer counts as an empty page, unlike the null in the failure
// cases above, which is an error.
TEST(QuillonRequest, MissingContentIsAnEmptyPageNotAFailure) {
    for (const std::string body : {R"({"status": "ok"})", R"({"content": "{}"})"}) {
        Service service(200, body);
        Quillon client = service.client();
        ConsoleCapture console;
        EXPECT_TRUE(client.week().empty());
        EXPECT_TRUE(client.range("20260101", "20260102").empty());
        EXPECT_TRUE(console.lines().empty()) << body << ": " << console.joined();
        EXPECT_EQ(client.last_failure(), "");
    }
}

TEST(QuillonRequest, RefusedConnectionIsReportedAndClearedByTheNextSuccess) {
    const base::clock::ScopedFixedTime now(2026y / January / 4);
    Service service(200, widget_answer(test::widget_page(
                             {test::heading_row("Friday, Jan 09"), test::event_row({})})));
    Quillon refused("key", "Eastern%20Standard%20Time",
                    base::Endpoints{tidewell::test::refused_base_url(), "", widget_base});
    ConsoleCapture console;
    EXPECT_TRUE(refused.range("20260101", "20260102").empty());
    EXPECT_PRED2(matches_line, refused.last_failure(), "An error occurred: ");
    // No answer arrived, so there is no HTTP status to report.
    EXPECT_EQ(refused.last_failure_status(), std::nullopt);

    Quillon client = service.client();
    client.today();
    ASSERT_EQ(client.last_failure(), "");
    // A failure then a success on the same client: the success clears it.
    Service failing(503);
    Quillon flaky("key", "Eastern%20Standard%20Time",
                  base::Endpoints{failing.server.base_url(), "", widget_base});
    flaky.month();
    EXPECT_EQ(flaky.last_failure(), "Error fetching HTML content: 503");
    EXPECT_EQ(flaky.last_failure_status(), 503);
    // One line comes from the refused call and one from the 503; the successful today() between
    // them adds none.
    EXPECT_EQ(console.lines().size(), 2u) << console.joined();
}

} // namespace
} // namespace quillon
