// Answers too large to keep: a gzip body that expands far beyond the cap and a chunked body
// without end are both stopped once the cap is passed, with a plain message. Answers that are
// not valid JSON are described without quoting them.
#include "app/core/fetch/fetch_error.hpp"
#include "app/core/fetch/fetch_events.hpp"
#include "base/clock.hpp"
#include "orrery/scraper/scraper.hpp"
#include "support/console_capture.hpp"
#include "support/scraping_service.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <zlib.h>

namespace tidewell::test {
namespace {

const std::string KEY = "vk-live-0b7d2c41aa";
const std::string TOO_LARGE =
    "An error occurred: the service's answer is larger than 64 MB; the transfer was stopped";

FetchFailure fetch_error(const std::string& base_url, const std::string& source) {
    const base::Endpoints endpoints{base_url, SITE_BASE, WIDGET_BASE};
    try {
        (void)fetch_events(source, "today", std::nullopt, std::nullopt,
                           FetchContext{KEY, nullptr, nullptr, endpoints});
    } catch (const FetchError& error) {
        return error.failure();
    }
    return {};
}

const FetchFailure TOO_LARGE_FAILURE{FailureKind::too_large, TOO_LARGE, std::nullopt};

// `size` bytes of markup, gzip-compressed a megabyte at a time.
std::string gzip_of_markup(std::size_t size) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string piece;
    while (piece.size() < 1024 * 1024) {
        piece += "<div><p>filler</p></div>";
    }
    std::string out;
    char buffer[64 * 1024];
    for (std::size_t done = 0; done < size;) {
        const std::size_t length = std::min(piece.size(), size - done);
        done += length;
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(length);
        const int flush = done == size ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

class AnswerSize : public ::testing::TestWithParam<const char*> {
protected:
    const base::clock::ScopedFixedTime pinned{std::chrono::year_month_day{
        std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}}};
    ConsoleCapture console;
};

TEST_P(AnswerSize, GzipBombIsStoppedAtTheCap) {
    const std::string body = gzip_of_markup(orrery::scraper::max_answer_bytes + 8 * 1024 * 1024);
    ASSERT_LT(body.size(), 1024u * 1024u);
    ScrapingService service;
    service.answer_with([&body](const ScrapeRequest&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        // A type the server would not compress once more.
        response.set_content(body, "application/octet-stream");
    });
    EXPECT_EQ(fetch_error(service.base_url(), GetParam()), TOO_LARGE_FAILURE);
    EXPECT_NE(console.joined().find(TOO_LARGE), std::string::npos) << console.joined();
}

TEST_P(AnswerSize, EndlessBodyIsStoppedSoonAfterTheCap) {
    std::atomic<std::size_t> sent{0};
    ScrapingService service;
    service.answer_with([&sent](const ScrapeRequest&, httplib::Response& response) {
        // Uncompressed, so that the bytes counted are the bytes on their way.
        response.set_chunked_content_provider("application/octet-stream",
                                              [&sent](std::size_t, httplib::DataSink& sink) {
                                                  const std::string chunk(64 * 1024, 'a');
                                                  if (!sink.write(chunk.data(), chunk.size())) {
                                                      return false;
                                                  }
                                                  sent += chunk.size();
                                                  return true;
                                              });
    });
    EXPECT_EQ(fetch_error(service.base_url(), GetParam()), TOO_LARGE_FAILURE);
    // What was on its way when the transfer stopped: socket buffers, not the rest of the body.
    EXPECT_LT(sent.load(), orrery::scraper::max_answer_bytes + 32 * 1024 * 1024);
}

// Small in bytes but dense in elements: the parser would take a few hundred bytes for each.
TEST_P(AnswerSize, PageOfTooManyElementsIsNotParsed) {
    std::string markup;
    for (std::size_t i = 0; i <= orrery::scraper::max_page_elements; ++i) {
        markup += "<b>";
    }
    const bool widget = std::string(GetParam()) == "FX Street";
    ScrapingService service;
    service.answer(widget ? widget_page_answer(markup) : site_page_answer(markup));
    EXPECT_EQ(fetch_error(service.base_url(), GetParam()),
              (FetchFailure{
                  FailureKind::too_large,
                  "An error occurred: the page holds more than 500000 elements; it was not read",
                  std::nullopt}));
}

INSTANTIATE_TEST_SUITE_P(BothSources, AnswerSize, ::testing::Values("FX Street", "Forex Factory"));

// Widget answers that are not valid JSON: the message says what is wrong and where, never
// what the answer held (here the key, echoed plain, escaped or cut), in at most a kilobyte of
// valid UTF-8.
TEST(AnswerJson, ErrorTextQuotesNothingOfTheAnswer) {
    const base::clock::ScopedFixedTime pinned{std::chrono::year_month_day{
        std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}}};
    const std::string escaped_key = "\\u0076k-live-0b7d2c41aa";
    const std::vector<std::string> answers = {
        "{\"content\": \"{\\\"content\\\": \\\"" + KEY,
        "{\"content\": \"{\\\"content\\\": \\\"" + escaped_key,
        "{\"content\": \"{\\\"content\\\": \\\"" + KEY.substr(0, 11),
        "{\"content\": " + KEY + "}",
        "{\"content\": \"{\\\"content\\\": " + KEY.substr(3) + "}\"}",
        "{\"content\": \"" + KEY + std::string(4 * 1024 * 1024, 'z'),
        "{\"content\": \"" + KEY + "\xFF\xFE\"}",
    };
    ScrapingService service;
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer.substr(0, 60));
        service.answer({.body = answer, .content_type = "application/json"});
        ConsoleCapture console;
        const FetchFailure failure = fetch_error(service.base_url(), "FX Street");
        EXPECT_EQ(failure.kind, FailureKind::bad_page);
        const std::string& error = failure.message;
        EXPECT_TRUE(error.starts_with("An error occurred: the answer is not valid JSON: syntax "
                                      "error while parsing "))
            << error;
        EXPECT_NE(error.find(" at line 1, column "), std::string::npos) << error;
        for (const std::string& part : {KEY.substr(0, 7), KEY.substr(3, 8), KEY.substr(8),
                                        std::string("zzzz"), std::string("u0076")}) {
            EXPECT_EQ(error.find(part), std::string::npos) << error;
            EXPECT_EQ(console.joined().find(part), std::string::npos);
        }
        EXPECT_LE(error.size(), 1024u);
        EXPECT_NO_THROW((void)nlohmann::json(error).dump()) << "not UTF-8";
    }
}

} // namespace
} // namespace tidewell::test
