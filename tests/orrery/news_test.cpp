/*
 * Feeds canned pages to the news calls and checks the stories, event details, tables, warnings and
 * exceptions that come out. Service starts a local server holding one page, client() builds a
 * ForexFactory that talks to it, and requested_url() tells which page was asked for. The string
 * helpers build small pages mixing wanted items with decoys the parser has to pass over. A
 * ConsoleCapture has to exist before the call whose warnings it checks, and the story tests using
 * the table form hold a ScopedWorkDir because that form writes a file.
 */
#include "orrery/forex_factory.hpp"
#include "scoped_work_dir.hpp"
#include "support/console_capture.hpp"
#include "support/fixtures.hpp"
#include "support/scraping_service.hpp"

#include <gtest/gtest.h>
#include <stdexcept>

namespace orrery {
namespace {

using tidewell::test::CannedAnswer;
using tidewell::test::ConsoleCapture;
using tidewell::test::ScopedWorkDir;
using tidewell::test::ScrapingService;

constexpr const char* site = "https://calendar.example";

// Has to outlive the clients it hands out, since they hold just the address of its server.
struct Service {
    explicit Service(std::string page) { server.answer(CannedAnswer{.body = std::move(page)}); }
    // use_json picks which variant alternative comes back: true gives NewsStory or NewsEventInfo
    // values, false a RecordTable. One Service can serve clients of both kinds, as the event tests
    // do.
    ForexFactory client(bool use_json) {
        return ForexFactory("news-key", 0, use_json, base::Endpoints{server.base_url(), site, ""});
    }
    // Guards the empty list because back() on it would be undefined; without a request the result
    // is an empty string.
    std::string requested_url() const {
        const auto pages = server.requested_pages();
        return pages.empty() ? std::string() : pages.back();
    }
    ScrapingService server;
};

// The anchor goes in as raw markup, so a test can pass a link without href or no link at all.
std::string story(const std::string& kind, const std::string& anchor) {
    return "<li class=\"flexposts__item flexposts__story flexposts__story--" + kind +
           "\"><div class=\"flexposts__story-title\">" + anchor +
           "</div><span class=\"flexposts__time\">2 hr ago</span></li>";
}

// The sidebar comes first and holds a well-formed story, so a parser reading the first section or
// the whole page would list "Sidebar story" and break the expected results.
std::string news_page(const std::string& items) {
    return "<html><body><section class=\"sidebar\"><ul>" +
           story("hot", "<a href=\"/news/1-sidebar\">Sidebar story</a>") +
           "</ul></section><section class=\"content\"><ul class=\"flexposts\">" + items +
           "</ul></section></body></html>";
}

// The first title has an inner tag, outer blanks and a line break, the second a comma and quotes
// that CSV has to escape. The advert between them has a link but lacks the story class, so it must
// not be listed.
const std::string two_stories = news_page(
    story("hot", "<a href=\"/news/101-fed-holds-rates\" class=\"title\">  Fed holds <b>rates</b>\n "
                 "</a>") +
    "<li class=\"flexposts__item flexposts__ad\"><a href=\"/ads/1\">Advert</a></li>" +
    story("normal", "<a href=\"/news/102-boj\">BoJ, \"yen\" watch</a>"));

TEST(NewsStories, ListsTheStoriesWithAbsoluteLinks) {
    Service service(two_stories);
    ConsoleCapture console;
    ForexFactory client = service.client(true);
    // Changing the field after construction moves the request but not the links, which still start
    // with site.
    client.base_url = "https://field.example";
    const auto result = client.get_news_stories();

    EXPECT_EQ(service.requested_url(), "https://field.example/news");
    ASSERT_TRUE(std::holds_alternative<std::vector<NewsStory>>(result));
    // Tags inside the title are dropped while its blanks and line break stay as they are in the
    // page.
    EXPECT_EQ(std::get<std::vector<NewsStory>>(result),
              (std::vector<NewsStory>{
                  {"  Fed holds rates\n ", std::string(site) + "/news/101-fed-holds-rates"},
                  {"BoJ, \"yen\" watch", std::string(site) + "/news/102-boj"}}));
    EXPECT_TRUE(console.lines().empty());
}

TEST(NewsStories, TableFormIsSavedAsCsv) {
    ScopedWorkDir dir;
    Service service(two_stories);
    const auto result = service.client(false).get_news_stories();
    ASSERT_TRUE(std::holds_alternative<RecordTable>(result));
    // Titles with a line break, comma or quote are quoted and inner quotes doubled, so "yen" is
    // written as ""yen"". The links need no quoting.
    const std::string expected =
        "Title,Link\n"
        "\"  Fed holds rates\n \",https://calendar.example/news/"
        "101-fed-holds-rates\n"
        "\"BoJ, \"\"yen\"\" watch\",https://calendar.example/news/102-boj\n";
    EXPECT_EQ(std::get<RecordTable>(result).to_csv(), expected);
    EXPECT_EQ(dir.file_names(), std::vector<std::string>{"Orrery News Stories.csv"});
    EXPECT_EQ(tidewell::test::read_file(dir.path() / "Orrery News Stories.csv"), expected);
}

TEST(NewsStories, SectionWarningsAndEmptyResults) {
    // Shared by the three cases, so their order matters: the first expects an empty folder, and
    // the last leaves a file in it.
    ScopedWorkDir dir;
    {
        // With one section the call gives up early: a default table, one warning and no file.
        Service service("<html><body><section><a href=\"/x\">x</a></section></body></html>");
        ConsoleCapture console;
        const auto result = service.client(false).get_news_stories();
        EXPECT_EQ(std::get<RecordTable>(result), RecordTable());
        EXPECT_EQ(console.lines(),
                  std::vector<std::string>{"Warning: Less than 2 sections found in news page"});
        EXPECT_TRUE(dir.file_names().empty());
    }
    {
        // A missing body tag just warns; the second section is still read and its story returned.
        Service service("<section></section><section><ul>" +
                        story("hot", "<a href=\"/news/7\">Seven</a>") + "</ul></section>");
        ConsoleCapture console;
        const auto result = service.client(true).get_news_stories();
        EXPECT_EQ(std::get<std::vector<NewsStory>>(result),
                  (std::vector<NewsStory>{{"Seven", std::string(site) + "/news/7"}}));
        EXPECT_EQ(console.lines(),
                  std::vector<std::string>{"Warning: No body tag found in news HTML"});
    }
    {
        // Two sections but no story: the table form still writes its (empty) file.
        Service service(news_page("<li>nothing</li>"));
        const auto result = service.client(false).get_news_stories();
        EXPECT_TRUE(std::get<RecordTable>(result).empty());
        EXPECT_EQ(dir.file_names(), std::vector<std::string>{"Orrery News Stories.csv"});
    }
}

// A story without a usable link throws for the whole call instead of being skipped, whether the
// anchor or just its href is missing.
TEST(NewsStories, StoryWithoutLinkFailsTheCall) {
    const std::string pages[] = {
        news_page(story("hot", "<span>no anchor</span>")),
        news_page(story("hot", "<a name=\"top\">anchor without href</a>")),
    };
    for (const auto& page : pages) {
        Service service(page);
        EXPECT_THROW(service.client(true).get_news_stories(), std::runtime_error);
    }
}

std::string article(const std::string& content) {
    return "<li class=\"news__article news__article--tweet\">" + content + "</li>";
}

// The empty sidebar is needed to reach the two sections the parser asks for; the articles are read
// from the second.
std::string event_page(const std::string& items) {
    return "<html><body><section class=\"sidebar\"></section><section class=\"content\"><ul>" +
           items + "</ul></section></body></html>";
}

TEST(NewsEventInfo, ReadsTheTitleAndArticleLinks) {
    // The title comes from the first tweet article and the links from both. The story article
    // between them must add neither, and the last one shows that a later article needs no title.
    const std::string page = event_page(
        article("<h1> Fed <i>decision</i> </h1><a href=\"https://t.example/status/1\">tweet</a>") +
        "<li class=\"news__article news__article--story\"><h1>Other</h1><a href=\"/x\">x</a></li>" +
        article("<a href=\"/news/55-follow-up\">more</a>"));
    Service service(page);
    ConsoleCapture console;
    const auto result = service.client(true).news_event_info("https://calendar.example/news/9?a=1");
    EXPECT_EQ(service.requested_url(), "https://calendar.example/news/9?a=1");
    // Unlike story links, the relative "/news/55-follow-up" is returned as it stands, without the
    // site in front.
    EXPECT_EQ(
        std::get<NewsEventInfo>(result),
        (NewsEventInfo{" Fed decision ", {"https://t.example/status/1", "/news/55-follow-up"}}));

    // Made before the table call so that the empty folder below proves this form writes no file,
    // unlike the news stories.
    ScopedWorkDir dir;
    const auto table = std::get<RecordTable>(service.client(false).news_event_info("u"));
    // One row per link, with the title repeated: two links give two rows.
    EXPECT_EQ(table.to_csv(), "Title,Link\n"
                              " Fed decision ,https://t.example/status/1\n"
                              " Fed decision ,/news/55-follow-up\n");
    EXPECT_TRUE(dir.file_names().empty());
    EXPECT_TRUE(console.lines().empty());
}

TEST(NewsEventInfo, EmptyResultsAndFailures) {
    {
        // Sections without an article still give a table with its two columns but no rows, whereas
        // the page without sections below gives a default table.
        Service service(event_page("<li>no article</li>"));
        EXPECT_EQ(std::get<NewsEventInfo>(service.client(true).news_event_info("u")),
                  NewsEventInfo{});
        const auto table = std::get<RecordTable>(service.client(false).news_event_info("u"));
        EXPECT_EQ(table.columns(), (std::vector<std::string>{"Title", "Link"}));
        EXPECT_TRUE(table.empty());
    }
    {
        Service service("<p>challenge</p>");
        ConsoleCapture console;
        EXPECT_EQ(std::get<NewsEventInfo>(service.client(true).news_event_info("u")),
                  NewsEventInfo{});
        EXPECT_EQ(std::get<RecordTable>(service.client(false).news_event_info("u")), RecordTable());
        const std::vector<std::string> warnings = {
            "Warning: No body tag found in news event HTML",
            "Warning: Less than 2 sections found in news event page"};
        // Both calls print the same two warnings, body tag first, so the expected list is the pair
        // repeated.
        auto twice = warnings;
        twice.insert(twice.end(), warnings.begin(), warnings.end());
        EXPECT_EQ(console.lines(), twice);
    }
    // The first title and a link in each tweet article are required. The middle case shows that
    // one article without a link fails the call even after a complete one.
    for (const auto& items : {article("<a href=\"/a\">no title</a>"),
                              article("<h1>T</h1><a href=\"/a\">a</a>") + article("<h1>U</h1>"),
                              article("<h1>T</h1><a>no href</a>")}) {
        Service service(event_page(items));
        EXPECT_THROW(service.client(true).news_event_info("u"), std::runtime_error);
    }
}

} // namespace
} // namespace orrery
