/*
 * Puts answer_scrape_request behind an HTTP server. Call bind() first, then either serve(), which
 * blocks the caller, or start(), which runs it on the object's own thread; stop() ends both.
 * Requests are handled on httplib's worker threads and can overlap, so the handler only reads the
 * configuration, the counter is atomic, and the log sink has to do its own locking.
 */
#include "scraper_substitute/substitute_server.hpp"

#include "base/clock.hpp"
#include "scraper_substitute/alert_demo.hpp"
#include "scraper_substitute/scrape_answer.hpp"

#include <stdexcept>
#include <vector>

namespace tidewell::substitute {

SubstituteServer::SubstituteServer(SubstituteConfig config, LogSink log)
    : config_(std::move(config))
    , log_(std::move(log)) {
    // The handler captures this, so the object must stay at one address while the server runs.
    server_.Post(scrape_path, [this](const httplib::Request& request, httplib::Response& response) {
        answer(request, response);
    });
}

SubstituteServer::~SubstituteServer() {
    // Stopping first lets serve() return, so the join can finish; destroying a thread that is
    // still joinable would terminate the program.
    stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

int SubstituteServer::bind(int port) {
    // For port 0 the system picks the port, and httplib returns its number or a negative value on
    // failure.
    const bool bound = port == 0 ? (port_ = server_.bind_to_any_port("127.0.0.1")) > 0
                                 : server_.bind_to_port("127.0.0.1", port);
    if (!bound) {
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    if (port != 0) {
        port_ = port;
    }
    return port_;
}

void SubstituteServer::serve() {
    server_.listen_after_bind();
}

void SubstituteServer::start() {
    thread_ = std::thread([this] { serve(); });
}

void SubstituteServer::stop() {
    server_.stop();
}

std::string SubstituteServer::base_url() const {
    // Gives a usable address only after bind(), since port_ is 0 until then.
    return "http://127.0.0.1:" + std::to_string(port_);
}

void SubstituteServer::answer(const httplib::Request& request, httplib::Response& response) {
    ++request_count_;
    if (config_.delay.count() > 0) {
        std::this_thread::sleep_for(config_.delay);
    }
    const std::string authorization_header = request.get_header_value("Authorization");
    std::optional<std::string_view> authorization;
    // The view points into the named string above, which therefore has to live until the answer is
    // made. Checking has_header keeps a missing header apart from an empty one.
    if (request.has_header("Authorization")) {
        authorization = authorization_header;
    }
    // Read at each request, so a server left running past midnight moves on to the new day.
    const auto today = config_.today.value_or(base::clock::local_today());
    // Pages of a pinned day are the same at every request; only a live substitute adds the
    // alert demo ahead of now.
    std::vector<sample::OneOffRelease> one_off;
    if (!config_.today) {
        one_off.push_back(alert_demo(base::clock::utc_now()));
    }
    auto result = answer_scrape_request(config_, authorization, request.body, today, one_off);
    if (log_) {
        // A refused key, for example, logs "POST /api/scraper/get/ 401 - (38 bytes): Invalid or
        // missing API key". The line is built before the body is moved into the response, while
        // its size is still known.
        std::string line = "POST " + std::string(scrape_path) + " " +
                           std::to_string(result.status) + " " +
                           (result.page_url.empty() ? "-" : result.page_url) + " (" +
                           std::to_string(result.body.size()) + " bytes)";
        if (!result.note.empty()) {
            line += ": " + result.note;
        }
        log_(line);
    }
    response.status = result.status;
    response.set_content(std::move(result.body), result.content_type.c_str());
}

} // namespace tidewell::substitute
