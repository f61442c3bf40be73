// The last-fetch cache text: what is written reads back whole, and nothing else reads.
#include "app/core/fetch/fetch_cache.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tidewell {
namespace {

using namespace std::chrono;

constexpr CalendarDate day_of(int y, unsigned m, unsigned d) {
    return CalendarDate{year{y}, month{m}, std::chrono::day{d}};
}

// The tests below depend on this exact content: they address the rows by index and search the
// written text for values such as 151K or the fetch moment, so a change here has to be followed
// there.
CachedFetch sample() {
    EventRow full;
    full.date = "2026-03-10";
    full.time = "8:30am";
    full.event = "Non-Farm Employment Change";
    full.country = "United States";
    full.currency = "USD";
    full.consensus = "151K";
    full.previous = "160K";
    // Empty although a published text exists, so reading back must keep the two fields apart and
    // not fill one from the other.
    full.actual = "";
    full._date = day_of(2026, 3, 10);
    full.impact = Impact::high;
    full.outcome = Outcome::better;
    full.published_actual = "143K";
    full.published_consensus = "151K";
    full.published_previous = "160K";
    full.time_zone = "America/New_York";
    full.indicator_id = "6171";
    full.sources = RowSources::both;
    full.widget_actual = "150K";
    full.widget_event = "Nonfarm Payrolls";
    // The \x1f escape ends at the N, which is no hexadecimal digit. JSON does not allow this
    // control character raw in a string, so the row also checks that it is escaped and restored.
    full.widget_identity = "name USD\x1fNonfarm Payrolls";
    // Has no date, zone or currency, which must come back just as unset, and its name holds
    // quotes, angle brackets and a letter outside ASCII.
    EventRow sparse;
    sparse.event = "Bank Holiday \"Día\" <b>";
    sparse.time = "All Day";
    sparse.country = "España";
    EventRow untimed; // a widget row without a time: its 00:00:00 stands for none
    untimed.date = "2026-03-11";
    untimed.time = "00:00:00";
    untimed.event = "FOMC Member Speaks";
    untimed._date = day_of(2026, 3, 11);
    untimed.time_zone = "America/New_York";
    untimed.untimed = true;
    return CachedFetch{{"Forex Factory", "Specific dates", day_of(2026, 3, 1), day_of(2026, 3, 31)},
                       sys_seconds{seconds{1773139320}},
                       {full, sparse, untimed}};
}

TEST(FetchCache, WrittenTextReadsBackWhole) {
    const CachedFetch cache = sample();
    EXPECT_EQ(decode_fetch_cache(encode_fetch_cache(cache)), cache);
    // Files written before rows were marked untimed, or kept their calendar ids and sources, lack
    // those members; their rows read as timed, without an id and from one source.
    auto old_file = nlohmann::json::parse(encode_fetch_cache(cache));
    // Erasing strips the member and also tells how many were there: 1 for the row that sets it, 0
    // for the others. So this checks too that a default value is not written at all.
    for (auto& row : old_file["rows"]) {
        EXPECT_EQ(row.erase("untimed"), row["event"] == "FOMC Member Speaks" ? 1u : 0u);
        for (const char* member :
             {"indicator_id", "sources", "widget_actual", "widget_event", "widget_identity"}) {
            EXPECT_EQ(row.erase(member), row["event"] == "Non-Farm Employment Change" ? 1u : 0u)
                << member;
        }
    }
    CachedFetch expected = cache;
    expected.rows[2].untimed = false;
    expected.rows[0].indicator_id.clear();
    expected.rows[0].sources = RowSources::single;
    expected.rows[0].widget_actual.clear();
    expected.rows[0].widget_event.clear();
    expected.rows[0].widget_identity.clear();
    EXPECT_EQ(decode_fetch_cache(old_file.dump()), expected);

    // A relative frame has no start or end, and here there are no rows; both the missing dates and
    // the empty list must survive.
    CachedFetch relative = cache;
    relative.view = {"FX Street", "Today", std::nullopt, std::nullopt};
    relative.rows.clear();
    EXPECT_EQ(decode_fetch_cache(encode_fetch_cache(relative)), relative);
}

TEST(FetchCache, TextThatIsNotUtf8IsWrittenReadably) {
    CachedFetch cache = sample();
    // C3 opens a two-byte UTF-8 sequence, but a space follows, so the byte is invalid. It comes
    // back as U+FFFD, the bytes EF BF BD, and the text around it stays.
    cache.rows[0].event = "Bad \xC3 byte";
    const CachedFetch read = decode_fetch_cache(encode_fetch_cache(cache));
    EXPECT_EQ(read.rows[0].event, "Bad \xEF\xBF\xBD byte");
    EXPECT_EQ(read.rows[1], cache.rows[1]);
}

TEST(FetchCache, EveryCutOfTheTextIsRefused) {
    const std::string text = encode_fetch_cache(sample());
    // The last bytes are the closing brace and a line break; any shorter cut is damaged.
    for (std::size_t size = 0; size + 2 < text.size(); ++size) {
        // A shortened text must not pass as a cache with fewer rows. The cuts start at the empty
        // text, and taking them from a view avoids copying it each time.
        EXPECT_THROW(decode_fetch_cache(std::string_view(text).substr(0, size)), FetchCacheError)
            << size;
    }
}

TEST(FetchCache, ForeignOrDamagedTextIsRefusedWithItsReason) {
    const std::string good = encode_fetch_cache(sample());
    // Works on a copy, so the cases do not affect one another, and changes the first match only:
    // of the two rows in America/New_York, one loses its zone.
    auto edited = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        // If the text is missing this records which one, and the replace below then throws
        // std::out_of_range, so a case cannot run on unedited text.
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        std::string name;
        std::string text;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"empty", "", "not JSON"},
        {"garbage", "\x01\xff{{", "not JSON"},
        {"a list", "[1, 2]", "not a JSON object"},
        {"the key file", R"({"api_key": "abc"})", "not in this program's format"},
        {"another format", edited("tidewell last fetch", "tidewell settings"),
         "not in this program's format"},
        {"a later version", edited("\"version\": 1", "\"version\": 2"), "another version"},
        {"a version as text", edited("\"version\": 1", "\"version\": \"1\""), "another version"},
        {"no rows", edited("\"rows\"", "\"lines\""), "no rows"},
        {"rows not a list",
         R"({"format": "tidewell last fetch", "version": 1, "source": "FX Street",
             "time_frame": "Today", "start": null, "end": null, "fetched_at": 1, "rows": {}})",
         "rows is not a list"},
        {"a number for a value", edited("\"151K\"", "151"), "consensus is not text"},
        {"a row without its zone", edited("\"time_zone\": \"America/New_York\"", "\"zone\": \"\""),
         "no time_zone"},
        {"a day that does not exist", edited("\"day\": \"2026-03-10\"", "\"day\": \"2026-02-30\""),
         "day is not a date"},
        {"a start in another form",
         edited("\"start\": \"2026-03-01\"", "\"start\": \"03/01/2026\""), "start is not a date"},
        {"a negative moment", edited("\"fetched_at\": 1773139320", "\"fetched_at\": -5"),
         "fetched_at is not a moment"},
        {"a moment as text", edited("\"fetched_at\": 1773139320", "\"fetched_at\": \"10:42\""),
         "fetched_at is not a moment"},
        {"untimed as text", edited("\"untimed\": true", "\"untimed\": \"yes\""),
         "untimed is not true or false"},
        {"a row that is text", edited("\"rows\": [", "\"rows\": [\"row\", "), "not an object"},
    };
    for (const Case& c : cases) {
        // Caught by hand because the message is needed as well as the type; an exception of
        // another type escapes and fails the test.
        try {
            decode_fetch_cache(c.text);
            ADD_FAILURE() << c.name << ": read";
        } catch (const FetchCacheError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

// Nesting is refused as soon as it passes the bound: the first case used to overflow the stack
// (the error text dumped the value recursively), the second to take seconds and gigabytes.
TEST(FetchCache, DeepNestingIsRefusedAtOnce) {
    // The brackets are balanced, so this is well-formed JSON and the depth has to be the ground
    // for refusing it.
    const std::string deep_version = R"({"format": "tidewell last fetch", "version": )" +
                                     std::string(100000, '[') + std::string(100000, ']') + "}";
    // Never closed, so a parser reading to the end would find broken JSON; the expected message
    // shows that the depth bound stops it first.
    const std::string open_lists(8 * 1024 * 1024, '[');
    for (const std::string* text : {&deep_version, &open_lists}) {
        // A steady clock does not jump when the system time is set, so the limit below measures
        // elapsed time alone.
        const auto start = std::chrono::steady_clock::now();
        try {
            decode_fetch_cache(*text);
            ADD_FAILURE() << "read";
        } catch (const FetchCacheError& error) {
            EXPECT_EQ(std::string(error.what()), "the saved events are damaged (nested too deep)");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    // A version of another kind is named by its kind, not dumped.
    const std::string long_version =
        R"({"format": "tidewell last fetch", "version": ")" + std::string(100000, 'x') + "\"}";
    try {
        decode_fetch_cache(long_version);
        ADD_FAILURE() << "read";
    } catch (const FetchCacheError& error) {
        // The whole message is compared, so none of the 100,000 characters can slip into it.
        EXPECT_EQ(std::string(error.what()),
                  "the saved events were written by another version (format string)");
    }
}

TEST(FetchCache, RowsAnswerTheViewOfTheirSourceFrameAndDay) {
    const CalendarDate monday = day_of(2026, 3, 9);
    const CalendarDate tuesday = day_of(2026, 3, 10);
    CachedFetch today = sample();
    // A relative frame shifts with the calendar, so rows fetched on Monday no longer answer it on
    // Tuesday, whereas those for fixed dates still do.
    today.view = {"FX Street", "This week", std::nullopt, std::nullopt};
    CachedFetch dates = sample();
    struct Case {
        const CachedFetch* cache;
        FetchedView view;
        CalendarDate fetched_on;
        bool matches;
    };
    const FetchedView dates_view = dates.view;
    const std::vector<Case> cases = {
        {&today, {"FX Street", "This week", {}, {}}, tuesday, true},
        {&today, {"FX Street", "This week", {}, {}}, monday, false},
        {&today, {"Forex Factory", "This week", {}, {}}, tuesday, false},
        {&today, {"FX Street", "Today", {}, {}}, tuesday, false},
        {&dates, dates_view, monday, true},
        {&dates,
         {"Forex Factory", "Specific dates", day_of(2026, 3, 1), day_of(2026, 3, 30)},
         tuesday,
         false},
        {&dates, {"Forex Factory", "Specific dates", std::nullopt, std::nullopt}, tuesday, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The last argument is the current day, Tuesday in each case; the day of the fetch is what
        // varies.
        EXPECT_EQ(cache_matches_view(*cases[i].cache, cases[i].view, cases[i].fetched_on, tuesday),
                  cases[i].matches)
            << "case " << i;
    }
}

TEST(FetchCache, StatusNamesTheFetchMomentAndItsAge) {
    const local_seconds fetched = local_days{day_of(2026, 3, 10)} + hours{10} + minutes{42};
    struct Case {
        seconds later;
        std::string status;
    };
    // Ages are cut to whole units, not rounded: 59 minutes 59 seconds gives 59 minutes, and 3
    // hours 5 minutes gives 3 hours. Fourteen hours after 10:42 is 00:42 on the next day, and
    // there the text carries the date.
    const std::vector<Case> cases = {
        {seconds{59},
         "Showing events fetched at 10:42 (less than a minute ago). Press F5 to refresh."},
        {minutes{1}, "Showing events fetched at 10:42 (1 minute ago). Press F5 to refresh."},
        {minutes{59} + seconds{59},
         "Showing events fetched at 10:42 (59 minutes ago). Press F5 to refresh."},
        {hours{3} + minutes{5},
         "Showing events fetched at 10:42 (3 hours ago). Press F5 to refresh."},
        {hours{1}, "Showing events fetched at 10:42 (1 hour ago). Press F5 to refresh."},
        {hours{14}, "Showing events fetched on 2026-03-10 at 10:42 (14 hours ago). Press F5 to "
                    "refresh."},
        {days{3},
         "Showing events fetched on 2026-03-10 at 10:42 (3 days ago). Press F5 to refresh."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cached_fetch_status(fetched, fetched + c.later), c.status);
    }
    // Seconds are dropped and both parts padded to two digits, so 07:05:59 reads 07:05 and not
    // 07:06.
    EXPECT_EQ(clock_text(local_days{day_of(2026, 3, 10)} + hours{7} + minutes{5} + seconds{59}),
              "07:05");
}

} // namespace
} // namespace tidewell
