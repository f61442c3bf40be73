// tidewell-cli and the history archive in the app's data folder (XDG_DATA_HOME, as the window
// finds it): --history prints an indicator's releases and sends nothing; a fetch writes the
// archive unless --no-archive.
#include "app/core/history/history_archive.hpp"
#include "app/core/rows/csv_export.hpp"
#include "app/core/rows/date_parsing.hpp"
#include "base/clock.hpp"
#include "child_process.hpp"
#include "cli/cli_options.hpp"
#include "cli/events_json.hpp"
#include "cli/history_output.hpp"
#include "scraper_substitute/substitute_server.hpp"
#include "support/scraping_service.hpp"
#include "support/scratch_files.hpp"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using tidewell::EventRow;

// The fixture writes this key into the settings file and two tests give it to the substitute
// server, so the program and the server hold the same one.
constexpr const char* key = "cli-history-key";

// The texts a test varies; row_of turns them into an EventRow. The date is in ISO form, an empty
// actual means the figure is not out yet, and an empty zone leaves the release without a UTC time.
struct Release {
    std::string date;
    std::string time;
    std::string event;
    std::string currency;
    std::string actual;
    std::string previous;
    std::string zone;
};

// Uses one text for both the displayed and the published form of a value, so neither can differ
// from the other in rows built here.
EventRow row_of(const Release& release) {
    EventRow row;
    row.date = release.date;
    // Parsed from the same text as row.date, so the two cannot disagree; the format has to match
    // the ISO dates the tests pass in.
    row._date = tidewell::parse_date_with_format(release.date, "%Y-%m-%d");
    row.time = release.time;
    row.event = release.event;
    row.currency = release.currency;
    row.actual = release.actual;
    row.published_actual = release.actual;
    row.previous = release.previous;
    row.published_previous = release.previous;
    row.time_zone = release.zone;
    // A row with an actual counts as better whatever the figures say, which is why each expected
    // line below ends in "better".
    row.outcome = release.actual.empty() ? tidewell::Outcome::none : tidewell::Outcome::better;
    return row;
}

// Gives each test its own data home, settings file and scraping service. The data home is set in
// this process's environment, where the program started by run_cli finds it, so tests sharing a
// process must run one after another.
class CliHistory : public ::testing::Test {
protected:
    CliHistory() {
        if (const char* before = std::getenv("XDG_DATA_HOME")) {
            // Copied into a string, because the pointer from getenv may no longer hold the old
            // value once setenv has run.
            data_home_before = before;
        }
        ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        // The temporary stream is destroyed at the end of the statement, so the file is flushed
        // and closed before a program reads it.
        std::ofstream(settings) << nlohmann::json{{"api_key", key}}.dump() << "\n";
        // A run that reaches this service gets an error instead of events, so a history command
        // that fetched by mistake would be noticed as well as counted.
        service.answer(tidewell::test::CannedAnswer{500, "no pages here"});
    }
    ~CliHistory() override {
        // A variable that was unset before is unset again and not left empty; the optional keeps
        // the two cases apart.
        if (data_home_before) {
            ::setenv("XDG_DATA_HOME", data_home_before->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }

    // Has to match the place the program derives from XDG_DATA_HOME, since the tests write the
    // archive here themselves and compare messages that contain this path.
    fs::path archive_file() const { return data.path() / "Tidewell" / "history.sqlite"; }

    // Two fetches of the oil figures (the second revises the previous value) and two
    // indicators that share a name.
    void write_archive() {
        // Archives one fetch as if it were made at noon on the given day of September 2026. The
        // ASSERT inside returns from the lambda alone, so a failed write does not stop the calls
        // after it.
        const auto write = [&](int day, const std::vector<Release>& releases) {
            // Holds until the lambda returns, so archive_fetch runs under the pinned time and the
            // fetches have a fixed order whatever the real date is.
            const base::clock::ScopedFixedTime pinned(local_days{year{2026} / 9 / day} + hours{12});
            std::vector<EventRow> rows;
            for (const auto& release : releases) {
                rows.push_back(row_of(release));
            }
            const auto report =
                tidewell::history::archive_fetch(archive_file(), "Forex Factory", rows);
            ASSERT_TRUE(report.written);
        };
        // The two CPI rows differ in currency, which makes the bare name ambiguous, and have no
        // zone, so their UTC column stays empty.
        write(3, {{"2026-09-02", "10:30am", "Crude Oil Inventories", "USD", "-4.5M", "0.1M",
                   "America/New_York"},
                  {"2026-09-02", "8:30am", "CPI y/y", "USD", "2.9%", "2.7%", ""},
                  {"2026-09-02", "10:00am", "CPI y/y", "EUR", "2.1%", "2.0%", ""}});
        // The release of 9 September is still without an actual and shows -4.5M as its previous
        // value. The release of 26 August arrives after a later one, so printing in the order of
        // archiving would put it in the wrong place.
        write(10, {{"2026-09-09", "10:30am", "Crude Oil Inventories", "USD", "", "-4.5M",
                    "America/New_York"},
                   {"2026-08-26", "10:30am", "Crude Oil Inventories", "USD", "0.1M", "-2.4M",
                    "America/New_York"}});
        // The same release again, now with its actual and with the previous value changed from
        // -4.5M to -4.3M; this is where the expected "Revised from" of -4.5M comes from.
        write(11, {{"2026-09-09", "10:30am", "Crude Oil Inventories", "USD", "1.2M", "-4.3M",
                    "America/New_York"}});
    }

    // Puts the fixture's settings and service before the test's own arguments. A test can pass a
    // second --scraper-url, as the fetch test does to reach the substitute, and relies on the
    // later one being used.
    tidewell::test::ProgramResult run_cli(std::vector<std::string> arguments) {
        std::vector<std::string> command{TIDEWELL_CLI_PROGRAM, "--settings", settings.string(),
                                         "--scraper-url", service.base_url()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return tidewell::test::run_program(command);
    }

    tidewell::test::TempFolder data;
    tidewell::test::TempFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    fs::path settings = folder.path() / "settings.json";
    std::optional<std::string> data_home_before;
    // Stands in for the scraping service and counts what reaches it.
    tidewell::test::ScrapingService service;
};

// Starts with the UTF-8 byte order mark and ends in CRLF; the comparisons are made byte by byte,
// so both have to be here.
const std::string history_header =
    "\xEF\xBB\xBF"
    "Date,Time,Event,Country,Currency,Consensus,Previous,Actual,Time zone,UTC,Revised from,"
    "Outcome\r\n";

TEST_F(CliHistory, PrintsAnIndicatorsReleasesOldestFirstWithoutARequest) {
    write_archive();
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    // The name and the currency are matched without regard to case. 10:30am in New York is 14:30
    // UTC in August and September, four hours ahead, so --time-zone utc shows 2:30pm while the UTC
    // column stays the same. The CPI release has no zone and leaves both columns empty.
    const std::vector<Case> cases = {
        {{"--history", "crude oil inventories"},
         history_header +
             "2026-08-26,10:30am,Crude Oil Inventories,,USD,,-2.4M,0.1M,America/New_York,"
             "2026-08-26T14:30:00Z,,better\r\n"
             "2026-09-02,10:30am,Crude Oil Inventories,,USD,,0.1M,-4.5M,America/New_York,"
             "2026-09-02T14:30:00Z,,better\r\n"
             "2026-09-09,10:30am,Crude Oil Inventories,,USD,,-4.3M,1.2M,America/New_York,"
             "2026-09-09T14:30:00Z,-4.5M,better\r\n"},
        {{"--history=Crude Oil Inventories", "--time-zone", "utc", "--currency", "usd"},
         history_header + "2026-08-26,2:30pm,Crude Oil Inventories,,USD,,-2.4M,0.1M,UTC,"
                          "2026-08-26T14:30:00Z,,better\r\n"
                          "2026-09-02,2:30pm,Crude Oil Inventories,,USD,,0.1M,-4.5M,UTC,"
                          "2026-09-02T14:30:00Z,,better\r\n"
                          "2026-09-09,2:30pm,Crude Oil Inventories,,USD,,-4.3M,1.2M,UTC,"
                          "2026-09-09T14:30:00Z,-4.5M,better\r\n"},
        {{"--history", "CPI y/y", "--currency", "EUR"},
         history_header + "2026-09-02,10:00am,CPI y/y,,EUR,,2.0%,2.1%,,,,better\r\n"},
    };
    for (const auto& c : cases) {
        const auto result = run_cli(c.arguments);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out, c.out) << c.arguments[0];
        // Compares just the end of the message, because the count and the name before it differ
        // between the cases; the full text is checked once below.
        EXPECT_NE(result.err.find(" from " + archive_file().string() + ".\n"), std::string::npos)
            << result.err;
    }
    // The name was asked for in lower case, yet the message gives it in the archive's spelling.
    const auto first = run_cli(cases[0].arguments);
    EXPECT_EQ(first.err, "Read 3 releases of \"Crude Oil Inventories\" (USD, Forex Factory) from " +
                             archive_file().string() + ".\n");

    const auto json = run_cli({"--history", "Crude Oil Inventories", "--format", "json"});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    // The ordered form keeps the keys as they were written, which the check of their order needs;
    // the plain json type would sort them by name.
    const auto array = nlohmann::ordered_json::parse(json.out);
    ASSERT_EQ(array.size(), 3u);
    // Oldest first puts the release of 9 September, the one with a revised previous value, last of
    // the three.
    const auto& revised = array[2];
    std::vector<std::string> keys;
    for (const auto& [name, value] : revised.items()) {
        keys.push_back(name);
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"Date", "Time", "Event", "Country", "Currency", "Consensus",
                                        "Previous", "Actual", "Impact", "Outcome", "Published",
                                        "Time zone", "UTC", "Revised from"}));
    EXPECT_EQ(revised["UTC"], "2026-09-09T14:30:00Z");
    EXPECT_EQ(revised["Revised from"], "-4.5M");
    EXPECT_EQ(revised["Published"]["Revised from"], "-4.5M");
    // A release that was not revised still has the key, with an empty text.
    EXPECT_EQ(array[0]["Revised from"], "");

    // The program was given this service's address in each run, so a count of zero shows that none
    // of them sent a request there.
    EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(CliHistory, UnknownAndAmbiguousNames) {
    struct Case {
        const char* name;
        // Says whether the archive is there before the run, and so also whether it may be there
        // afterwards.
        bool with_archive;
        std::vector<std::string> arguments;
        // A name without releases is a normal answer and ends with 0; a question that cannot be
        // answered as it was put ends with 2.
        int exit_code;
        std::string err;
    };
    const std::string unknown =
        "No releases of \"Retail Sales\" are archived in " + archive_file().string() + ".\n";
    // The case without an archive has to stay first, since an archive written for one case remains
    // for those after it.
    const std::vector<Case> cases = {
        {"no archive yet", false, {"--history", "Retail Sales"}, 0, unknown},
        {"a name the archive does not hold", true, {"--history", "Retail Sales"}, 0, unknown},
        {"another source",
         true,
         {"--history", "Crude Oil Inventories", "--source", "FX Street"},
         0,
         "No releases of \"Crude Oil Inventories\" are archived in " + archive_file().string() +
             ".\n"},
        {"both calendars",
         true,
         {"--history", "CPI y/y", "--source", "both"},
         2,
         "tidewell-cli: --history looks in one calendar's releases: --source \"Forex Factory\" "
         "or \"FX Street\", not \"both\"\nTry 'tidewell-cli --help'.\n"},
        {"two currencies",
         true,
         {"--history", "CPI y/y"},
         2,
         "tidewell-cli: \"CPI y/y\" names 2 events in the archive: \"CPI y/y\" (EUR, Forex "
         "Factory), \"CPI y/y\" (USD, Forex Factory); choose one with --currency or --source.\n"},
    };
    for (const auto& c : cases) {
        // Written once, for the first case that needs it; the later cases read the same file.
        if (c.with_archive && !fs::exists(archive_file())) {
            write_archive();
        }
        const auto result = run_cli(c.arguments);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        // Looking into an archive that does not exist must not create one.
        EXPECT_EQ(fs::exists(archive_file()), c.with_archive) << c.name;
    }
    EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(CliHistory, ADamagedArchiveIsSetAsideAndSaidSo) {
    // Nothing has made the data folder yet, and opening the stream would not create it.
    fs::create_directories(archive_file().parent_path());
    // An SQLite database begins with a fixed text, so a file of 0x02 bytes cannot be taken for
    // one, although it is neither empty nor missing.
    std::ofstream(archive_file(), std::ios::binary) << std::string(4096, '\x02');
    const auto result = run_cli({"--history", "CPI y/y"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "");
    // The name goes on after this prefix with a part the test leaves open.
    EXPECT_TRUE(
        result.err.starts_with("The history archive was set aside as history.sqlite.set-aside-"))
        << result.err;
    // After setting the file aside the program goes on as with an archive that holds nothing,
    // hence the exit code 0 and the empty output.
    EXPECT_NE(result.err.find("No releases of \"CPI y/y\" are archived"), std::string::npos)
        << result.err;
}

// More releases than the output is made of at a time, written as they are read: every one, in
// order, the JSON bytes as the array of a whole (json_text) would be, a file as standard output.
TEST_F(CliHistory, ALongHistoryIsWrittenWholeInEachForm) {
    constexpr int RELEASES = 1'300;
    std::vector<EventRow> rows;
    std::vector<std::string> dates;
    for (int n = 0; n < RELEASES; ++n) {
        // One release a week from 4 January 2001. The last has n = 1299, which is 9093 days later:
        // 27 November 2025.
        const year_month_day day{sys_days{year{2001} / 1 / 4} + days{7 * n}};
        rows.push_back(row_of({tidewell::iso_text(day), "8:30am", "Unemployment Claims", "USD",
                               std::to_string(200 + n % 50) + "K", "", "America/New_York"}));
        dates.push_back(rows.back().date);
    }
    // All releases go in with a single fetch, and the test stops here if that fails, as everything
    // below reads them back.
    ASSERT_TRUE(tidewell::history::archive_fetch(archive_file(), "Forex Factory", rows).written);

    const auto csv = run_cli({"--history", "Unemployment Claims"});
    ASSERT_EQ(csv.exit_code, 0) << csv.err;
    std::vector<std::string> csv_dates;
    // Each CRLF with text behind it starts a release line, whose first ten characters are the
    // date. The CRLF that ends the header leads to the first release, and the one at the very end
    // has nothing behind it and stops the loop.
    for (std::size_t at = csv.out.find("\r\n"); at + 2 < csv.out.size();
         at = csv.out.find("\r\n", at + 2)) {
        csv_dates.push_back(csv.out.substr(at + 2, 10));
    }
    EXPECT_EQ(csv_dates, dates);
    EXPECT_TRUE(csv.out.starts_with(history_header));
    EXPECT_EQ(csv.err, "Read 1300 releases of \"Unemployment Claims\" (USD, Forex Factory) from " +
                           archive_file().string() + ".\n");

    const auto json = run_cli({"--history", "Unemployment Claims", "--format", "json"});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    const auto array = nlohmann::ordered_json::parse(json.out);
    // Parsing keeps the order of the keys, so writing the parsed array again gives the same bytes
    // exactly when the program's pieces join up as one array would.
    EXPECT_EQ(json.out, tidewell::cli::json_text(array));
    std::vector<std::string> json_dates;
    for (const auto& release : array) {
        json_dates.push_back(release["Date"]);
    }
    EXPECT_EQ(json_dates, dates);
    // In late November New York is five hours behind UTC, so 8:30am is 13:30; the August and
    // September releases of the other tests are four hours behind.
    EXPECT_EQ(array[RELEASES - 1]["UTC"], "2025-11-27T13:30:00Z");

    // Each format is paired with what the run above printed for it, so the file is compared with
    // real output and not with a second expectation.
    for (const auto& [format, printed] :
         {std::pair{"csv", &csv.out}, std::pair{"json", &json.out}}) {
        const fs::path output = folder.path() / (std::string("claims.") + format);
        const auto written = run_cli(
            {"--history", "Unemployment Claims", "--format", format, "--output", output.string()});
        ASSERT_EQ(written.exit_code, 0) << written.err;
        EXPECT_EQ(written.out, "");
        // Read as binary so that the CRLF line ends and the byte order mark are compared as they
        // were written.
        std::ifstream in(output, std::ios::binary);
        // Compared inside EXPECT_TRUE, so a mismatch names the format and does not print two
        // histories of 1,300 releases.
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == *printed) << format;
    }
}

// The history's bytes for texts that need quoting or escaping, against the events' CSV line
// and JSON objects as the export and the fetched events' JSON write them.
TEST(CliHistoryWriter, AwkwardTextsAreQuotedAndEscapedAsTheEventsAre) {
    using tidewell::history::ArchivedRelease;
    using tidewell::history::ArchivedValue;
    // Covers the separators and quotes of CSV, the escapes of JSON, control characters, valid and
    // broken UTF-8, a text that a spreadsheet would read as a formula, a negative figure and the
    // empty text.
    const std::vector<std::string> texts = {
        "plain",
        "with, comma",
        "\"quoted\"",
        "back\\slash",
        "line\nbreak",
        "tab\tand\rreturn",
        "bell\x07",
        "del\x7f",
        "Z\xc3\xbcrich",
        "broken \xff\xfe byte",
        "=SUM(A1)",
        "-0.3%",
        "",
    };
    std::vector<ArchivedRelease> releases;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        ArchivedRelease release;
        // The same awkward text goes into the time, event, currency and zone, and below into
        // further fields, so a column that skips the quoting or escaping shows up.
        release.row = row_of({"2026-09-02", text, text, text, "-4.5M", "0.1M", text});
        release.row.country = text;
        release.row.published_consensus = text;
        release.row.impact = tidewell::Impact::high;
        release.previous = {"0.1", text, 0.1e6};
        // Every other release revised from an awkward text.
        release.first_previous = i % 2 == 0 ? release.previous : ArchivedValue{text, text, 0.2e6};
        // Indices 0, 3, 6 and so on have a UTC time. Together with the revision on odd indices
        // this gives all four combinations within the first four releases: 0 has just the time, 1
        // just the revision, 2 neither and 3 both.
        if (i % 3 == 0) {
            release.utc = sys_days{year{2026} / 9 / 2} + hours{14};
        }
        releases.push_back(std::move(release));
    }

    std::string expected_csv =
        "\xEF\xBB\xBF"
        "Date,Time,Event,Country,Currency,Consensus,Previous,Actual,Time zone,UTC,Revised from,"
        "Outcome\r\n";
    auto expected_json = nlohmann::ordered_json::array();
    for (const auto& release : releases) {
        const std::string utc = release.utc ? "2026-09-02T14:00:00Z" : "";
        // Asked of the release itself, so the CSV and the JSON expectation use the same answer.
        const bool revised = release.previous_revised();
        std::ostringstream line;
        // Holds views into the release and into utc, both of which live until the line has been
        // written.
        std::vector<std::string_view> fields;
        for (const auto column : tidewell::DISPLAY_COLUMNS) {
            fields.push_back(*release.row.field(column));
        }
        // Follows the header's order after the display columns: zone, UTC, revised from, outcome.
        // Both arms of the conditional are views, so no temporary string is made that a view could
        // outlive.
        fields.insert(fields.end(),
                      {release.row.time_zone, utc,
                       revised ? std::string_view(release.first_previous.text) : std::string_view(),
                       tidewell::label_of(release.row.outcome)});
        tidewell::write_csv_line(line, fields);
        expected_csv += line.str();

        auto object = tidewell::cli::event_object(release.row);
        // The history has no such key, while the object for a fetched event does. The keys added
        // below land at the end of their objects, where the history's JSON has them.
        object.erase("Surprise");
        object["Published"]["Revised from"] = revised ? release.first_previous.published : "";
        object["UTC"] = utc;
        object["Revised from"] = revised ? release.first_previous.text : "";
        expected_json.push_back(std::move(object));
    }

    for (const auto format :
         {tidewell::cli::OutputFormat::csv, tidewell::cli::OutputFormat::json}) {
        std::string written;
        std::size_t pieces = 0;
        // The callback collects the text and counts the calls, so the test sees both the bytes and
        // how they were handed over.
        tidewell::cli::HistoryWriter writer(format, [&](std::string_view piece) {
            written += piece;
            ++pieces;
        });
        for (const auto& release : releases) {
            writer.write(release);
        }
        writer.finish();
        EXPECT_EQ(writer.written(), releases.size());
        // All thirteen releases arrive in one call, so the writer gathers its output and does not
        // pass on each release separately.
        EXPECT_EQ(pieces, 1u);
        if (format == tidewell::cli::OutputFormat::csv) {
            EXPECT_EQ(written, expected_csv);
        } else {
            EXPECT_EQ(written, tidewell::cli::json_text(expected_json));
        }
    }

    // No release: the header alone, or an empty array.
    for (const auto& [format, expected] :
         {std::pair{tidewell::cli::OutputFormat::csv,
                    expected_csv.substr(0, expected_csv.find('\n') + 1)},
          std::pair{tidewell::cli::OutputFormat::json, std::string("[]\n")}}) {
        std::string written;
        tidewell::cli::HistoryWriter writer(format,
                                            [&](std::string_view piece) { written += piece; });
        // Called without a write before it, so finish alone has to produce the header or the
        // closed, empty array.
        writer.finish();
        EXPECT_EQ(written, expected);
    }
}

// An archive in a folder this user cannot write: read as from any other, with nothing made
// beside it and the file unchanged. Root writes anywhere, so as root the program runs as nobody.
TEST_F(CliHistory, ReadsAnArchiveInAFolderItCannotWrite) {
    write_archive();
    const std::vector<std::string> arguments{"--history", "Crude Oil Inventories"};
    // The reference run is made while the folder is still writable; the copy of the file's bytes
    // is taken after it, so nothing this run did can count as a change.
    const auto expected = run_cli(arguments);
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    const fs::path folder_of_archive = archive_file().parent_path();
    std::ifstream in(archive_file(), std::ios::binary);
    const std::string before(std::istreambuf_iterator<char>(in), {});
    // The archive has to be alone in its folder at the start, or the listing at the end would
    // prove nothing.
    ASSERT_EQ(std::distance(fs::directory_iterator(folder_of_archive), fs::directory_iterator()),
              1);

    const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto traversable =
        read_only | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(archive_file(), read_only);
    fs::permissions(folder_of_archive, traversable);
    // Lets other users read and enter the outer folder, so the program can reach the archive under
    // another user id; the owner keeps the right to write.
    fs::permissions(data.path(), traversable | fs::perms::owner_write);
    std::vector<std::string> command{TIDEWELL_CLI_PROGRAM};
    // Permission bits do not hold root back, so as root the program is started through setpriv
    // with another user and group id and without root's supplementary groups.
    if (::geteuid() == 0) {
        command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                   TIDEWELL_CLI_PROGRAM};
    }
    // Leaves out the settings and the service address that run_cli adds; the result must still
    // equal that of the run that had them.
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto result = tidewell::test::run_program(command);
    // Given back before the checks, from the outer folder inwards, so the folders can be listed
    // and removed even if an expectation fails.
    fs::permissions(data.path(), fs::perms::owner_all);
    fs::permissions(folder_of_archive, fs::perms::owner_all);
    fs::permissions(archive_file(), fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_of_archive)) {
        names.push_back(entry.path().filename().string());
    }
    // SQLite may put journal, -wal or -shm files beside a database; none may be left here.
    EXPECT_EQ(names, std::vector<std::string>{"history.sqlite"});
    std::ifstream after(archive_file(), std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(after), {}) == before);
}

// The data folder follows XDG_DATA_HOME only when it names an absolute folder.
TEST(CliHistoryDataFolder, ARelativeDataHomeIsIgnored) {
    // An empty optional records that the variable was not set, so that it can be unset again at
    // the end.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    ::setenv("HOME", "/home/tester", 1);
    // Relative, empty and unset values all lead to the folder under HOME, which is fixed above so
    // that the expected paths do not depend on who runs the test.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"/srv/data", "/srv/data/Tidewell/history.sqlite"},
        {"data", "/home/tester/.local/share/Tidewell/history.sqlite"},
        {"./data/", "/home/tester/.local/share/Tidewell/history.sqlite"},
        {"", "/home/tester/.local/share/Tidewell/history.sqlite"},
        {std::nullopt, "/home/tester/.local/share/Tidewell/history.sqlite"},
    };
    for (const auto& [data_home, expected] : cases) {
        if (data_home) {
            ::setenv("XDG_DATA_HOME", data_home->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        // Asked in this process without starting the program. EXPECT lets the loop go on after a
        // mismatch, so the variables are restored below in that case too.
        EXPECT_EQ(tidewell::history::default_history_file().string(), expected)
            << data_home.value_or("(unset)");
    }
    for (const auto& [name, value] : saved) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
}

TEST(CliHistoryArguments, HistoryTakesNoFetchOptions) {
    using namespace tidewell::cli;
    const auto parsed = parse_cli_arguments({"--history", "CPI y/y", "--source", "Forex Factory",
                                             "--currency", "usd", "--format", "json"});
    ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed));
    const auto& options = std::get<CliOptions>(parsed);
    EXPECT_EQ(options.history, "CPI y/y");
    // Records that --source was on the command line, which the value of the source alone could not
    // tell.
    EXPECT_TRUE(options.source_given);
    EXPECT_TRUE(options.archive);
    EXPECT_FALSE(std::get<CliOptions>(parse_cli_arguments({"--no-archive"})).archive);

    // The order of the options makes no difference, and a name of blanks counts as missing.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--history", "CPI y/y", "--timeframe", "week"},
         "--history reads the archive and fetches nothing; --timeframe goes with a fetch"},
        {{"--no-archive", "--history=CPI y/y"},
         "--history reads the archive and fetches nothing; --no-archive goes with a fetch"},
        {{"--history", " "}, "--history needs the name of an event, such as \"CPI m/m\""},
        {{"--no-archive=yes"}, "--no-archive takes no value"},
    };
    for (const auto& [arguments, message] : refused) {
        const auto result = parse_cli_arguments(arguments);
        // Has to stop the test on a mismatch, since std::get would throw for the other
        // alternative.
        ASSERT_TRUE(std::holds_alternative<UsageError>(result)) << message;
        EXPECT_EQ(std::get<UsageError>(result).message, message);
    }
}

// A fetch from the substitute goes into the archive, and with --no-archive it does not.
TEST_F(CliHistory, AFetchIsArchivedUnlessNoArchive) {
    tidewell::substitute::SubstituteConfig config;
    config.api_key = key;
    tidewell::substitute::SubstituteServer substitute(config);
    // Port 0 lets the system choose a free port, so the address is asked for after binding.
    substitute.bind(0);
    substitute.start();
    const std::vector<std::string> fetch{"--scraper-url", substitute.base_url(), "--source",
                                         "Forex Factory", "--timeframe",         "week"};

    // This run comes first: after the other one the archive would exist and its absence could not
    // be checked.
    auto without = fetch;
    without.push_back("--no-archive");
    const auto skipped = run_cli(without);
    ASSERT_EQ(skipped.exit_code, 0) << skipped.err;
    EXPECT_FALSE(fs::exists(archive_file()));
    // Not even the application's folder may be made when nothing is archived.
    EXPECT_FALSE(fs::exists(archive_file().parent_path()));

    const auto archived = run_cli(fetch);
    ASSERT_EQ(archived.exit_code, 0) << archived.err;
    EXPECT_EQ(archived.out, skipped.out);
    EXPECT_TRUE(archived.err.starts_with("Loaded ")) << archived.err;
    tidewell::history::OpenedArchive opened =
        tidewell::history::Archive::open_existing(archive_file());
    ASSERT_TRUE(opened.archive);
    // One release per row with a date; the CSV holds a line per row after its header.
    std::size_t rows = 0;
    // Counts the lines that begin with a year 20xx. The header does not match, as no CRLF stands
    // before it, and a row without a date is not counted.
    for (std::size_t at = archived.out.find("\r\n20"); at != std::string::npos;
         at = archived.out.find("\r\n20", at + 1)) {
        ++rows;
    }
    // Without this, an empty fetch and an empty archive would agree at zero and the test would
    // pass.
    EXPECT_GT(rows, 0u);
    EXPECT_EQ(opened.archive->release_count(), static_cast<std::int64_t>(rows));
}

// A file-size limit the archive cannot grow past: the archive is not written, and the fetch's
// events are, with the reason on standard error before the summary.
TEST_F(CliHistory, AnArchiveThatCannotBeWrittenLeavesTheFetchAlone) {
    tidewell::substitute::SubstituteConfig config;
    config.api_key = key;
    tidewell::substitute::SubstituteServer substitute(config);
    substitute.bind(0);
    substitute.start();
    // Started directly and not through run_cli, because prlimit has to be the program that runs;
    // the limit of 8192 bytes carries over to the program it starts.
    const auto limited = tidewell::test::run_program(
        {"/usr/bin/prlimit", "--fsize=8192", TIDEWELL_CLI_PROGRAM, "--settings", settings.string(),
         "--scraper-url", substitute.base_url(), "--source", "Forex Factory", "--timeframe",
         "month"});
    EXPECT_EQ(limited.exit_code, 0) << limited.err;
    EXPECT_TRUE(limited.out.starts_with("\xEF\xBB\xBF"
                                        "Date,Time,"));
    EXPECT_TRUE(limited.err.starts_with("The fetched events were not archived: ")) << limited.err;
    // The line break before the word shows that the summary begins its own line after the reason.
    EXPECT_NE(limited.err.find("\nLoaded "), std::string::npos) << limited.err;
}

} // namespace
