/*
 * Runs the substitute scraping service on a local port and checks it from both sides. Some tests
 * post raw requests and look at status and body; others point the two calendar clients at it and
 * compare their records with those read straight from the same generated page. The server's date
 * and the clients' clock are pinned to one day, so relative requests such as today or this week
 * line up with the expected span. The rest cover forced faults, recorded pages served from a
 * folder, and the standalone program run as a child process.
 */
#include "base/clock.hpp"
#include "child_process.hpp"
#include "expected_records.hpp"
#include "orrery/forex_factory.hpp"
#include "quillon/quillon.hpp"
#include "sample_pages/calendar_site_page.hpp"
#include "sample_pages/widget_page.hpp"
#include "scraper_substitute/substitute_server.hpp"
#include "support/console_capture.hpp"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono;
using tidewell::sample::DaySpan;
using tidewell::substitute::SubstituteConfig;
using tidewell::substitute::SubstituteServer;

constexpr year_month_day ymd(int y, unsigned m, unsigned d) {
    return year_month_day{year{y}, month{m}, day{d}};
}

// Shared by the server's configuration, the clients' fixed clock and the expected pages. If one of
// them used another day, a client could ask for one span and be compared with another.
constexpr year_month_day pinned_today = ymd(2026, 1, 7); // a Wednesday
// Several cases below spell this text out inside their Authorization header, so both must change
// together.
constexpr const char* key = "test-key";

SubstituteConfig config_for_tests() {
    SubstituteConfig config;
    config.api_key = key;
    config.today = pinned_today;
    return config;
}

// A substitute on an ephemeral port of 127.0.0.1, serving from its own thread.
struct RunningSubstitute {
    // The log callback keeps a pointer to this object, so the object must stay where it is; the
    // mutex member already rules out copying and moving. The callback takes the lock because lines
    // come in from the serving side while the test runs on its own thread.
    explicit RunningSubstitute(SubstituteConfig config = config_for_tests())
        : server(std::move(config), [this](std::string_view line) {
            std::lock_guard lock(mutex);
            log.emplace_back(line);
        }) {
        // Port 0 lets the system pick a free port, so bind must come first: the real number, which
        // base_url and port report, is known only afterwards.
        server.bind(0);
        server.start();
    }

    // Only the first address is contacted. The two site addresses stay the real ones because they
    // travel as text inside the request, where the substitute uses them to tell which page is
    // wanted.
    base::Endpoints endpoints() const {
        return {server.base_url(), "https://www.forexfactory.com", "https://calendar.fxstreet.com"};
    }

    // Passing nullopt sends no Authorization header at all, which is a different case from a wrong
    // one. The result is empty when no answer arrived, so callers must test it before they read
    // the status.
    httplib::Result post(const std::string& body,
                         const std::optional<std::string>& authorization = "Bearer " +
                                                                           std::string(key)) {
        httplib::Client client("127.0.0.1", server.port());
        httplib::Headers headers;
        if (authorization) {
            headers.emplace("Authorization", *authorization);
        }
        return client.Post(tidewell::substitute::scrape_path, headers, body, "application/json");
    }

    // Members are destroyed in reverse order, so the server, declared last, goes away before the
    // log and the mutex that its callback uses. Moving it up would break that.
    std::mutex mutex;
    std::vector<std::string> log;
    SubstituteServer server;
};

// The url alone varies between the tests and selects the page; the other fields are the same in
// each request built here.
std::string page_request(const std::string& url) {
    return nlohmann::json{{"url", url}, {"timeout", 30}, {"tag", "body"}, {"use_persistent", true}}
        .dump();
}

TEST(SubstituteContract, RefusesWhatTheServiceWouldRefuse) {
    RunningSubstitute substitute;
    const std::string today_page = page_request("https://www.forexfactory.com/calendar?day=today");
    struct Case {
        const char* what;
        std::optional<std::string> authorization;
        std::string body;
        int status;
    };
    // Each case has one thing wrong, so its status shows which check refused it: 401 for the key,
    // 400 for a body without a usable url, 404 for a page that is not offered. The look-alike host
    // begins with the full text of the real one, so comparing only the start of the address would
    // let it through.
    const Case cases[] = {
        {"wrong key", "Bearer other-key", today_page, 401},
        {"no Authorization header", std::nullopt, today_page, 401},
        {"key without Bearer", key, today_page, 401},
        {"body not JSON", "Bearer test-key", "url=x", 400},
        {"body without url", "Bearer test-key", R"({"timeout": 30})", 400},
        {"url not text", "Bearer test-key", R"({"url": 5})", 400},
        {"address of another site", "Bearer test-key", page_request("https://example.com/"), 404},
        {"look-alike host", "Bearer test-key",
         page_request("https://www.forexfactory.com.example/calendar?day=today"), 404},
        {"calendar page the site does not have", "Bearer test-key",
         page_request("https://www.forexfactory.com/calendar?day=someday"), 404},
        {"widget without its culture", "Bearer test-key",
         page_request("https://calendar.fxstreet.com/EventDateWidget/GetMini?view=day"), 404},
    };
    for (const auto& c : cases) {
        const auto result = substitute.post(c.body, c.authorization);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what;
    }
    // Refused requests are counted too.
    EXPECT_EQ(substitute.server.request_count(), std::size(cases));
    // The key does reach the server in these cases, once even without its Bearer prefix, so a log
    // line that quoted the header would be caught here.
    for (const auto& line : substitute.log) {
        EXPECT_EQ(line.find(key), std::string::npos) << "the key leaked into the log: " << line;
    }
}

TEST(SubstituteContract, AnswersTheCalendarSiteWithMarkupAndTheWidgetWithNestedJson) {
    RunningSubstitute substitute;
    const auto calendar =
        substitute.post(page_request("https://www.forexfactory.com/calendar?week=jan5.2026"));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->status, 200);
    // 5 January 2026 is a Monday, so its Sunday to Saturday week is the 4th to the 10th. The body
    // is the bare markup, with no JSON around it.
    EXPECT_EQ(calendar->body, tidewell::sample::calendar_site_page(
                                  {ymd(2026, 1, 4), ymd(2026, 1, 10)}, pinned_today));

    const auto widget = substitute.post(
        page_request("https://calendar.fxstreet.com/EventDateWidget/GetMini?culture=en-US&view=day"
                     "&timezone=Eastern%20Standard%20Time&columns=date%2Ctime%2Cvolatility"));
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->status, 200);
    // The widget's markup is wrapped twice. The outer content is a string that holds JSON text,
    // and only the content inside that is the markup, so it has to be parsed two times. A nested
    // object in place of the string would fail the is_string check.
    const auto outer = nlohmann::json::parse(widget->body);
    ASSERT_TRUE(outer.at("content").is_string());
    const auto inner = nlohmann::json::parse(outer.at("content").get<std::string>());
    // The last argument is true because the address lists volatility among its columns.
    EXPECT_EQ(inner.at("content").get<std::string>(),
              tidewell::sample::widget_page({pinned_today, pinned_today}, pinned_today, true));
}

// std::function lets plain member functions and lambdas with fixed arguments share one table. The
// shift belongs to the client's constructor and not to the call, so each case builds its own
// client.
struct ClientCase {
    const char* call;
    std::function<orrery::CalendarResult(orrery::ForexFactory&)> fetch;
    int shift;
    DaySpan days;
};

TEST(SubstituteWithClients, CalendarSitePagesParseIntoTheSampleEvents) {
    RunningSubstitute substitute;
    base::clock::ScopedFixedTime clock(pinned_today);
    // The shift moves by the unit of the call: 1 gives the next day, the week from the 11th to the
    // 17th, or February. get_specific_week takes month, day and year, so 3, 4, 2026 is Wednesday 4
    // March, whose week starts on Sunday the 1st.
    const ClientCase cases[] = {
        {"get_today", &orrery::ForexFactory::get_today, 0, {pinned_today, pinned_today}},
        {"get_today", &orrery::ForexFactory::get_today, 1, {ymd(2026, 1, 8), ymd(2026, 1, 8)}},
        {"get_today", &orrery::ForexFactory::get_today, -1, {ymd(2026, 1, 6), ymd(2026, 1, 6)}},
        {"get_week", &orrery::ForexFactory::get_week, 0, {ymd(2026, 1, 4), ymd(2026, 1, 10)}},
        {"get_week", &orrery::ForexFactory::get_week, 1, {ymd(2026, 1, 11), ymd(2026, 1, 17)}},
        {"get_month", &orrery::ForexFactory::get_month, 0, {ymd(2026, 1, 1), ymd(2026, 1, 31)}},
        {"get_month", &orrery::ForexFactory::get_month, 1, {ymd(2026, 2, 1), ymd(2026, 2, 28)}},
        {"get_specific_week",
         [](orrery::ForexFactory& client) { return client.get_specific_week(3, 4, 2026); },
         0,
         {ymd(2026, 3, 1), ymd(2026, 3, 7)}},
        {"get_specific_month",
         [](orrery::ForexFactory& client) { return client.get_specific_month(12, 2026); },
         0,
         {ymd(2026, 12, 1), ymd(2026, 12, 31)}},
    };
    for (const auto& c : cases) {
        tidewell::test::ConsoleCapture console;
        orrery::ForexFactory client(key, c.shift, true, substitute.endpoints());
        const auto result = c.fetch(client);
        // The expected records come from the same markup, generated here directly, so a mismatch
        // points to the transport or to the client's parsing.
        const auto expected = tidewell::test::expected_calendar_records(
            tidewell::sample::calendar_site_page(c.days, pinned_today));
        // Two empty lists would compare equal, so a span without events would prove nothing.
        ASSERT_FALSE(expected.empty()) << c.call;
        EXPECT_EQ(result.records, expected) << c.call << " shift " << c.shift;
        EXPECT_EQ(client.last_failure(), "") << c.call;
        EXPECT_EQ(console.lines(), std::vector<std::string>{}) << c.call;
    }
}

// The reading of the pages above, checked against the pinned day as the release table has it:
// a holiday, a crude-oil release out at 10:30 and a tentative trade balance due late at night.
TEST(SampleReading, ThePinnedDayReadsAsTheReleaseTableSchedulesIt) {
    const auto calendar = tidewell::test::expected_calendar_records(
        tidewell::sample::calendar_site_page({pinned_today, pinned_today}, pinned_today));
    struct Row {
        const char* time;
        const char* currency;
        const char* name;
        const char* impact;
        bool actual_out;
    };
    // Only the 10:30 release is out, because on the pinned day a figure appears only for a clock
    // time before noon. The literal rows matter: the client tests compare two readings of one
    // page, and a mistake shared by both would go unnoticed there.
    const Row rows[] = {
        {"All Day", "CNY", "Bank Holiday", "Non-Economic", false},
        {"10:30am", "USD", "Crude Oil Inventories", "Low", true},
        {"Tentative", "CNY", "Trade Balance", "Medium", false},
    };
    ASSERT_EQ(calendar.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(calendar[i].date, "Wed Jan 7") << i;
        EXPECT_EQ(calendar[i].time.value_or("(none)"), rows[i].time) << i;
        EXPECT_EQ(calendar[i].currency, rows[i].currency) << i;
        EXPECT_EQ(calendar[i].name, rows[i].name) << i;
        EXPECT_EQ(calendar[i].impact, rows[i].impact) << i;
        EXPECT_EQ(calendar[i].published.actual.empty(), !rows[i].actual_out) << i;
    }
    // The numeric value is the published text without its one-character unit and is not scaled by
    // it: 1.5M would read as 1.5. std::get throws if the figure was stored as anything but a
    // double.
    EXPECT_EQ(
        std::get<double>(calendar[1].actual),
        std::stod(calendar[1].published.actual.substr(0, calendar[1].published.actual.size() - 1)));

    // The widget lists only its eight currencies, under its own name for the release.
    const auto widget = tidewell::test::expected_widget_records(
        tidewell::sample::widget_page({pinned_today, pinned_today}, pinned_today, true),
        year{2026});
    // The other two rows of the day are in CNY, which the widget does not carry, so one of the
    // three remains.
    ASSERT_EQ(widget.size(), 1u);
    EXPECT_EQ(widget[0].date, "2026.01.07 10:30:00");
    EXPECT_EQ(widget[0].currency, "USD");
    EXPECT_EQ(widget[0].country, "United States");
    EXPECT_EQ(widget[0].country_code, "US");
    EXPECT_EQ(widget[0].event, "EIA Crude Oil Stocks Change");
    EXPECT_EQ(widget[0].impact, "Low");
    EXPECT_FALSE(widget[0].untimed);
    // Both pages must publish the same figure for the same release, although they name it
    // differently.
    EXPECT_EQ(widget[0].actual, calendar[1].published.actual);
}

// There is no shift here, since this client has separate calls for yesterday and tomorrow.
struct WidgetCase {
    const char* call;
    std::function<std::vector<quillon::WidgetRecord>(quillon::Quillon&)> fetch;
    DaySpan days;
};

TEST(SubstituteWithClients, WidgetPagesParseIntoTheSampleEvents) {
    RunningSubstitute substitute;
    base::clock::ScopedFixedTime clock(pinned_today);
    // The widget's week runs from Monday the 5th to Sunday the 11th, while the calendar site's
    // week for the same today is the 4th to the 10th. The range case takes its dates as
    // eight-digit text and crosses the end of February.
    const WidgetCase cases[] = {
        {"today", &quillon::Quillon::today, {pinned_today, pinned_today}},
        {"week", &quillon::Quillon::week, {ymd(2026, 1, 5), ymd(2026, 1, 11)}},
        {"month", &quillon::Quillon::month, {ymd(2026, 1, 1), ymd(2026, 1, 31)}},
        {"tomorrow", &quillon::Quillon::tomorrow, {ymd(2026, 1, 8), ymd(2026, 1, 8)}},
        {"yesterday", &quillon::Quillon::yesterday, {ymd(2026, 1, 6), ymd(2026, 1, 6)}},
        {"range",
         [](quillon::Quillon& client) { return client.range("20260227", "20260303"); },
         {ymd(2026, 2, 27), ymd(2026, 3, 3)}},
    };
    for (const auto& c : cases) {
        tidewell::test::ConsoleCapture console;
        // The zone is given already percent-escaped, in the form in which the widget's address
        // carries it.
        quillon::Quillon client(key, "Eastern%20Standard%20Time", substitute.endpoints());
        const auto records = c.fetch(client);
        // The year is passed separately because the page's day headings, such as "Monday, Jan 05",
        // do not contain one.
        const auto expected = tidewell::test::expected_widget_records(
            tidewell::sample::widget_page(c.days, pinned_today, true), year{2026});
        ASSERT_FALSE(expected.empty()) << c.call;
        EXPECT_EQ(records, expected) << c.call;
        EXPECT_EQ(client.last_failure(), "") << c.call;
        EXPECT_EQ(console.lines(), std::vector<std::string>{}) << c.call;
    }
}

TEST(SubstituteWithClients, ARefusedKeyReachesTheClientsAs401) {
    // No fixed clock is needed: the key is refused whatever page is asked for, so the real date
    // cannot change the outcome.
    RunningSubstitute substitute;
    tidewell::test::ConsoleCapture console;
    orrery::ForexFactory calendar("wrong", 0, true, substitute.endpoints());
    quillon::Quillon widget("wrong", "Eastern%20Standard%20Time", substitute.endpoints());
    // A refusal does not throw. The call returns no records, and only last_failure tells this
    // apart from a span without events.
    EXPECT_TRUE(calendar.get_today().records.empty());
    EXPECT_TRUE(widget.week().empty());
    EXPECT_EQ(calendar.last_failure(), "Error fetching HTML content: 401");
    EXPECT_EQ(widget.last_failure(), "Error fetching HTML content: 401");
}

TEST(SubstituteFaults, AForcedStatusAnswersEveryRequest) {
    auto config = config_for_tests();
    config.forced_status = 503;
    RunningSubstitute substitute(config);
    tidewell::test::ConsoleCapture console;
    orrery::ForexFactory calendar(key, 0, true, substitute.endpoints());
    // This key is wrong on purpose: the answer must still be 503 and not 401, which shows that the
    // forced status comes before the check of the key.
    quillon::Quillon widget("any key", "Eastern%20Standard%20Time", substitute.endpoints());
    EXPECT_TRUE(calendar.get_month().records.empty());
    EXPECT_TRUE(widget.today().empty());
    EXPECT_EQ(calendar.last_failure(), "Error fetching HTML content: 503");
    EXPECT_EQ(widget.last_failure(), "Error fetching HTML content: 503");
}

TEST(SubstituteFaults, ADelayedAnswerOutlastsAShortTimeLimit) {
    auto config = config_for_tests();
    config.delay = milliseconds{400};
    RunningSubstitute substitute(config);
    httplib::Client client("127.0.0.1", substitute.server.port());
    // The arguments are seconds and microseconds, so the limit is 50 milliseconds against a delay
    // of 400. The wide gap keeps the outcome from depending on small timing differences.
    client.set_read_timeout(0, 50'000);
    const httplib::Headers headers{{"Authorization", "Bearer test-key"}};
    const auto body = page_request("https://www.forexfactory.com/calendar?day=today");
    // A result that converts to false means that no response arrived at all, which is different
    // from an error status.
    EXPECT_FALSE(client.Post(tidewell::substitute::scrape_path, headers, body, "application/json"));

    // The same client and request succeed once the limit exceeds the delay, so the failure above
    // came from the time limit alone.
    client.set_read_timeout(5, 0);
    const auto answered =
        client.Post(tidewell::substitute::scrape_path, headers, body, "application/json");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
}

// Our own small recorded pages, one per site.
class ReplayFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs that happen at the same time from sharing a folder and
        // deleting each other's pages.
        folder = std::filesystem::temp_directory_path() /
                 ("tidewell-replay-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "calendar-site");
        std::filesystem::create_directories(folder / "widget");
        // The file name follows the address: /calendar?week=jan5.2026 becomes
        // calendar_week=jan5.2026.html, with '_' in place of '?'. The empty first section stands
        // where the generated page has its sidebar, so the table is again in the second. The
        // temporary stream closes at the end of the statement, so the page is fully written before
        // a server reads it.
        std::ofstream(folder / "calendar-site" / "calendar_week=jan5.2026.html")
            << "<html><body><section></section><section><table>"
               "<tr><td class=\"calendar__date\"><span>Fri</span><span>Jan 9</span></td>"
               "<td class=\"calendar__time\">4:15pm</td>"
               "<td class=\"calendar__currency\">MXN</td>"
               "<td class=\"calendar__event\">Recorded Release</td>"
               "<td class=\"calendar__actual\">1.5%</td></tr></table></section></body></html>";
        // Widget pages are named by view and dates. The event row has only a time; its day comes
        // from the heading row above it. The quotes in the title must survive both layers of JSON.
        std::ofstream(folder / "widget" / "range-20260105-20260106.html")
            << "<table><tr><td class=\"fxst-td-date\">Tuesday, Jan 06</td></tr>"
               "<tr class=\"fxit-eventrow\"><td class=\"fxst-td-time\">10:00</td>"
               "<td class=\"fxst-td-currency\">CAD</td>"
               "<td><a class=\"fxst-eventurl\">Recorded \"Widget\" Release</a></td></tr></table>";
    }
    // The server is a local of the test body, so it is already gone when the folder is removed.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(ReplayFolder, ServesRecordedPagesByAddressAndRefusesMissingOnes) {
    auto config = config_for_tests();
    config.replay_dir = folder;
    RunningSubstitute substitute(config);
    base::clock::ScopedFixedTime clock(pinned_today);
    tidewell::test::ConsoleCapture console;

    orrery::ForexFactory calendar(key, 0, true, substitute.endpoints());
    // The text 1.5% gives the number 1.5. The absent figures read as integer zero while their
    // published texts stay empty, so a missing figure can still be told from a real zero.
    EXPECT_EQ(calendar.get_specific_week(1, 5, 2026).records,
              (std::vector<orrery::CalendarRecord>{{"Fri Jan 9",
                                                    "4:15pm",
                                                    "MXN",
                                                    "Recorded Release",
                                                    1.5,
                                                    0LL,
                                                    0LL,
                                                    "",
                                                    "",
                                                    {"1.5%", "", ""}}}));

    quillon::Quillon widget(key, "Eastern%20Standard%20Time", substitute.endpoints());
    const auto records = widget.range("20260105", "20260106");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].date, "2026.01.06 10:00:00");
    EXPECT_EQ(records[0].event, "Recorded \"Widget\" Release");

    // With a replay folder set there is no fallback to generated pages. Today's page has no
    // recording, so it gives 404, although the same call succeeds on a substitute without the
    // folder.
    EXPECT_TRUE(calendar.get_today().records.empty());
    EXPECT_EQ(calendar.last_failure(), "Error fetching HTML content: 404");
    EXPECT_TRUE(widget.today().empty());
    EXPECT_EQ(widget.last_failure(), "Error fetching HTML content: 404");
}

TEST(SubstituteProgram, PrintsItsPortServesAndStopsOnSigterm) {
    // The date given here must be the same day as pinned_today, since the clients and the expected
    // page below use that constant.
    tidewell::test::RunningProgram program({TIDEWELL_SUBSTITUTE_PROGRAM, "--port", "0", "--key",
                                            "program-key", "--today", "2026-01-07"});
    // The program's first line of output must be the bare port number. With port 0 the test has no
    // other way to learn it, and stoi throws if the line starts with anything else.
    const int port = std::stoi(program.read_line());
    ASSERT_GT(port, 0);

    base::clock::ScopedFixedTime clock(pinned_today);
    tidewell::test::ConsoleCapture console;
    const base::Endpoints endpoints{"http://127.0.0.1:" + std::to_string(port),
                                    "https://www.forexfactory.com",
                                    "https://calendar.fxstreet.com"};
    orrery::ForexFactory calendar("program-key", 0, true, endpoints);
    EXPECT_EQ(calendar.get_today().records,
              tidewell::test::expected_calendar_records(tidewell::sample::calendar_site_page(
                  {pinned_today, pinned_today}, pinned_today)));
    // Changes the key on the existing client, so the next request is refused and leaves the 401
    // line that the log is searched for below.
    calendar.api_key("wrong-key");
    EXPECT_TRUE(calendar.get_today().records.empty());

    // The program is stopped before its log is read, so the lines of both requests are there. Exit
    // code 0 shows that it handled the signal itself and was not killed by it.
    EXPECT_EQ(program.stop(), 0);
    const auto log = program.error_output();
    EXPECT_NE(log.find("200 https://www.forexfactory.com/calendar?day=today"), std::string::npos)
        << log;
    EXPECT_NE(log.find("401"), std::string::npos) << log;
    // Neither the accepted key nor the refused one may appear in the log.
    EXPECT_EQ(log.find("program-key"), std::string::npos) << log;
    EXPECT_EQ(log.find("wrong-key"), std::string::npos) << log;
}

TEST(SubstituteProgram, RejectsBadOptionsAndDescribesItself) {
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        const char* shown;
    };
    // 70000 is a number but lies above 65535, the highest port, and 2026-02-30 has the right form
    // but does not exist, so checking the form alone is not enough. Bad options exit with 2 and
    // help with 0. Each case needs at least one argument, because the failure message prints the
    // first.
    const Case cases[] = {
        {{"--help"}, 0, "--replay DIR"},
        {{"--port", "seventy"}, 2, "--port needs a number"},
        {{"--port", "70000"}, 2, "--port needs a number"},
        {{"--today", "2026-02-30"}, 2, "--today needs a date"},
        {{"--status", "42"}, 2, "--status needs an HTTP status"},
        {{"--delay-ms"}, 2, "missing value for --delay-ms"},
        {{"--verbose"}, 2, "unknown option --verbose"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> command{TIDEWELL_SUBSTITUTE_PROGRAM};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        // Each case must make the program end by itself. Valid options would start the server,
        // which runs until it is stopped.
        const auto result = tidewell::test::run_program(command);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.arguments.front();
        // Both output streams are searched together, so the test does not fix which one a message
        // goes to.
        EXPECT_NE((result.out + result.err).find(c.shown), std::string::npos)
            << result.out << result.err;
    }
}

} // namespace
