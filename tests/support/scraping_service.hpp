// The scraping service as the tests see it: a real HTTP server on 127.0.0.1 that answers the
// clients' POST /api/scraper/get/ from a table of canned answers or a handler of the test, and
// records every request it gets.
#pragma once

#include "base/endpoints.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tidewell::test {

inline constexpr const char* SCRAPE_PATH = "/api/scraper/get/";

// Page addresses named to the stand-in by endpoints(): only ever names inside the requests,
// never contacted.
inline constexpr const char* SITE_BASE = "http://127.0.0.1:9/site";
inline constexpr const char* WIDGET_BASE = "http://127.0.0.1:9/widget";

// The service's answer for a widget page: {"content": "<JSON text of {\"content\": page}>"}.
std::string widget_answer(const std::string& page);

// One request as the service saw it.
struct ScrapeRequest {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;
    // The members of the JSON body; empty (nothing) when the body holds no such member.
    std::string page_url;
    std::optional<int> timeout;
    std::string tag;

    std::string header(const std::string& name) const;
};

// One canned answer of the service.
struct CannedAnswer {
    int status = 200;
    std::string body;
    std::string content_type = "text/html";
    // Waits this long before answering (less when the service goes first).
    std::chrono::milliseconds delay{0};
    // Waits first (20 seconds at most) until this many requests have waited for their answers
    // at the same time.
    int gate = 0;
    // Announces a body this many bytes longer than `body`, sends `body` and closes the
    // connection.
    std::size_t cut_short_by = 0;
};

CannedAnswer site_page_answer(std::string markup);
CannedAnswer widget_page_answer(const std::string& page);

class ScrapingService {
public:
    using Handler = std::function<void(const ScrapeRequest&, httplib::Response&)>;

    // Listens on a free port of 127.0.0.1 and serves from its own thread. At first, pages under
    // SITE_BASE and WIDGET_BASE are empty calendars; every other address gets 404.
    ScrapingService();
    // Lets every held answer go, then stops.
    ~ScrapingService();
    ScrapingService(const ScrapingService&) = delete;
    ScrapingService& operator=(const ScrapingService&) = delete;

    // Answers every request with `answer` from now on, in place of the table.
    void answer(CannedAnswer answer);
    // Answers the pages whose address starts with `prefix` with `answer`; the longest prefix
    // that matches wins, and addresses that none matches get 404.
    void answer(const std::string& prefix, CannedAnswer answer);
    // The calendar-site (widget) page under SITE_BASE (WIDGET_BASE).
    void set_site_page(std::string markup);
    void set_widget_page(const std::string& page);
    // Back to the empty calendars of a new service.
    void reset_answers();
    // Answers every request with `handler` from now on (after any hold).
    void answer_with(Handler handler);

    // Holds every answer until release().
    void hold();
    // Holds the answers for page addresses that contain `fragment` until release().
    void hold_pages(std::string fragment);
    // Lets every held answer go.
    void release();

    // "http://127.0.0.1:<port>"
    std::string base_url() const;
    // This service with SITE_BASE and WIDGET_BASE.
    base::Endpoints endpoints() const;

    std::vector<ScrapeRequest> requests() const;
    std::size_t request_count() const;
    std::vector<std::string> requested_pages() const;
    std::vector<std::string> authorizations() const;
    // Requests that got their answer, and the most that waited for one at the same time.
    int answered() const;
    int most_waiting() const;

private:
    void serve(const httplib::Request& request, httplib::Response& response);
    bool held(const std::string& page_url) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, CannedAnswer> answers_;
    Handler handler_;
    bool holding_ = false;
    std::vector<std::string> held_fragments_;
    bool closing_ = false;
    std::vector<ScrapeRequest> requests_;
    int waiting_ = 0;
    int most_waiting_ = 0;
    int answered_ = 0;

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A base address on 127.0.0.1 where nothing listens (the port was bound, then released).
std::string refused_base_url();

} // namespace tidewell::test
