/*
 * Runs the command-line program as a child process and checks its exit code, standard output,
 * standard error and files. A fixture starts a substitute scraping server in the test process,
 * writes a settings file with the matching key and points each run at that server, so a request
 * travels from the CLI to the server and comes back as CSV, JSON or calendar text. Expected rows
 * are built from the same sample events the pages are made from, then compared with the parsed
 * output. The server's log and request count are shared over a whole test, so tests compare them
 * before and after a run. Tests of arguments, linked libraries and process limits start the
 * program without the fixture.
 */
#include "base/clock.hpp"
#include "child_process.hpp"
#include "sample_pages/page_zone.hpp"
#include "sample_pages/sample_events.hpp"
#include "scraper_substitute/substitute_server.hpp"
#include "support/fixtures.hpp"
#include "support/ics_reading.hpp"
#include "support/scraping_service.hpp"
#include "support/scratch_files.hpp"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace {

using namespace std::chrono;
using tidewell::sample::DaySpan;

// The server's configuration and the default settings file both use this key, so ordinary runs are
// accepted. Tests that write another key expect a 401.
constexpr const char* key = "cli-test-key";
// The currencies the widget source lists by default. Expected rows for that source are filtered
// with this set, while the calendar site's rows are not. The views point at string literals, so
// they stay valid for the whole run.
const std::set<std::string_view> widget_currencies = {"USD", "EUR", "GBP", "JPY",
                                                      "AUD", "CAD", "CHF", "NZD"};

// Zero padding gives every part a fixed width, so for four-digit years comparing two results as
// strings orders them as dates: "2026-03-02" sorts before "2026-03-10". Tests below rely on that.
// The text takes ten characters and a terminator, which fits the buffer.
std::string iso(year_month_day day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

// A substitute generating pages around the machine's real date, which is also the date the
// CLI reads (it runs as its own process, so its clock cannot be pinned).
class CliAgainstSubstitute : public ::testing::Test {
protected:
    // The server receives a callback that uses the mutex and the log, so both must exist before it
    // does; the member order below ensures that. The body runs once all members are built, which
    // lets it use the folder for the settings file. The server is bound and started here, so its
    // address is usable by the time a test body asks for it.
    CliAgainstSubstitute()
        : server(config(), [this](std::string_view line) {
            // The server can log a request while the test's thread copies the log, so both sides
            // take this lock.
            std::lock_guard lock(mutex);
            log.emplace_back(line);
        }) {
        server.bind(0);
        server.start();
        write_settings("settings.json", key);
        // The fetches' history archive goes into a folder of the test, not the user's.
        ::setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
    }

    static tidewell::substitute::SubstituteConfig config() {
        tidewell::substitute::SubstituteConfig settings;
        settings.api_key = key;
        return settings;
    }

    // Dumping through the JSON library escapes whatever the key holds. The temporary stream closes
    // at the end of its statement, so the file is complete before the path is returned and a child
    // process can read it. An existing file of that name is overwritten.
    std::filesystem::path write_settings(const std::string& name, const std::string& api_key) {
        const auto path = folder / name;
        std::ofstream(path) << nlohmann::json{{"api_key", api_key}}.dump() << "\n";
        return path;
    }

    // Builds the full command line: program, settings file, service address, then the caller's
    // arguments. Leaving out the settings or the scraper gives the fixture's own file and server.
    // As --scraper-url is always passed, a test of an address taken from the settings file has to
    // build its command itself.
    tidewell::test::ProgramResult run_cli(std::vector<std::string> arguments,
                                          std::optional<std::filesystem::path> settings = {},
                                          std::optional<std::string> scraper = {}) {
        std::vector<std::string> command{TIDEWELL_CLI_PROGRAM, "--settings",
                                         (settings ? *settings : folder / "settings.json"),
                                         "--scraper-url", scraper.value_or(server.base_url())};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return tidewell::test::run_program(command);
    }

    // Returns a copy made under the lock, so callers can loop over it while the server goes on
    // logging. The log is never cleared; to see one run's requests, take its size beforehand and
    // look at what follows.
    std::vector<std::string> logged() {
        std::lock_guard lock(mutex);
        return log;
    }

    // Declared before the server, as is the log: members are built in this order and destroyed in
    // reverse, so both outlive the server whose callback uses them.
    std::mutex mutex;
    std::vector<std::string> log;
    tidewell::substitute::SubstituteServer server;
    tidewell::test::TempFolder scratch;
    // Initialised from the scratch folder, so it must stay declared after it.
    const std::filesystem::path folder = scratch.path();
    // Kept apart from the settings folder, so an archive written during a fetch doesn't appear
    // when a test lists that folder. Each test gets a new one and so begins without earlier
    // history.
    tidewell::test::TempFolder data_home;
};

// The header stays one unsplit line, so its comparison also covers column order. Rows are split
// into fields.
struct CsvTable {
    std::string header;
    std::vector<std::vector<std::string>> rows;
};

// The CLI's CSV: byte-order mark, CRLF after every line. The sample data holds no commas or
// quotes, so fields split at commas.
CsvTable read_csv(const std::string& text) {
    // The checks here are EXPECT because the ASSERT macros return without a value and can't be
    // used in a function that returns a table. After a failed check the code must therefore be
    // able to carry on.
    CsvTable table;
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF")) << text.substr(0, 40);
    std::string_view rest(text);
    // The text may be shorter than the mark, as when the CLI wrote nothing. Removing more
    // characters than a view holds is undefined, so the count is capped at its size.
    rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
    while (!rest.empty()) {
        const auto end = rest.find("\r\n");
        EXPECT_NE(end, std::string_view::npos) << "a line without CRLF";
        // Without a line end there is no position to advance to, so reading stops. The failure is
        // already recorded by the check above.
        if (end == std::string_view::npos) {
            break;
        }
        const std::string line(rest.substr(0, end));
        rest.remove_prefix(end + 2);
        // An empty header means that no header has been read yet, so the first non-empty line
        // becomes the header.
        if (table.header.empty()) {
            table.header = line;
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream stream(line);
        // Splitting with getline yields no field after a final comma: "a,b," gives only "a" and
        // "b".
        for (std::string field; std::getline(stream, field, ',');) {
            fields.push_back(field);
        }
        // Adds the empty last field that the loop above can't produce, so "a,b," counts as three
        // fields. Rows without an Actual value end this way and would otherwise come up one column
        // short.
        if (!line.empty() && line.back() == ',') {
            fields.emplace_back();
        }
        table.rows.push_back(fields);
    }
    return table;
}

// One run of the CLI and the sample days it should return. The widget flag decides two things
// about the expected rows: whether they are limited to the widget's currencies, and which of a
// release's names they carry.
struct TimeframeCase {
    const char* source;
    const char* timeframe;
    bool widget;
    DaySpan days; // the sample events expected
    std::vector<std::string> extra;
};

TEST_F(CliAgainstSubstitute, FetchesBothSourcesForEveryTimeFrame) {
    const year_month_day today = base::clock::local_today();
    const sys_days today_days{today};
    // Subtracting weekdays counts forward around the week and gives 0 to 6 days, so the result is
    // the latest Sunday up to today. On a Wednesday the difference is 3; on a Sunday it is 0.
    const sys_days sunday = today_days - (weekday{today_days} - Sunday);
    // The same for Monday. On a Sunday the difference is 6, so the week that began six days ago is
    // still the current one.
    const sys_days monday = today_days - (weekday{today_days} - Monday);
    const year_month this_month = today.year() / today.month();
    // The last day is resolved from the calendar, so months of 28 to 31 days, leap Februaries
    // included, need no special case.
    const DaySpan month_days{this_month / 1, year_month_day{this_month / last}};
    // A specific window inside the current year: the widget's dates carry no year.
    const DaySpan window{today.year() / February / 25, today.year() / March / 3};
    const std::vector<std::string> window_arguments{"--start", iso(window.first), "--end",
                                                    iso(window.last)};

    // The two sources disagree on what a week is: FX Street's runs from Monday to Sunday, Forex
    // Factory's from Sunday to Saturday. On a Sunday the two windows therefore share only that
    // day. Today and month mean the same days for both.
    const TimeframeCase cases[] = {
        {"FX Street", "today", true, {today, today}, {}},
        {"FX Street", "week", true, {year_month_day{monday}, year_month_day{monday + days{6}}}, {}},
        {"FX Street", "month", true, month_days, {}},
        {"FX Street", "specific", true, window, window_arguments},
        {"Forex Factory", "today", false, {today, today}, {}},
        {"Forex Factory",
         "week",
         false,
         {year_month_day{sunday}, year_month_day{sunday + days{6}}},
         {}},
        {"Forex Factory", "month", false, month_days, {}},
        {"Forex Factory", "specific", false, window, window_arguments},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.timeframe);
        std::vector<std::string> arguments{"--source", c.source, "--timeframe", c.timeframe};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = run_cli(arguments);
        // Stops the test here, since output of a failed run can't be parsed and would only add
        // misleading failures.
        ASSERT_EQ(result.exit_code, 0) << result.err;

        // A vector rather than a set, so the comparison below also checks the order of the rows
        // and any repeated ones.
        std::vector<std::pair<std::string, std::string>> expected; // (date, event)
        for (const auto& event : tidewell::sample::sample_events(c.days, today)) {
            // Calendar-site rows are all expected. Widget rows are expected only for its default
            // currencies, and under the name the widget uses for the release.
            if (!c.widget || widget_currencies.contains(event.release->currency)) {
                expected.emplace_back(
                    iso(event.day),
                    std::string(c.widget ? tidewell::sample::widget_name(*event.release)
                                         : event.release->title));
            }
        }
        const auto table = read_csv(result.out);
        EXPECT_EQ(table.header, "Date,Time,Event,Country,Currency,Consensus,Previous,Actual");
        std::vector<std::pair<std::string, std::string>> seen;
        for (const auto& row : table.rows) {
            // Must be fatal, because the next line indexes into the row. Column 0 is the date and
            // column 2 the event.
            ASSERT_EQ(row.size(), 8u);
            seen.emplace_back(row[0], row[2]);
        }
        EXPECT_EQ(seen, expected);
        // The events go to standard output and the summary to standard error, so redirected output
        // stays pure data. The count must agree with the rows just compared.
        EXPECT_NE(result.err.find("Loaded " + std::to_string(expected.size()) + " events from " +
                                  c.source),
                  std::string::npos)
            << result.err;
    }
}

// Where the requests go: --scraper-url, else the settings file's "scraper_url", else the
// address built in (which these tests never reach).
TEST_F(CliAgainstSubstitute, ScrapingServiceAddressFromTheSettingsFileOrTheCommandLine) {
    // When the saved address has no value, the key is left out of the settings file altogether,
    // which differs from writing an empty one.
    struct Case {
        const char* what;
        std::optional<std::string> saved; // the file's "scraper_url"
        std::vector<std::string> arguments;
        int exit_code;
        std::string err_start; // the start of a line of standard error
        bool reaches_server;
    };
    // Stands for a service that can't be reached. Used as the saved address, it shows which of the
    // two addresses was taken: a run that succeeds must have used the one from the command line.
    const std::string refused = tidewell::test::refused_base_url();
    const Case cases[] = {
        {"the file's address", server.base_url() + "/", {}, 0, "Loaded ", true},
        {"--scraper-url over the file's",
         refused,
         {"--scraper-url", server.base_url()},
         0,
         "Loaded ",
         true},
        {"the file's address, refused", refused, {}, 1, "Fetch failed: ", false},
        {"a file address that is not http(s)",
         "ftp://" + server.base_url().substr(7),
         {},
         1,
         "Fetch failed: Invalid scraping service address in " + (folder / "file.json").string() +
             ": it must start with http:// or https://.",
         false},
        {"--scraper-url that is not http(s)",
         std::nullopt,
         {"--scraper-url", "file:///tmp/x"},
         2,
         "tidewell-cli: --scraper-url \"file:///tmp/x\" is not a scraping service address: it must "
         "start with http:// or https://",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json settings{{"api_key", key}};
        if (c.saved) {
            settings["scraper_url"] = *c.saved;
        }
        // The same file is rewritten for each case, and opening it for writing empties it first,
        // so no address is left from the case before.
        const auto file = folder / "file.json";
        std::ofstream(file) << settings.dump() << "\n";
        // Built by hand because run_cli always adds --scraper-url, which would hide the address in
        // the file.
        std::vector<std::string> command{TIDEWELL_CLI_PROGRAM, "--settings", file.string()};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        // The log grows over all cases, so only its growth during this run tells whether the
        // request arrived.
        const std::size_t logged_before = logged().size();
        const auto result = tidewell::test::run_program(command);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        // Accepts the text at the very start of standard error or right after a line break, so
        // other lines may come before it but a match in the middle of a line doesn't count.
        EXPECT_TRUE(result.err.starts_with(c.err_start) ||
                    result.err.find("\n" + c.err_start) != std::string::npos)
            << result.err;
        EXPECT_EQ(logged().size() > logged_before, c.reaches_server) << result.err;
    }
}

TEST_F(CliAgainstSubstitute, BothSourcesGiveOneRowPerEventInCsvAndJson) {
    const year_month_day today = base::clock::local_today();
    const DaySpan window{today.year() / February / 25, today.year() / March / 3};
    // The source's value sits at index 1. The last part of this test overwrites that element, so
    // keep it there when adding arguments.
    const std::vector<std::string> request{"--source", "both",          "--timeframe",
                                           "specific", "--start",       iso(window.first),
                                           "--end",    iso(window.last)};
    // Every sample event once, under the calendar site's name; the widget lists the majors.
    std::multiset<std::vector<std::string>> expected; // date, event, sources
    // A multiset keeps equal entries, so its size is also the number of rows to expect. A release
    // in a widget currency must appear as one row naming both sources, not as two rows.
    for (const auto& event : tidewell::sample::sample_events(window, today)) {
        expected.insert({iso(event.day), std::string(event.release->title),
                         widget_currencies.contains(event.release->currency)
                             ? "Forex Factory, FX Street"
                             : "Forex Factory"});
    }
    // With no sample events in the window, an empty output would match and the test would prove
    // nothing.
    ASSERT_FALSE(expected.empty());

    const auto csv = run_cli(request);
    ASSERT_EQ(csv.exit_code, 0) << csv.err;
    const auto table = read_csv(csv.out);
    EXPECT_EQ(table.header, "Date,Time,Event,Country,Currency,Consensus,Previous,Actual");
    for (const auto& row : table.rows) {
        EXPECT_EQ(row.size(), 8u);
    }
    // The CSV has no sources column, so here only the number of rows shows that shared releases
    // were merged. The JSON below checks which sources each row has.
    EXPECT_EQ(table.rows.size(), expected.size());
    EXPECT_NE(csv.err.find("Loaded " + std::to_string(expected.size()) +
                           " events from Forex Factory and FX Street."),
              std::string::npos)
        << csv.err;

    auto json_request = request;
    json_request.insert(json_request.end(), {"--format", "json"});
    const auto json = run_cli(json_request);
    ASSERT_EQ(json.exit_code, 0) << json.err;
    std::multiset<std::vector<std::string>> seen;
    // The ordered JSON type keeps keys as they were written. The plain type sorts them by name,
    // and the checks for the first and last key would then say nothing about the CLI's order.
    for (const auto& object : nlohmann::ordered_json::parse(json.out)) {
        EXPECT_EQ(object.items().begin().key(), "Date");
        EXPECT_EQ(std::prev(object.end()).key(), "Sources");
        // Collected into a multiset, so this comparison covers the rows and their sources but not
        // their order.
        seen.insert({object["Date"].get<std::string>(), object["Event"].get<std::string>(),
                     object["Sources"].get<std::string>()});
    }
    EXPECT_EQ(seen, expected);

    // One source alone writes no "Sources".
    auto site_request = json_request;
    site_request[1] = "Forex Factory";
    const auto site = run_cli(site_request);
    ASSERT_EQ(site.exit_code, 0) << site.err;
    for (const auto& object : nlohmann::ordered_json::parse(site.out)) {
        EXPECT_FALSE(object.contains("Sources"));
    }
}

// Three exports are compared: two equal runs of both sources, then the calendar site alone. UIDs
// must depend on the release and not on the run or on the sources asked for, since calendar
// programs recognise an event they already hold by its UID.
TEST_F(CliAgainstSubstitute, CalendarExportGivesOneEventPerReleaseWithUidsThatRepeat) {
    const year_month_day today = base::clock::local_today();
    const DaySpan window{today.year() / February / 25, today.year() / March / 3};
    const std::vector<std::string> request{
        "--source",        "both",  "--timeframe",    "specific", "--start",
        iso(window.first), "--end", iso(window.last), "--format", "ics"};
    // An event's summary is expected to be its currency, a space and the calendar site's title.
    // Equal summaries can occur on different days, hence a multiset.
    std::multiset<std::string> expected;
    for (const auto& event : tidewell::sample::sample_events(window, today)) {
        expected.insert(std::string(event.release->currency) + " " +
                        std::string(event.release->title));
    }
    ASSERT_FALSE(expected.empty());

    // Maps each UID to its summary. Inserting into the map fails when a UID is already present,
    // which is how a repeated UID is reported.
    const auto uids_and_summaries = [](const tidewell::test::ProgramResult& result) {
        std::map<std::string, std::string> found;
        const auto read = tidewell::test::read_ics(result.out);
        for (const auto& event : read.at("events")) {
            EXPECT_TRUE(found.emplace(event.at("uid"), event.at("summary")).second)
                << "UID twice: " << event.at("uid");
        }
        return found;
    };
    const auto first = run_cli(request);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const auto both = uids_and_summaries(first);
    // Drops the UIDs, whose values aren't known in advance, and keeps the summaries with their
    // repeats for the comparison.
    std::multiset<std::string> summaries;
    for (const auto& [uid, summary] : both) {
        summaries.insert(summary);
    }
    // A release both calendars list is one event.
    EXPECT_EQ(summaries, expected);

    // Exported again, the same releases carry the same UIDs.
    const auto second = run_cli(request);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    // Compares whole maps, so a UID that moved to a different release fails as well as one that
    // changed.
    EXPECT_EQ(uids_and_summaries(second), both);

    // The calendar site alone names its releases as the merged view did.
    auto site_request = request;
    site_request[1] = "Forex Factory";
    const auto site = run_cli(site_request);
    ASSERT_EQ(site.exit_code, 0) << site.err;
    // Only one direction is checked: each of the site's releases must be found in the merged
    // export under the same UID and with the same summary.
    for (const auto& [uid, summary] : uids_and_summaries(site)) {
        const auto found = both.find(uid);
        // Fatal because the iterator is dereferenced on the next line.
        ASSERT_NE(found, both.end()) << uid;
        EXPECT_EQ(found->second, summary);
    }
}

// One source failing isn't a failed run: the exit code stays 0, the other source's rows are
// written and the summary names what went wrong. The source is written "Both" here and "both"
// elsewhere, so either form must be accepted. The widget page is asked for through the substitute,
// so the expected reason is a 404 answer and not a refused connection.
TEST_F(CliAgainstSubstitute, BothSourcesWithOneFailedWriteTheOthersRowsAndNameTheFailure) {
    const auto result =
        run_cli({"--source", "Both", "--timeframe", "specific", "--start", "2026-03-02", "--end",
                 "2026-03-06", "--widget-url", "http://127.0.0.1:9/nowhere", "--format", "json"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto array = nlohmann::ordered_json::parse(result.out);
    // An empty array would pass the loop below without checking a single row.
    EXPECT_FALSE(array.empty());
    for (const auto& object : array) {
        EXPECT_EQ(object["Sources"], "Forex Factory");
    }
    EXPECT_NE(result.err.find("Loaded " + std::to_string(array.size()) +
                              " events from Forex Factory. FX Street failed: Error fetching "
                              "HTML content: 404"),
              std::string::npos)
        << result.err;
}

// Fetches one window as CSV, as JSON and into a file, and holds the three against each other, so
// the CSV from the first run is the reference for the rest.
TEST_F(CliAgainstSubstitute, WritesJsonWithTheDisplayKeysAndTheImpactKeysAndToAFile) {
    const std::vector<std::string> request{"--source", "Forex Factory", "--timeframe",
                                           "specific", "--start",       "2026-01-05",
                                           "--end",    "2026-01-09"};
    const auto csv = run_cli(request);
    ASSERT_EQ(csv.exit_code, 0) << csv.err;
    const auto rows = read_csv(csv.out).rows;
    ASSERT_FALSE(rows.empty());

    auto json_request = request;
    json_request.insert(json_request.end(), {"--format", "json"});
    const auto json = run_cli(json_request);
    ASSERT_EQ(json.exit_code, 0) << json.err;
    const auto array = nlohmann::ordered_json::parse(json.out);
    // Fatal because the loop below uses the same index for rows and objects. It also relies on
    // both formats listing the events in the same order.
    ASSERT_EQ(array.size(), rows.size());
    // The first eight are the CSV's columns under the same names; the others exist only in JSON.
    // The order matters, as the list is compared with the keys in the order they were written.
    const std::vector<std::string> keys{"Date",      "Time",      "Event",   "Country", "Currency",
                                        "Consensus", "Previous",  "Actual",  "Impact",  "Outcome",
                                        "Published", "Time zone", "Surprise"};
    for (std::size_t index = 0; index < rows.size(); ++index) {
        std::vector<std::string> object_keys;
        std::vector<std::string> values;
        for (const auto& [name, value] : array[index].items()) {
            object_keys.push_back(name);
            // Only the eight display values are read as strings. Reading "Published", an object,
            // or "Surprise", a null here, as a string would throw.
            if (object_keys.size() <= 8) {
                values.push_back(value.get<std::string>());
            }
        }
        EXPECT_EQ(object_keys, keys);
        // The display values must be the same text as in the CSV row, so neither format may
        // reformat them.
        EXPECT_EQ(values, rows[index]);
        EXPECT_TRUE(array[index]["Impact"].is_string());
        EXPECT_TRUE(array[index]["Outcome"].is_string());
        std::vector<std::string> published_keys;
        for (const auto& [name, value] : array[index]["Published"].items()) {
            published_keys.push_back(name);
            EXPECT_TRUE(value.is_string()) << name;
        }
        EXPECT_EQ(published_keys, (std::vector<std::string>{"Consensus", "Previous", "Actual"}));
        EXPECT_EQ(array[index]["Time zone"], "America/New_York"); // the zone the sample pages state
        // One release of each indicator in the archive is no history to measure against.
        EXPECT_TRUE(array[index]["Surprise"].is_null());
    }

    auto file_request = request;
    const auto output = folder / "events.csv";
    file_request.insert(file_request.end(), {"--output", output.string()});
    const auto to_file = run_cli(file_request);
    ASSERT_EQ(to_file.exit_code, 0) << to_file.err;
    // With --output the events go to the file alone and standard output stays empty.
    EXPECT_EQ(to_file.out, "");
    // Compares the whole content, so the file must have the byte-order mark and line ends that
    // standard output has.
    EXPECT_EQ(tidewell::test::read_file(output), csv.out);

    // The output path is the last argument, so replacing the last element aims the same request at
    // a folder that doesn't exist. That is a failed write, which exits with 1, and not an argument
    // error.
    file_request.back() = (folder / "no-such-folder" / "events.csv").string();
    const auto unwritable = run_cli(file_request);
    EXPECT_EQ(unwritable.exit_code, 1);
    EXPECT_NE(unwritable.err.find("Cannot write "), std::string::npos) << unwritable.err;
}

TEST_F(CliAgainstSubstitute, ImpactAndCurrencyListsKeepTheMatchingRows) {
    const std::vector<std::string> week{"--source", "Forex Factory", "--timeframe",
                                        "week",     "--format",      "json"};
    // The unfiltered run supplies the rows from which the expected ones are picked, so the test
    // needs no knowledge of which impacts the current week holds.
    const auto all = run_cli(week);
    ASSERT_EQ(all.exit_code, 0) << all.err;
    auto filtered_request = week;
    // Mixed case checks that both lists ignore case. The word none stands for rows whose impact is
    // empty, as the condition below spells out. Values within a list are alternatives, while the
    // two lists must both match.
    filtered_request.insert(filtered_request.end(),
                            {"--impact", "HIGH,none", "--currency", "usd,eur"});
    const auto filtered = run_cli(filtered_request);
    ASSERT_EQ(filtered.exit_code, 0) << filtered.err;

    // Whole objects are kept in their original order, so filtering may neither change a row nor
    // reorder the rest.
    auto expected = nlohmann::ordered_json::array();
    for (const auto& object : nlohmann::ordered_json::parse(all.out)) {
        const auto impact = object["Impact"].get<std::string>();
        const auto currency = object["Currency"].get<std::string>();
        if ((impact == "High" || impact.empty()) && (currency == "USD" || currency == "EUR")) {
            expected.push_back(object);
        }
    }
    const auto kept = nlohmann::ordered_json::parse(filtered.out);
    EXPECT_EQ(kept, expected);
    // Together with the next check this shows that the filter did some work: at least one row
    // stayed and at least one was dropped.
    EXPECT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), nlohmann::ordered_json::parse(all.out).size());

    // The CSV keeps its columns.
    auto csv_request = filtered_request;
    // Removes elements 4 and 5, which are "--format" and "json", and leaves the filters after
    // them. Without a format the CLI writes CSV. The positions depend on the first request's
    // layout, so adding an argument before them means changing these numbers.
    csv_request.erase(csv_request.begin() + 4, csv_request.begin() + 6);
    const auto csv = run_cli(csv_request);
    ASSERT_EQ(csv.exit_code, 0) << csv.err;
    const auto table = read_csv(csv.out);
    EXPECT_EQ(table.header, "Date,Time,Event,Country,Currency,Consensus,Previous,Actual");
    EXPECT_EQ(table.rows.size(), kept.size());

    // One unknown level spoils the whole list even though "high" is valid. It is an argument
    // error, so nothing reaches standard output.
    const auto unknown = run_cli({"--impact", "high,severe"});
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("unknown impact level \"severe\""), std::string::npos)
        << unknown.err;
}

// The widget's volatility column is each row's impact in the week and range views, so the
// impact list works for FX Street as for the calendar site.
TEST_F(CliAgainstSubstitute, WidgetRowsCarryTheirImpactAndPassTheImpactList) {
    for (const char* timeframe : {"week", "month"}) {
        SCOPED_TRACE(timeframe);
        // No source is given, so these runs also rely on the widget being the default.
        const std::vector<std::string> request{"--timeframe", timeframe, "--format", "json"};
        const auto all = run_cli(request);
        ASSERT_EQ(all.exit_code, 0) << all.err;
        const auto rows = nlohmann::ordered_json::parse(all.out);
        auto expected = nlohmann::ordered_json::array();
        // Gathers each distinct level once, for the checks that the names are the known ones or
        // empty.
        std::set<std::string> levels;
        for (const auto& object : rows) {
            const auto impact = object["Impact"].get<std::string>();
            levels.insert(impact);
            if (impact == "High") {
                expected.push_back(object);
            }
        }
        // Every sample release but a holiday has a volatility level.
        EXPECT_TRUE(levels.contains("Low") || levels.contains("Medium") || levels.contains("High"))
            << all.out;
        for (const auto& level : levels) {
            EXPECT_TRUE(level == "High" || level == "Medium" || level == "Low" || level.empty())
                << level;
        }
        auto high_request = request;
        high_request.insert(high_request.end(), {"--impact", "high"});
        const auto high = run_cli(high_request);
        ASSERT_EQ(high.exit_code, 0) << high.err;
        EXPECT_EQ(nlohmann::ordered_json::parse(high.out), expected);
        // A week may hold no High release, and then both sides are empty and equal. Only the month
        // is sure to test the filter with real rows.
        if (std::string_view(timeframe) == "month") {
            // Payrolls and the rate decisions come every month.
            EXPECT_FALSE(expected.empty());
        }
    }
}

TEST_F(CliAgainstSubstitute, AllCurrenciesKeepsTheWidgetsOtherCurrenciesToo) {
    // Taken without --all-currencies, this is the default view. The second request differs from it
    // by that flag alone.
    const std::vector<std::string> month{"--timeframe", "month", "--format", "json"};
    const auto majors = run_cli(month);
    ASSERT_EQ(majors.exit_code, 0) << majors.err;
    auto every_request = month;
    every_request.push_back("--all-currencies");
    const auto every = run_cli(every_request);
    ASSERT_EQ(every.exit_code, 0) << every.err;

    // The rows of the default currencies are picked out in order and must equal the default view
    // exactly, so the flag may add rows but not change or reorder the others.
    auto majors_within_every = nlohmann::ordered_json::array();
    std::set<std::string> others;
    for (const auto& object : nlohmann::ordered_json::parse(every.out)) {
        const auto currency = object["Currency"].get<std::string>();
        // Checks the form of each code, three capital letters, because the other currencies aren't
        // listed in this test.
        EXPECT_EQ(currency.size(), 3u) << currency;
        EXPECT_TRUE(std::ranges::all_of(currency, [](char c) { return c >= 'A' && c <= 'Z'; }))
            << currency;
        if (widget_currencies.contains(currency)) {
            majors_within_every.push_back(object);
        } else {
            others.insert(currency);
        }
    }
    const auto kept = nlohmann::ordered_json::parse(majors.out);
    EXPECT_EQ(majors_within_every, kept);
    for (const auto& object : kept) {
        EXPECT_TRUE(widget_currencies.contains(object["Currency"].get<std::string>()));
    }
    // China's trade balance comes every month.
    EXPECT_TRUE(others.contains("CNY")) << every.out;
}

// The widget writes its times in the zone its address asks for, and the rows name that zone: in
// UTC, the rows of India's page are those of the default Eastern page.
TEST_F(CliAgainstSubstitute, WidgetTimeZoneIsAskedForAndNamedByTheRows) {
    const year_month_day today = base::clock::local_today();
    // Wide enough to leave whole days after the first and last are cut off in the UTC comparison
    // further down.
    const year_month_day first = today.year() / February / 23;
    const year_month_day last = today.year() / March / 8;
    const std::vector<std::string> request{"--timeframe", "specific", "--start",  iso(first),
                                           "--end",       iso(last),  "--format", "json"};
    const auto with = [&request](std::vector<std::string> more) {
        auto arguments = request;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    // Returns the requests logged after the given position, so each run is checked only against
    // its own.
    const auto addresses_since = [this](std::size_t seen) {
        const auto lines = logged();
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(seen),
                                        lines.end());
    };
    // Timed rows in UTC whose UTC day lies inside the window both pages cover whole.
    const auto inner_utc_rows = [&](const std::string& out) {
        // The first and last days are left out because zones begin their days at different
        // moments. Midnight in India is 18:30 UTC of the day before, while midnight in New York is
        // 05:00 UTC, or 04:00 in summer time, so at the edges one page can hold releases that the
        // other lacks.
        std::set<std::string> rows;
        for (const auto& object : nlohmann::ordered_json::parse(out)) {
            const std::string date = object["Date"];
            // Rows without a clock time don't carry the UTC zone and are skipped here. The dates
            // compare as strings because they are zero-padded, and both bounds are exclusive.
            if (object["Time zone"] == "UTC" && iso(first) < date && date < iso(last)) {
                rows.insert(date + " " + object["Time"].get<std::string>() + " " +
                            object["Event"].get<std::string>() + " " +
                            object["Currency"].get<std::string>());
            }
        }
        return rows;
    };

    // Taken before the run, as the log also holds whatever was requested earlier.
    std::size_t seen = logged().size();
    const auto eastern = run_cli(request);
    ASSERT_EQ(eastern.exit_code, 0) << eastern.err;
    for (const auto& line : addresses_since(seen)) {
        EXPECT_NE(line.find("&timezone=Eastern%20Standard%20Time&"), std::string::npos) << line;
    }
    // Turns the Eastern page's times into UTC. This is the yardstick: the same releases read from
    // India's page must give the same UTC rows.
    const auto eastern_utc = run_cli(with({"--time-zone", "utc"}));
    ASSERT_EQ(eastern_utc.exit_code, 0) << eastern_utc.err;
    const auto expected = inner_utc_rows(eastern_utc.out);
    ASSERT_FALSE(expected.empty());

    // The Windows name and the IANA name of one zone must lead to the same request and the same
    // rows.
    for (const char* zone : {"India Standard Time", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        seen = logged().size();
        const auto india = run_cli(with({"--widget-time-zone", zone}));
        ASSERT_EQ(india.exit_code, 0) << india.err;
        const auto addresses = addresses_since(seen);
        // Fatal, since an empty list would let the loop below pass without looking at an address.
        ASSERT_FALSE(addresses.empty());
        for (const auto& line : addresses) {
            EXPECT_NE(line.find("&timezone=India%20Standard%20Time&"), std::string::npos) << line;
        }
        const auto rows = nlohmann::ordered_json::parse(india.out);
        ASSERT_FALSE(rows.empty());
        for (const auto& object : rows) {
            // Either spelling given on the command line ends up as this one name, the older IANA
            // name of Asia/Kolkata.
            EXPECT_EQ(object["Time zone"], "Asia/Calcutta") << object.dump();
        }
        // Guards against the zone being asked for but ignored: the rows as published must differ
        // from the Eastern ones.
        EXPECT_NE(rows, nlohmann::ordered_json::parse(eastern.out));

        const auto india_utc = run_cli(with({"--widget-time-zone", zone, "--time-zone", "utc"}));
        ASSERT_EQ(india_utc.exit_code, 0) << india_utc.err;
        EXPECT_EQ(inner_utc_rows(india_utc.out), expected);
    }
}

// "8:30am" as minutes since midnight; no value for times that are not clock times.
std::optional<int> twelve_hour_minutes(const std::string& time) {
    int hour = 0;
    int minute = 0;
    // Two characters and a terminator, matching the %2s that fills it.
    char half[3] = {};
    // All three parts must be read. "8:30am" gives 8, 30 and "am", while a text such as "All Day"
    // fails at the first number and gives no value.
    if (std::sscanf(time.c_str(), "%d:%2d%2s", &hour, &minute, half) != 3) {
        return std::nullopt;
    }
    // The remainder turns hour 12 into 0 before the afternoon's twelve hours are added. So
    // "12:05am" is 5, "8:30am" is 510 and "12:05pm" is 725.
    return hour % 12 * 60 + minute + (std::string(half) == "pm" ? 12 * 60 : 0);
}

TEST_F(CliAgainstSubstitute, TimeZoneOptionRewritesClockTimesAndTheirDates) {
    // New York is 14 hours behind Tokyo in January: releases from 10am on move to the next day,
    // so Tokyo's 5th to 8th hold New York's of the 4th from 10am and not the 8th's from 10am.
    const std::vector<std::string> published_request{
        "--source",   "Forex Factory", "--timeframe", "specific", "--start",
        "2026-01-04", "--end",         "2026-01-08",  "--format", "json"};
    const std::vector<std::string> tokyo_request{
        "--source", "Forex Factory", "--timeframe", "specific", "--start",     "2026-01-05",
        "--end",    "2026-01-08",    "--format",    "json",     "--time-zone", "Asia/Tokyo"};
    // The New York run starts one day earlier than the Tokyo run, because late releases of the 4th
    // belong to Tokyo's 5th.
    const auto published = run_cli(published_request);
    const auto tokyo = run_cli(tokyo_request);
    ASSERT_EQ(published.exit_code, 0) << published.err;
    ASSERT_EQ(tokyo.exit_code, 0) << tokyo.err;
    const auto before = nlohmann::json::parse(published.out);
    const auto after = nlohmann::json::parse(tokyo.out);
    // The expected rows are worked out from the New York run by plain arithmetic, independently of
    // the CLI's own conversion. A row keeps everything but its time, date and zone.
    nlohmann::json expected = nlohmann::json::array();
    std::size_t moved = 0;
    std::size_t left_out = 0;
    for (const auto& row : before) {
        EXPECT_EQ(row["Time zone"], "America/New_York");
        const auto time = twelve_hour_minutes(row["Time"]);
        const std::string date = row["Date"];
        // Rows without a clock time can't be shifted, so they keep their date and zone. Those of
        // the 4th are left out, since that day lies before the Tokyo window.
        if (!time) {
            if (date >= "2026-01-05") {
                expected.push_back(row);
            }
            continue;
        }
        // Fourteen hours as minutes. For "6:30pm", 1110 + 840 = 1950: hour 32 of the day count
        // becomes 8, the minutes stay 30, and 1950 less a day's 1440 is 510, before noon, so the
        // text is "8:30am" on the next day.
        const int shifted = *time + 14 * 60;
        char shifted_time[16];
        // A remainder of 0 is written as 12, so "10:00am" becomes 1440 minutes and then "12:00am".
        // The half of the day is taken from the minutes within the day, not from the running
        // total.
        std::snprintf(shifted_time, sizeof shifted_time, "%d:%02d%s",
                      (shifted / 60 % 12 == 0) ? 12 : shifted / 60 % 12, shifted % 60,
                      shifted % (24 * 60) < 12 * 60 ? "am" : "pm");
        // Going through a day count lets the added day carry over month and year ends. The largest
        // shifted value is 1439 + 840 = 2279 minutes, so a date moves by no more than one day.
        const sys_days day = sys_days{year{std::stoi(date.substr(0, 4))} /
                                      std::stoi(date.substr(5, 2)) / std::stoi(date.substr(8, 2))} +
                             days{shifted / (24 * 60)};
        auto moved_row = row;
        moved_row["Time"] = shifted_time;
        moved_row["Date"] = iso(year_month_day{day});
        moved_row["Time zone"] = "Asia/Tokyo";
        const std::string shown_date = moved_row["Date"];
        // The window applies to the date shown in Tokyo, so it is tested after the shift and not
        // on the published date.
        if (shown_date < "2026-01-05" || "2026-01-08" < shown_date) {
            // Rows of the 4th before 10am are dropped as well but not counted. The counter covers
            // only rows published inside the window that Tokyo's dates push out of it.
            left_out += date >= "2026-01-05";
            continue;
        }
        // Adds 1 when the shift passed midnight. The check at the end uses it to show that dates
        // really changed.
        moved += shifted >= 24 * 60;
        expected.push_back(moved_row);
    }
    EXPECT_EQ(after, expected);
    // This count and the next prove that the sample data exercised both edges; without them the
    // comparison could pass on rows that never crossed midnight.
    EXPECT_GT(moved, 0u);
    EXPECT_GT(left_out, 0u) << "New York's 8th from 10am is Tokyo's 9th";
}

TEST_F(CliAgainstSubstitute, TimeZoneOptionMakesTheDatesDaysOfThatZone) {
    const year_month_day today = base::clock::local_today();
    // The days are in the middle of the month, so the neighbouring days needed for another zone
    // are on the same month page and cost no second request.
    const year_month_day first = today.year() / December / 14;
    const year_month_day last = today.year() / December / 16;
    for (const char* zone : {"Europe/Berlin", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        const auto before = server.request_count();
        const auto result =
            run_cli({"--source", "Forex Factory", "--timeframe", "specific", "--start", iso(first),
                     "--end", iso(last), "--format", "json", "--time-zone", zone});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        // The month page covers the 13th and the 17th in New York as well.
        EXPECT_EQ(server.request_count() - before, 1u);
        // Date, name and currency are compared without regard to order. A multiset keeps releases
        // that would otherwise collapse into one entry.
        std::multiset<std::string> rows;
        for (const auto& object : nlohmann::json::parse(result.out)) {
            rows.insert(object["Date"].get<std::string>() + " " +
                        object["Event"].get<std::string>() + " " +
                        object["Currency"].get<std::string>());
        }
        std::multiset<std::string> expected;
        // The sample helper picks the events whose day in the given zone lies in the window, so
        // releases from New York's neighbouring days are expected too.
        for (const auto& zoned : tidewell::sample::events_in_zone({first, last}, today, zone)) {
            expected.insert(iso(zoned.event.day) + " " + std::string(zoned.event.release->title) +
                            " " + std::string(zoned.event.release->currency));
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(rows, expected);
    }
}

TEST_F(CliAgainstSubstitute, WidgetJsonKeepsPublishedTextsAndLeavesUntimedRowsInAnyZone) {
    const year_month_day today = base::clock::local_today();
    const DaySpan window{today.year() / February / 25, today.year() / March / 3};
    // The widget writes "24h" or "n/a" for the releases without a clock time.
    std::set<std::string> untimed_events;
    std::set<std::string> timed_events;
    // Sorts the release names into those with a clock time and those without. The conditional
    // picks one of the two sets by reference, so the insert changes the set itself.
    for (const auto& event : tidewell::sample::sample_events(window, today)) {
        const bool untimed = event.release->time_kind != tidewell::sample::TimeKind::at_time;
        (untimed ? untimed_events : timed_events)
            .insert(std::string(tidewell::sample::widget_name(*event.release)));
    }
    const std::vector<std::string> request{
        "--source",        "FX Street", "--timeframe",    "specific", "--start",
        iso(window.first), "--end",     iso(window.last), "--format", "json"};
    const auto published = run_cli(request);
    auto utc_request = request;
    utc_request.insert(utc_request.end(), {"--time-zone", "utc"});
    const auto utc = run_cli(utc_request);
    ASSERT_EQ(published.exit_code, 0) << published.err;
    ASSERT_EQ(utc.exit_code, 0) << utc.err;
    const auto before = nlohmann::ordered_json::parse(published.out);
    const auto after = nlohmann::ordered_json::parse(utc.out);
    // The UTC days hold other timed rows (New York's evenings move a day on), but the same
    // untimed ones, kept as published.
    std::vector<nlohmann::ordered_json> untimed_before;
    std::vector<nlohmann::ordered_json> untimed_after;
    for (const auto& row : before) {
        // The published texts must equal the row's own display values, in this key order, since
        // ordered JSON objects compare in sequence.
        const nlohmann::ordered_json texts = {{"Consensus", row["Consensus"]},
                                              {"Previous", row["Previous"]},
                                              {"Actual", row["Actual"]}};
        EXPECT_EQ(row["Published"], texts) << row.dump();
        const std::string event = row["Event"];
        // Exactly one of the two sets may hold the name. A name in both would make it impossible
        // to tell from the name whether a row is untimed, and a name in neither isn't a sample
        // release of this window.
        ASSERT_NE(untimed_events.contains(event), timed_events.contains(event)) << event;
        if (untimed_events.contains(event)) {
            // The placeholder time the CLI writes for a widget release without a clock time.
            EXPECT_EQ(row["Time"], "00:00:00");
            untimed_before.push_back(row);
        }
    }
    for (const auto& row : after) {
        if (untimed_events.contains(row["Event"].get<std::string>())) {
            untimed_after.push_back(row);
        } else {
            // A row with a clock time must have been converted, whichever day it came from.
            EXPECT_EQ(row["Time zone"], "UTC") << row.dump();
        }
    }
    EXPECT_FALSE(untimed_before.empty());
    // Whole rows are compared, zone included, so --time-zone must leave no trace on a release
    // without a clock time.
    EXPECT_EQ(untimed_after, untimed_before);
}

TEST_F(CliAgainstSubstitute, ASpecificWindowOverThreeMonthsCostsThreeRequests) {
    const auto before = server.request_count();
    // The last day of January to the first of March touches three months although it is only 30
    // days long. The two dates are in different notations, and both must be accepted.
    const auto result = run_cli({"--source", "Forex Factory", "--timeframe", "specific", "--start",
                                 "2026-01-31", "--end", "03/01/2026"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(server.request_count() - before, 3u);
    // The months are requested side by side: the log holds each once, in any order.
    std::vector<std::string> months;
    for (const auto& line : logged()) {
        // Cuts out the path and month: "/calendar?month=" has 16 characters and "jan.2026" has 8,
        // which makes 24. A line without that text is kept whole, so an unexpected request shows
        // up in the failed comparison.
        const auto at = line.find("/calendar?month=");
        months.push_back(at == std::string::npos ? line : line.substr(at, 24));
    }
    // Sorting removes the chance order of parallel requests. The order is alphabetical, so
    // February comes before January.
    std::sort(months.begin(), months.end());
    EXPECT_EQ(months,
              (std::vector<std::string>{"/calendar?month=feb.2026", "/calendar?month=jan.2026",
                                        "/calendar?month=mar.2026"}));

    const auto rows = read_csv(result.out).rows;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.size(),
              tidewell::sample::sample_events({year{2026} / January / 31, year{2026} / March / 1},
                                              base::clock::local_today())
                  .size());
    // The first and last rows have the window's first and last dates, so the months must be joined
    // in calendar order whichever answer came first.
    EXPECT_EQ(rows.front()[0], "2026-01-31");
    EXPECT_EQ(rows.back()[0], "2026-03-01");
}

TEST_F(CliAgainstSubstitute, RefusedAndFailedFetchesExitWithOne) {
    // Settings and scraper without a value mean the fixture's own, as in run_cli.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::optional<std::filesystem::path> settings;
        std::optional<std::string> scraper;
        std::string message;
    };
    // The first entry writes wrong.json while the table is being built, and the second only names
    // it, so that file exists before any run starts. A key of a single space counts as no key and
    // gets its own message, different from that of a missing file.
    const Case cases[] = {
        {"wrong key, calendar site",
         {"--source", "Forex Factory"},
         write_settings("wrong.json", "wrong-key"),
         {},
         "Fetch failed: Error fetching HTML content: 401"},
        {"wrong key, widget",
         {"--timeframe", "week"},
         folder / "wrong.json",
         {},
         "Fetch failed: Error fetching HTML content: 401"},
        {"no settings file",
         {},
         folder / "missing.json",
         {},
         "Fetch failed: An API key is required. There is no settings file at " +
             (folder / "missing.json").string() +
             "; name a file holding {\"api_key\": \"...\"} with --settings FILE."},
        {"settings file without a key",
         {},
         write_settings("blank.json", " "),
         {},
         "Fetch failed: An API key is required. The settings file " +
             (folder / "blank.json").string() +
             " holds none; name a file holding {\"api_key\": \"...\"} with --settings FILE."},
        {"nothing listening",
         {"--source", "Forex Factory", "--timeframe", "month"},
         {},
         tidewell::test::refused_base_url(),
         "Fetch failed: An error occurred: "},
    };
    for (const auto& c : cases) {
        const auto result = run_cli(c.arguments, c.settings, c.scraper);
        EXPECT_EQ(result.exit_code, 1) << c.what;
        EXPECT_EQ(result.out, "") << c.what;
        // The reason once, as the only line: the clients' console lines wait for --verbose.
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << c.what << ": " << result.err;
        // One line break means one line: the reason isn't printed a second time by the code that
        // fetches.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.err.find("Settings tab"), std::string::npos) << result.err;
    }
}

// An end before the start is a bad argument, told before anything is sent. Without --start
// the window starts today.
TEST_F(CliAgainstSubstitute, EndBeforeStartIsABadArgumentAndSendsNothing) {
    // The dates are compared as days and not as text: the second case mixes notations, and as
    // strings "03/02/2026" would sort before "2026-02-28". The last case needs no start, since
    // 2000 is before any current date.
    const std::vector<std::vector<std::string>> cases = {
        {"--timeframe", "specific", "--start", "2026-03-02", "--end", "2026-03-01"},
        {"--source", "Forex Factory", "--timeframe", "specific", "--start", "03/02/2026", "--end",
         "2026-02-28"},
        {"--timeframe", "specific", "--end", "2000-01-01"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        const auto before = server.request_count();
        const auto result = run_cli(arguments);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "tidewell-cli: --end must be on or after the start date\n"
                              "Try 'tidewell-cli --help'.\n");
        // An unchanged count shows that the check comes before the first paid request.
        EXPECT_EQ(server.request_count(), before);
    }
    // The same day at both ends is a window of one day.
    const auto one_day =
        run_cli({"--timeframe", "specific", "--start", "2026-03-02", "--end", "03/02/2026"});
    // Both notations name the same day, so equal ends must pass, which fixes the limit at before
    // and not at or before.
    EXPECT_EQ(one_day.exit_code, 0) << one_day.err;
}

TEST_F(CliAgainstSubstitute, VerboseAddsTheClientsConsoleLinesBeforeTheFinalLine) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::optional<std::string> scraper;
        std::string console_line; // the client's line, also the reason in the final line
    };
    const Case cases[] = {
        {"wrong key", {"--source", "Forex Factory"}, {}, "Error fetching HTML content: 401"},
        {"nothing listening", {}, tidewell::test::refused_base_url(), "An error occurred: "},
    };
    // Both cases use the wrong key. It makes no difference to the second, whose connection fails
    // before a key could be judged.
    const auto wrong_key = write_settings("wrong.json", "wrong-key");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto arguments = c.arguments;
        arguments.push_back("--verbose");
        const auto result = run_cli(arguments, wrong_key, c.scraper);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, "");
        std::vector<std::string> lines;
        std::stringstream stream(result.err);
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        // The calendar-site reader also warns about the empty page it was left with.
        ASSERT_GE(lines.size(), 2u) << result.err;
        EXPECT_EQ(lines.front().rfind(c.console_line, 0), 0u) << lines.front();
        // The final line must repeat the client's line in full after its prefix, so the two can't
        // drift apart in wording.
        EXPECT_EQ(lines.back(), "Fetch failed: " + lines.front());
    }

    const auto loaded = run_cli({"--verbose"});
    EXPECT_EQ(loaded.exit_code, 0) << loaded.err;
    // When the fetch succeeds, --verbose puts nothing in front of the summary.
    EXPECT_EQ(loaded.err.rfind("Loaded ", 0), 0u) << loaded.err;
}

// Needs neither server nor settings file, because an argument error must end the program before it
// uses either.
TEST(CliArguments, BadArgumentsExitWithTwoAndPointToTheHelp) {
    // Covers values in the wrong case, impossible or day-first dates, a start date without the
    // specific timeframe, values given to plain flags, missing values and unknown options.
    // "Factory" is a real entry in the time zone database but names no place, so it must be
    // refused like an invented zone.
    const std::vector<std::vector<std::string>> cases = {
        {"--timeframe", "Today"},
        {"--timeframe", "weekly"},
        {"--source", "Investing"},
        {"--format", "xml"},
        {"--timeframe", "specific", "--start", "2026-02-30"},
        {"--timeframe", "specific", "--end", "31/12/2026"},
        {"--start", "2026-01-05"},
        {"--api-key", "secret"},
        {"--verbose=yes"},
        {"--all-currencies=yes"},
        {"--quiet"},
        {"--output"},
        {"--time-zone", "Mars/Olympus"},
        {"--time-zone", ""},
        {"--time-zone", "Etc/Unknown"},
        {"--time-zone", "Factory"},
        {"--widget-time-zone", "Nowhere Standard Time"},
        {"--widget-time-zone", "Mars/Olympus"},
        {"--widget-time-zone", "Factory"},
        {"--widget-time-zone"},
        {"--history", "CPI m/m", "--format", "ics"},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> command{TIDEWELL_CLI_PROGRAM};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto result = tidewell::test::run_program(command);
        EXPECT_EQ(result.exit_code, 2) << arguments.front();
        EXPECT_EQ(result.out, "") << arguments.front();
        // The error, then where the usage is: "tidewell-cli: ...", "Try 'tidewell-cli --help'."
        const auto break_at = result.err.find('\n');
        // Fatal because the text after the break is cut out below, and that position must exist.
        ASSERT_NE(break_at, std::string::npos) << result.err;
        EXPECT_EQ(result.err.rfind("tidewell-cli: ", 0), 0u) << result.err;
        // There must be some text between the program's name and the end of the line, so a bare
        // prefix doesn't pass as an error message.
        EXPECT_GT(break_at, std::string_view("tidewell-cli: ").size()) << result.err;
        // Compares all that follows the first line, so the pointer to the help is the second and
        // last line.
        EXPECT_EQ(result.err.substr(break_at + 1), "Try 'tidewell-cli --help'.\n") << result.err;
    }
}

// Asking for help is a success: exit code 0 and the text on standard output, unlike the pointer
// after a bad argument. The options are listed by hand, so a new one is checked only once it is
// added here.
TEST(CliArguments, HelpDescribesEveryOption) {
    const auto result = tidewell::test::run_program({TIDEWELL_CLI_PROGRAM, "--help"});
    EXPECT_EQ(result.exit_code, 0);
    for (const char* option :
         {"--source", "--timeframe", "--start", "--end", "--format", "--output", "--settings",
          "--scraper-url", "--calendar-url", "--widget-url", "--verbose", "--impact", "--currency",
          "--time-zone", "--all-currencies", "--widget-time-zone", "--help"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
}

// The command-line tool carries the fetching core itself and loads no widget library.
TEST(CliProgram, LoadsTheClientsButNoQtLibrary) {
    // The ldd tool also lists the libraries that other libraries pull in, so an indirect
    // dependency is found too.
    const auto result = tidewell::test::run_program({"/usr/bin/ldd", TIDEWELL_CLI_PROGRAM});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    for (const char* needed : {"liborrery.so", "libquillon.so", "libcurl", "libgumbo"}) {
        EXPECT_NE(result.out.find(needed), std::string::npos) << needed << " in\n" << result.out;
    }
    // Matching only the beginning of the name catches each Qt module and version.
    for (const char* unwanted : {"libQt", "libapp.so"}) {
        EXPECT_EQ(result.out.find(unwanted), std::string::npos) << unwanted << " in\n"
                                                                << result.out;
    }
}

// A calendar-site range needs one paid request per month: beyond 24 the CLI refuses before
// sending any, unless --max-requests allows that many.
TEST_F(CliAgainstSubstitute, LongCalendarSiteRangeIsRefusedUnlessAllowed) {
    // January 2024 to January 2026 is 12 + 12 + 1 = 25 calendar months, one more than the default
    // limit of 24.
    const std::vector<std::string> range{"--source", "Forex Factory", "--timeframe", "specific",
                                         "--start",  "2024-01-01",    "--end",       "2026-01-31"};
    struct Case {
        std::vector<std::string> extra;
        int exit_code;
        std::string err;
        std::size_t requests;
    };
    // A refusal is an argument error and sends nothing. The option is given once as two arguments
    // and once with an equals sign, and a limit equal to the need is enough.
    const Case cases[] = {
        {{},
         2,
         "tidewell-cli: this range needs 25 requests to the scraping service, more than the 24 "
         "allowed; give --max-requests 25 to send them\n",
         0},
        {{"--max-requests", "3"},
         2,
         "tidewell-cli: this range needs 25 requests to the scraping service, more than the 3 "
         "allowed; give --max-requests 25 to send them\n",
         0},
        {{"--max-requests=25"}, 0, "", 25},
    };
    for (const auto& c : cases) {
        auto arguments = range;
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto before = server.request_count();
        const auto result = run_cli(arguments);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        EXPECT_EQ(server.request_count() - before, c.requests);
        // The texts are compared only for refusals. An allowed run writes its rows and a summary,
        // which the table doesn't describe.
        if (c.exit_code != 0) {
            EXPECT_EQ(result.err, c.err);
            EXPECT_EQ(result.out, "");
        }
    }

    // Zero, negative numbers, words, trailing letters and an empty value are all refused with the
    // same message, rather than being read as some number or as no limit.
    for (const char* bad : {"0", "-3", "many", "12x", ""}) {
        auto arguments = range;
        arguments.insert(arguments.end(), {"--max-requests", bad});
        const auto result = run_cli(arguments);
        EXPECT_EQ(result.exit_code, 2) << bad;
        EXPECT_NE(result.err.find("--max-requests takes a whole number"), std::string::npos)
            << result.err;
    }
}

// Directory order is unspecified, so the names are sorted to make two listings comparable. Hidden
// files are listed as well, so a leftover temporary file can't escape notice.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// --output replaces the file only once the whole export is written: a file-size limit below a
// month's export (the signal left at its default, which kills) leaves the old file and no
// temporary file. The limit also bounds the captured error output, which stays below it.
TEST_F(CliAgainstSubstitute, OutputFileIsReplacedWholeOrLeftAsItWas) {
    const auto output = folder / "events.csv";
    const std::string old_bytes = "old export\n";
    std::ofstream(output, std::ios::binary) << old_bytes;
    // An unusual mode, so that the check after the replacement can tell whether the new file took
    // over the old one's permissions.
    std::filesystem::permissions(output, std::filesystem::perms(0640));
    // Taken after the old export was written, so the list holds it, and any further name later on
    // is a leftover.
    const auto names_before = names_in(folder);

    // The prlimit tool sets the limit and then runs the CLI, which inherits it. Exceeding it
    // raises a signal that ends a process by default, so an ordinary exit with 1 and a message
    // means the CLI deals with that signal. With --no-archive the export is not joined by an
    // archive write under the same limit.
    const auto limited = tidewell::test::run_program(
        {"/usr/bin/prlimit", "--fsize=1024", TIDEWELL_CLI_PROGRAM, "--settings",
         (folder / "settings.json").string(), "--scraper-url", server.base_url(), "--timeframe",
         "month", "--output", output.string(), "--no-archive"});
    EXPECT_EQ(limited.exit_code, 1);
    EXPECT_TRUE(limited.err.starts_with("Cannot write " + output.string() + ": File too large"))
        << limited.err;
    // The failed run must leave the earlier export byte for byte as it was.
    EXPECT_EQ(tidewell::test::read_file(output), old_bytes);
    EXPECT_EQ(names_in(folder), names_before);

    const auto written = run_cli({"--output", output.string()});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows. Joined up, the D and a of "Date" would become part of the last escape.
    EXPECT_TRUE(tidewell::test::read_file(output).starts_with("\xEF\xBB\xBF"
                                                              "Date,Time,"));
    EXPECT_EQ(std::filesystem::status(output).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(names_in(folder), names_before);

    // A device is written in place, never replaced by a file.
    const auto to_device = run_cli({"--output", "/dev/null"});
    EXPECT_EQ(to_device.exit_code, 0) << to_device.err;
    // Had the export been renamed over the path, it would now be a regular file.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// Events that never arrive are a failure: standard output on a full disk, closed, and an
// --output that is a full device.
TEST_F(CliAgainstSubstitute, AFailedWriteOfTheEventsExitsWithOne) {
    struct Case {
        const char* what;
        std::string redirection; // of the shell that starts the CLI
        std::vector<std::string> arguments;
        std::string message;
    };
    // Writes to /dev/full always fail for lack of space, which gives a full disk without filling
    // one. The redirection ">&-" starts the CLI with its standard output closed, so writing there
    // reports a bad descriptor.
    const Case cases[] = {
        {"standard output on a full disk",
         ">/dev/full",
         {},
         "Cannot write the events to standard output: No space left on device"},
        {"standard output closed",
         ">&-",
         {},
         "Cannot write the events to standard output: Bad file descriptor"},
        {"--output on a full disk",
         "",
         {"--output", "/dev/full"},
         "Cannot write /dev/full: No space left on device"},
    };
    for (const Case& c : cases) {
        // The shell applies the redirection and then exec replaces it with the CLI, so the exit
        // code and the errors are the CLI's own. The lone "sh" fills $0, and the words after it
        // become "$@", which passes each on unsplit.
        std::vector<std::string> command{"/bin/sh",
                                         "-c",
                                         "exec \"$@\" " + c.redirection,
                                         "sh",
                                         TIDEWELL_CLI_PROGRAM,
                                         "--settings",
                                         (folder / "settings.json").string(),
                                         "--scraper-url",
                                         server.base_url()};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const auto result = tidewell::test::run_program(command);
        EXPECT_EQ(result.exit_code, 1) << c.what;
        // An exact match, so no summary of loaded events may appear when the events were not
        // delivered.
        EXPECT_EQ(result.err, c.message + "\n") << c.what;
    }
}

// The soft and hard core-file limits of the running process whose command line holds `marker`.
std::string core_limits_of_process_with(const std::string& marker) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        // Only the directories named by a number are processes; /proc holds much else.
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // The arguments in this file are separated by zero bytes, which are turned into spaces so
        // that the command reads as one line of text.
        std::string command = tidewell::test::read_file(entry.path() / "cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        // The marker alone could match another program that was given the same path, so the CLI's
        // name must appear as well.
        if (command.find(marker) == std::string::npos ||
            command.find("tidewell-cli") == std::string::npos) {
            continue;
        }
        std::istringstream limits(tidewell::test::read_file(entry.path() / "limits"));
        for (std::string line; std::getline(limits, line);) {
            if (line.starts_with("Max core file size")) {
                // The label "Max core file size" is 18 characters long. What follows it is the
                // soft limit, the hard limit and the unit, so "0 0 bytes" gives "0 0".
                std::istringstream fields(line.substr(18));
                std::string soft;
                std::string hard;
                fields >> soft >> hard;
                return soft + " " + hard;
            }
        }
    }
    // An ordinary text in place of an error, so a failed search shows up clearly in the caller's
    // comparison with "0 0".
    return "no such process";
}

// Seen from the service while the CLI waits for its answer: core files are off, even when the
// CLI was started with them allowed.
TEST(CliProcess, RunsWithCoreFilesOff) {
    const tidewell::test::TempFolder folder;
    const auto settings = folder.path() / "settings.json";
    std::ofstream(settings) << "{\"api_key\": \"core-test-key\"}\n";
    tidewell::test::ScrapingService service;
    std::string limits;
    // The handler runs while the CLI is waiting for its answer, which guarantees that the process
    // still exists in /proc. The settings path serves as the marker because it is in a temporary
    // folder of this test and appears on the command line.
    service.answer_with([&](const tidewell::test::ScrapeRequest&, httplib::Response& response) {
        limits = core_limits_of_process_with(settings.string());
        // An error answer ends the run without needing a page, which is why exit code 1 is
        // expected below.
        response.status = 503;
    });
    // Starts the CLI with core files fully allowed. Otherwise a limit of 0 inherited from the
    // environment would pass the test without the CLI doing anything.
    const auto result = tidewell::test::run_program(
        {"/usr/bin/prlimit", "--core=unlimited:unlimited", TIDEWELL_CLI_PROGRAM, "--settings",
         settings.string(), "--scraper-url", service.base_url()});
    EXPECT_EQ(result.exit_code, 1) << result.err;
    // Soft and hard limit must both be 0. With only the soft one lowered, the process could raise
    // it again.
    EXPECT_EQ(limits, "0 0");
}

} // namespace
