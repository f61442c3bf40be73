/*
 * Checks the requests sent to the scraping service and how its answers become a Page. fetch_markup
 * returns the body as it is, while fetch_widget_content unpacks JSON held as text inside JSON;
 * failures come back as a text that is also printed as one console line. Most tests start a local
 * ScrapingService, set its answer, build a Request with request_to and then compare the page, the
 * console and the requests that arrived. The remaining ones cover refused input, time limits,
 * nesting bounds, keeping the key out of the console and abandoning a request from another thread.
 */
#include "orrery/scraper/request_abort.hpp"
#include "orrery/scraper/scraper.hpp"
#include "support/console_capture.hpp"
#include "support/scraping_service.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace orrery::scraper {
namespace {

using tidewell::test::CannedAnswer;
using tidewell::test::ConsoleCapture;
using tidewell::test::refused_base_url;
using tidewell::test::ScrapingService;

// A distinctive text, so that searching the console output for it reveals a leaked key.
constexpr const char* secret_key = "sk-test-7f3a9c";

// Fills in a valid request that tests then alter in one or two fields. An empty base stands for a
// service that is not configured.
Request request_to(const std::string& base, int timeout = default_timeout_seconds) {
    Request request;
    request.service_base = base;
    request.page_url = "https://www.forexfactory.com/calendar?day=today";
    request.headers = {{"Authorization", std::string("Bearer ") + secret_key}};
    request.timeout_seconds = timeout;
    return request;
}

// The service's answer around any widget JSON.
std::string widget_answer(const nlohmann::json& inner) {
    // dump() turns the inner object into text, which is then stored as a JSON string, so a reader
    // has to parse twice: {"x": 1} becomes {"content": "{\"x\":1}"}.
    return nlohmann::json{{"content", inner.dump()}}.dump();
}

// `value` inside `depth` arrays, e.g. [[[value]]].
std::string in_arrays(std::size_t depth, const std::string& value) {
    return std::string(depth, '[') + value + std::string(depth, ']');
}

TEST(ScraperRequest, SendsTheDocumentedRequest) {
    ScrapingService service;
    service.answer(CannedAnswer{.body = "<html>ok</html>"});
    ConsoleCapture console;
    Request request = request_to(service.base_url());
    request.page_url = "https://example.test/calendar?week=jan5.2026&x=é";
    const Page page = fetch_markup(request);

    EXPECT_TRUE(page.ok());
    EXPECT_EQ(page.text, "<html>ok</html>");
    EXPECT_TRUE(console.lines().empty());
    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/scraper/get/");
    EXPECT_EQ(seen[0].header("Authorization"), std::string("Bearer ") + secret_key);
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    // gzip is offered, brotli (seconds of the service's time on a large page) is not.
    EXPECT_NE(seen[0].header("Accept-Encoding").find("gzip"), std::string::npos);
    EXPECT_EQ(seen[0].header("Accept-Encoding").find("br"), std::string::npos);
    // Compared as exact text, so key order and the blank after colons and commas matter too. The
    // 30 is the default time limit from request_to.
    EXPECT_EQ(seen[0].body, "{\"url\": \"https://example.test/calendar?week=jan5.2026&x=\\u00e9\", "
                            "\"timeout\": 30, \"tag\": \"body\", \"use_persistent\": true}");
}

TEST(ScraperRequest, NonSuccessStatusesGiveTheStatusLine) {
    // 201 is in the list because any status but 200 counts as a failure, even another 2xx. The
    // body would be a valid widget answer, so the empty text shows that it is not used.
    for (int status : {401, 500, 201, 404}) {
        SCOPED_TRACE(status);
        ScrapingService service;
        service.answer(CannedAnswer{
            .status = status, .body = "{\"content\": \"{}\"}", .content_type = "application/json"});
        ConsoleCapture console;
        // Both fetches run while the list is built and print one line each, hence the two equal
        // lines expected after the loop.
        for (const Page& page : {fetch_markup(request_to(service.base_url())),
                                 fetch_widget_content(request_to(service.base_url()))}) {
            EXPECT_EQ(page.text, "");
            EXPECT_EQ(page.failure, "Error fetching HTML content: " + std::to_string(status));
            EXPECT_EQ(page.http_status, status);
            EXPECT_EQ(page.trouble, Trouble::status);
        }
        EXPECT_EQ(console.lines(), std::vector<std::string>(2, "Error fetching HTML content: " +
                                                                   std::to_string(status)));
    }
}

// Only an answer other than 200 carries a status: a page that arrived, a transport failure and an
// answer that could not be read carry none, whatever their failure text says.
TEST(ScraperRequest, OnlyAnAnswerOtherThan200CarriesAStatus) {
    ScrapingService service;
    // Markup for the calendar site; not JSON, so the widget reading fails on it.
    service.answer(CannedAnswer{.body = "Error fetching HTML content: 401"});
    ConsoleCapture console;
    struct Case {
        const char* name;
        Page page;
        bool ok;
        Trouble trouble;
    };
    // The requests run while this array is filled; the loop below just compares. The first body
    // reads like a failure line with 401 in it, yet the page is fine because the outcome follows
    // the real status and not the text.
    const Case cases[] = {
        {"page that arrived", fetch_markup(request_to(service.base_url())), true, Trouble::none},
        {"widget answer that is not JSON", fetch_widget_content(request_to(service.base_url())),
         false, Trouble::unreadable},
        {"refused connection", fetch_markup(request_to(refused_base_url())), false,
         Trouble::transport},
        {"service not configured", fetch_widget_content(request_to("")), false, Trouble::transport},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.page.ok(), c.ok) << c.name << ": " << c.page.failure;
        EXPECT_EQ(c.page.http_status, std::nullopt) << c.name;
        EXPECT_EQ(c.page.trouble, c.trouble) << c.name;
    }
}

TEST(ScraperRequest, TimeLimitIsHonoured) {
    ScrapingService service;
    // The answer comes after 2.5 seconds and the limit is 1, so finishing in under 2.3 seconds
    // proves that the client gave up by itself.
    service.answer(CannedAnswer{.body = "late", .delay = std::chrono::milliseconds(2500)});
    ConsoleCapture console;
    const auto started = std::chrono::steady_clock::now();
    const Page page = fetch_markup(request_to(service.base_url(), 1));
    const auto elapsed = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(page.text, "");
    EXPECT_LT(elapsed, std::chrono::milliseconds(2300));
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_TRUE(console.lines()[0].starts_with("An error occurred: ")) << console.lines()[0];
    ASSERT_EQ(service.request_count(), 1u);
    // The comma belongs to the search text: without it, a limit of 10 would match as well.
    EXPECT_EQ(service.requests()[0].body.find("\"timeout\": 1,") != std::string::npos, true);
    EXPECT_EQ(service.requests()[0].timeout, 1);
}

TEST(ScraperRequest, TransportFailuresGiveTheErrorLine) {
    ConsoleCapture console;
    const Page refused = fetch_markup(request_to(refused_base_url()));
    const Page unconfigured = fetch_widget_content(request_to(""));

    EXPECT_EQ(refused.text, "");
    // Just the opening words are compared, whereas the unconfigured service has a fixed message
    // that is checked in full.
    EXPECT_TRUE(refused.failure.starts_with("An error occurred: ")) << refused.failure;
    EXPECT_EQ(unconfigured.failure,
              "An error occurred: the scraping service address is not configured");
    // The console has to show the same texts as the pages, in the order of the calls.
    EXPECT_EQ(console.lines(), (std::vector<std::string>{refused.failure, unconfigured.failure}));
}

struct RefusedRequestCase {
    const char* name;
    Headers headers;
    int timeout;
    std::string failure;
};

TEST(ScraperRequest, EntriesThatCannotBeSentAsGivenFailBeforeSending) {
    // Names the header but not its value, since the value holds the key.
    const std::string bad_value =
        "An error occurred: the value of the request header Authorization holds a line break "
        "or a NUL character";
    const std::string bad_name = "An error occurred: a request header name is empty or holds a "
                                 "colon, a blank or a line break";
    // A line break in a value could start a header of its own, and a NUL could cut the key short,
    // so such entries are refused instead of being repaired. The NUL case passes the length 10
    // because a string built from the bare literal would end at the NUL, after "Bearer a". Time
    // limits of 0 and below are refused too, with the number in the message.
    const RefusedRequestCase cases[] = {
        {"key with a line break that would add a header",
         {{"Authorization", "Bearer abc\r\nX-Injected: 1"}},
         30,
         bad_value},
        {"key with a bare line feed", {{"Authorization", "Bearer abc\n"}}, 30, bad_value},
        {"key with a NUL that would cut it",
         {{"Authorization", std::string("Bearer a\0b", 10)}},
         30,
         bad_value},
        {"name with a colon", {{"X-A: b", "value"}}, 30, bad_name},
        {"name with a line break", {{"X-A\r\nX-B", "value"}}, 30, bad_name},
        {"empty name", {{"", "value"}}, 30, bad_name},
        {"no time limit",
         {{"Authorization", "Bearer k"}},
         0,
         "An error occurred: the time limit must be a positive number of seconds, not 0"},
        {"negative time limit",
         {{"Authorization", "Bearer k"}},
         -5,
         "An error occurred: the time limit must be a positive number of seconds, not -5"},
    };
    ScrapingService service;
    service.answer(CannedAnswer{.body = "<html>ok</html>"});
    for (const auto& c : cases) {
        ConsoleCapture console;
        Request request = request_to(service.base_url(), c.timeout);
        request.headers = c.headers;
        // Both fetches have to refuse the entry with the same text, so neither can skip the check.
        for (const Page& page : {fetch_markup(request), fetch_widget_content(request)}) {
            EXPECT_EQ(page.text, "") << c.name;
            EXPECT_EQ(page.failure, c.failure) << c.name;
        }
        EXPECT_EQ(console.lines(), std::vector<std::string>(2, c.failure)) << c.name;
    }
    // Counted over the whole loop: no case reached the service, although it was ready to answer.
    EXPECT_EQ(service.request_count(), 0u);
}

// fails is kept apart from expected_text because an empty text can also be a success.
struct WidgetCase {
    const char* name;
    std::string body;
    std::string expected_text;
    bool fails;
};

TEST(ScraperRequest, WidgetReadingOfTheAnswer) {
    // A missing "content" at either level is an empty success, but one that is present and not
    // text, null included, is a failure. For the nesting bound the enclosing object counts as one
    // level: 31 arrays plus the object make 32 and pass, 32 arrays make 33 and fail. The bound
    // applies to the outer answer as well as to the inner one.
    const WidgetCase cases[] = {
        {"nested content", widget_answer({{"content", "<table>€ ü</table>"}}), "<table>€ ü</table>",
         false},
        {"outer content missing", "{\"other\": 1}", "", false},
        {"inner content missing", widget_answer({{"x", 1}}), "", false},
        {"inner content not text", widget_answer({{"content", 5}}), "", true},
        {"inner content null", widget_answer({{"content", nullptr}}), "", true},
        {"outer content not text", "{\"content\": {\"content\": \"x\"}}", "", true},
        {"inner content not JSON", "{\"content\": \"<html>\"}", "", true},
        {"body not JSON", "<html>blocked</html>", "", true},
        {"body a JSON array", "[1, 2]", "", true},
        // Nesting is bounded at 32 levels, the object holding "content" included.
        {"widget answer nested 32 levels",
         widget_answer(nlohmann::json::parse("{\"deep\": " + in_arrays(31, "1") +
                                             ", \"content\": \"<p>x</p>\"}")),
         "<p>x</p>", false},
        {"widget answer nested 33 levels",
         widget_answer(nlohmann::json::parse("{\"deep\": " + in_arrays(32, "1") +
                                             ", \"content\": \"<p>x</p>\"}")),
         "", true},
        {"service answer nested 33 levels",
         "{\"deep\": " + in_arrays(32, "1") + ", \"content\": " +
             nlohmann::json(nlohmann::json{{"content", "<p>x</p>"}}.dump()).dump() + "}",
         "", true},
        {"members beside content are passed over",
         widget_answer({{"x", {{"y", {1, 2}}}}, {"content", "<p>x</p>"}, {"z", nullptr}}),
         "<p>x</p>", false},
    };
    ScrapingService service;
    for (const auto& c : cases) {
        service.answer(CannedAnswer{.body = c.body, .content_type = "application/json"});
        // Made anew per case, so the line count below covers this fetch alone.
        ConsoleCapture console;
        const Page page = fetch_widget_content(request_to(service.base_url()));
        EXPECT_EQ(page.text, c.expected_text) << c.name;
        EXPECT_EQ(!page.ok(), c.fails) << c.name;
        if (c.fails) {
            ASSERT_EQ(console.lines().size(), 1u) << c.name;
            EXPECT_TRUE(console.lines()[0].starts_with("An error occurred: ")) << c.name;
        } else {
            EXPECT_TRUE(console.lines().empty()) << c.name;
        }
    }
}

// Answers near the size cap that nest without end fail as soon as they pass the bound, and
// members that are not the content are passed over however many values they hold.
TEST(ScraperRequest, HeavyWidgetAnswersAreReadWithinBounds) {
    const std::size_t size = 60 * 1024 * 1024;
    const std::string nested_failure = "nested deeper than 32 levels";
    const std::string brackets(size, '[');
    // The first body nests in the outer JSON. The second is shallow outside, with the brackets
    // inside its content string, so it has to fail while the inner JSON is read.
    for (const std::string& body : {brackets, "{\"content\": \"" + brackets + "\"}"}) {
        try {
            (void)read_widget_content(body);
            ADD_FAILURE() << "60 MB of brackets were read";
        } catch (const std::exception& error) {
            // Checking the message tells the nesting bound apart from an ordinary parse error,
            // which unclosed brackets would also cause.
            EXPECT_NE(std::string(error.what()).find(nested_failure), std::string::npos)
                << error.what();
        }
    }
    // The content comes first and is doubly escaped, being JSON inside a JSON string. The member x
    // then grows by three bytes per empty array, about 21 million of them, but stays three levels
    // deep, so size alone must not make the reading fail.
    std::string many_values = "{\"content\": \"{\\\"content\\\": \\\"<p>x</p>\\\"}\", \"x\": [";
    while (many_values.size() < size) {
        many_values += "[],";
    }
    // Ends with an empty array that has no comma after it, then closes x and the object, to keep
    // the JSON valid.
    many_values += "[]]}";
    EXPECT_EQ(read_widget_content(many_values), "<p>x</p>");
}

TEST(ScraperRequest, NonAsciiPageArrivesIntact) {
    // Mixes characters of two, three and four UTF-8 bytes, ending in a no-break space, so a wrong
    // charset conversion or trimming would change the text.
    const std::string page = "<td>Straße – 東京 – 😀 – \u00a0</td>";
    ScrapingService service;
    service.answer(CannedAnswer{.body = page, .content_type = "text/html; charset=utf-8"});
    EXPECT_EQ(fetch_markup(request_to(service.base_url())).text, page);
}

TEST(ScraperRequest, KeyNeverAppearsInConsoleLines) {
    // The service echoes the key back in an error body, and the base address holds it too.
    ScrapingService service;
    service.answer_with([](const auto& request, httplib::Response& response) {
        response.status = 401;
        response.set_content("bad key " + request.header("Authorization"), "text/plain");
    });
    ConsoleCapture console;
    fetch_markup(request_to(service.base_url()));
    fetch_widget_content(request_to(service.base_url()));
    // Puts the key into the address itself, so an error text quoting the address would reveal it.
    fetch_markup(request_to(refused_base_url() + "/" + secret_key));
    fetch_markup(request_to(refused_base_url()));
    // Four failing calls give four lines; without this count the search below would also pass on
    // an empty console.
    ASSERT_EQ(console.lines().size(), 4u);
    EXPECT_EQ(console.joined().find(secret_key), std::string::npos) << console.joined();
}

TEST(ScraperRequest, AbandonedRequestEndsBeforeItsAnswer) {
    // Every answer is held, so that only an abort on the client's side ends a request early.
    ScrapingService service;
    service.answer(CannedAnswer{.body = "<html>late</html>"});
    service.hold();
    ConsoleCapture console;
    std::stop_source stop;
    // Waits for the request to arrive before stopping, so the first fetch is cut off under way and
    // not refused at the start. The service and the stop source are declared earlier and therefore
    // outlive this thread, which joins when it is destroyed.
    std::jthread stopper([&] {
        while (service.request_count() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop.request_stop();
    });
    const std::string abandoned = std::string("An error occurred: ") + abandoned_description;
    Page under_way;
    Page after_stop;
    {
        // Ties the token to the requests this thread makes inside the block. The first fetch is
        // interrupted by the stop; the second begins after it and has to fail without being sent.
        const AbortOn abort(stop.get_token());
        under_way = fetch_markup(request_to(service.base_url()));
        after_stop = fetch_widget_content(request_to(service.base_url()));
    }
    EXPECT_EQ(under_way.failure, abandoned);
    EXPECT_EQ(under_way.text, "");
    // The service was still holding its answers, so zero answered means the client ended the
    // request.
    EXPECT_EQ(service.answered(), 0) << "the request waited for its answer";
    EXPECT_EQ(after_stop.failure, abandoned);
    // Still 1 after two fetches: the arrival that set off the stop is the only one.
    EXPECT_EQ(service.request_count(), 1u) << "a request was sent after the stop";
    EXPECT_EQ(console.lines(), (std::vector<std::string>{abandoned, abandoned}));

    // Outside the scope, the stopped token no longer reaches this thread's requests.
    service.release();
    // The same thread can fetch again although the token remains stopped, because the guard has
    // gone. The answers have to be released first, or this request would wait as well.
    const Page later = fetch_markup(request_to(service.base_url()));
    EXPECT_TRUE(later.ok()) << later.failure;
    EXPECT_EQ(later.text, "<html>late</html>");
}

} // namespace
} // namespace orrery::scraper
