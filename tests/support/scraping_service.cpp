/*
 * Runs an HTTP server whose requests all pass through serve(): it parses and records the request,
 * waits while the page is held, then replies through the test's handler or the best matching
 * canned answer. The test thread changes answers and holds under mutex_, which also guards the
 * counters and the request log. Waiting requests sleep on changed_ and are woken when a hold ends,
 * another scrape arrives or the service closes. Handlers and canned replies run after the mutex is
 * unlocked.
 */
#include "support/scraping_service.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tidewell::test {
namespace {

// Parses with exceptions off: a body that is not JSON gives a discarded value, is_object() is
// false, and the request is still returned with its members empty. A member of the wrong type is
// skipped too, so a timeout of "30" in quotes leaves the optional unset.
ScrapeRequest seen(const httplib::Request& request) {
    ScrapeRequest seen{request.method, request.path, request.headers, request.body, "", {}, ""};
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_object()) {
        if (const auto url = body.find("url"); url != body.end() && url->is_string()) {
            seen.page_url = url->get<std::string>();
        }
        if (const auto timeout = body.find("timeout");
            timeout != body.end() && timeout->is_number_integer()) {
            seen.timeout = timeout->get<int>();
        }
        if (const auto tag = body.find("tag"); tag != body.end() && tag->is_string()) {
            seen.tag = tag->get<std::string>();
        }
    }
    return seen;
}

void send(const CannedAnswer& answer, httplib::Response& response) {
    response.status = answer.status;
    if (answer.cut_short_by == 0) {
        response.set_content(answer.body, answer.content_type.c_str());
        return;
    }
    // The content provider runs after serve() has returned and its local answer is gone, so the
    // lambda shares ownership of a copy.
    auto body = std::make_shared<const std::string>(answer.body);
    // A 5-byte body with cut_short_by 3 is announced as 8 bytes; 5 are written, and the call at
    // offset 5 returns false.
    response.set_content_provider(
        body->size() + answer.cut_short_by, answer.content_type.c_str(),
        [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                return false; // the rest never comes: the connection closes
            }
            return sink.write(body->data() + offset, std::min(length, body->size() - offset));
        });
}

} // namespace

std::string widget_answer(const std::string& page) {
    // The inner dump() makes a JSON text that the outer object carries as a string, so a client
    // has to parse twice to reach the page.
    return nlohmann::json{{"content", nlohmann::json{{"content", page}}.dump()}}.dump();
}

std::string ScrapeRequest::header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

CannedAnswer site_page_answer(std::string markup) {
    return CannedAnswer{.body = std::move(markup)};
}

CannedAnswer widget_page_answer(const std::string& page) {
    return CannedAnswer{.body = widget_answer(page), .content_type = "application/json"};
}

ScrapingService::ScrapingService() {
    reset_answers();
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        this->serve(request, response);
    };
    // Catching all paths for both methods lets a misdirected request reach serve(), which records
    // it before answering 404.
    server_.Post(".*", serve);
    server_.Get(".*", serve);
    // One request per connection, so a connection a client keeps open cannot occupy a server
    // thread while idle.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("could not bind the scraping stand-in on 127.0.0.1");
    }
    // The socket already listens, so requests queue until the thread serves them.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only ends a listen loop that runs; one asked before the thread got that far would
    // leave it waiting in accept() for ever.
    while (!server_.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The order matters: closing_ is set under the mutex so that no waiter misses it between testing
// its condition and sleeping, and the wake-up then ends holds, gates and delays. Without it a held
// request would keep its server thread busy and join() would not return.
ScrapingService::~ScrapingService() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    server_.stop();
    thread_.join();
}

void ScrapingService::answer(CannedAnswer answer) {
    std::lock_guard lock(mutex_);
    handler_ = nullptr;
    answers_.clear();
    answers_[""] = std::move(answer);
}

void ScrapingService::answer(const std::string& prefix, CannedAnswer answer) {
    std::lock_guard lock(mutex_);
    // serve() asks the handler first, so the table would go unused if one stayed set.
    handler_ = nullptr;
    answers_[prefix] = std::move(answer);
}

void ScrapingService::set_site_page(std::string markup) {
    answer(SITE_BASE, site_page_answer(std::move(markup)));
}

void ScrapingService::set_widget_page(const std::string& page) {
    answer(WIDGET_BASE, widget_page_answer(page));
}

void ScrapingService::reset_answers() {
    std::lock_guard lock(mutex_);
    handler_ = nullptr;
    answers_ = {{SITE_BASE, site_page_answer("")}, {WIDGET_BASE, widget_page_answer("")}};
}

// Leaves the table as it is; it is used again once handler_ is empty.
void ScrapingService::answer_with(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

// Reaches requests that have yet to pass the hold in serve(); one already at its gate or delay
// goes on.
void ScrapingService::hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void ScrapingService::hold_pages(std::string fragment) {
    std::lock_guard lock(mutex_);
    held_fragments_.push_back(std::move(fragment));
}

void ScrapingService::release() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
        held_fragments_.clear();
    }
    changed_.notify_all();
}

std::string ScrapingService::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

base::Endpoints ScrapingService::endpoints() const {
    return base::Endpoints{base_url(), SITE_BASE, WIDGET_BASE};
}

std::vector<ScrapeRequest> ScrapingService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t ScrapingService::request_count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Lists pages in order of arrival, with an empty entry for a request that named none. It goes
// through requests(), which locks, so it must not be called with mutex_ held.
std::vector<std::string> ScrapingService::requested_pages() const {
    std::vector<std::string> pages;
    for (const auto& request : requests()) {
        pages.push_back(request.page_url);
    }
    return pages;
}

std::vector<std::string> ScrapingService::authorizations() const {
    std::vector<std::string> values;
    for (const auto& request : requests()) {
        values.push_back(request.header("Authorization"));
    }
    return values;
}

// The count rises just before the reply is produced, so a test can see it before the client has
// its answer. Requests refused for their method or path are not counted.
int ScrapingService::answered() const {
    std::lock_guard lock(mutex_);
    return answered_;
}

int ScrapingService::most_waiting() const {
    std::lock_guard lock(mutex_);
    return most_waiting_;
}

// The caller must hold mutex_. As part of the wait condition in serve(), this is evaluated again
// after each wake-up.
bool ScrapingService::held(const std::string& page_url) const {
    return holding_ || std::any_of(held_fragments_.begin(), held_fragments_.end(),
                                   [&](const std::string& fragment) {
                                       return page_url.find(fragment) != std::string::npos;
                                   });
}

void ScrapingService::serve(const httplib::Request& request, httplib::Response& response) {
    ScrapeRequest scrape = seen(request);
    std::unique_lock lock(mutex_);
    // Recorded before any check or wait, so tests can see requests that are refused or still held.
    requests_.push_back(scrape);
    if (request.method != "POST" || request.path != SCRAPE_PATH) {
        response.status = 404;
        response.set_content("not the scraping path", "text/plain");
        return;
    }
    // A request counts as waiting from here through hold, gate and delay. The notification lets
    // requests at a gate look at the new maximum.
    waiting_ += 1;
    most_waiting_ = std::max(most_waiting_, waiting_);
    changed_.notify_all();
    changed_.wait(lock, [&] { return closing_ || !held(scrape.page_url); });

    if (handler_) {
        // A copy, because the handler runs unlocked: another thread may replace handler_
        // meanwhile, and the handler itself may call methods that lock mutex_.
        const Handler handler = handler_;
        waiting_ -= 1;
        answered_ += 1;
        lock.unlock();
        handler(scrape, response);
        return;
    }
    CannedAnswer answer{.status = 404, .body = "unknown page"};
    for (const auto& [prefix, prepared] : answers_) {
        if (scrape.page_url.starts_with(prefix)) {
            // Copied as well, since the waits below release the mutex and the table may change
            // during them.
            answer = prepared; // the map is ordered, so a longer prefix comes later
        }
    }
    // With a gate of 3, two requests wait here until a third raises most_waiting_ to 3. That
    // maximum never falls, so later requests with the same gate pass at once. When the time runs
    // out the answer is sent anyway.
    changed_.wait_for(lock, std::chrono::seconds(20),
                      [&] { return closing_ || most_waiting_ >= answer.gate; });
    // The delay starts after the gate. Its condition looks at closing_ alone, so wake-ups meant
    // for other requests do not shorten it.
    changed_.wait_for(lock, answer.delay, [&] { return closing_; });
    waiting_ -= 1;
    answered_ += 1;
    lock.unlock();
    send(answer, response);
}

std::string refused_base_url() {
    // Bind an ephemeral port without listening, note it, and close it: connections to it are
    // refused at once.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname() then writes the chosen one into
    // address, in network byte order.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("could not find a free port on 127.0.0.1");
    }
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

} // namespace tidewell::test
