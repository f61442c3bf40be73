#pragma once

#include "scraper_substitute/substitute_config.hpp"

#include <atomic>
#include <functional>
#include <httplib.h>
#include <string>
#include <string_view>
#include <thread>

namespace tidewell::substitute {

inline constexpr const char* scrape_path = "/api/scraper/get/";

// The development substitute of the scraping service: an HTTP server on 127.0.0.1 answering
// POST /api/scraper/get/ with sample calendar pages (answer_scrape_request). Every request is
// logged, without its key, through the log sink.
class SubstituteServer {
public:
    using LogSink = std::function<void(std::string_view line)>;

    explicit SubstituteServer(SubstituteConfig config, LogSink log = {});
    ~SubstituteServer();
    SubstituteServer(const SubstituteServer&) = delete;
    SubstituteServer& operator=(const SubstituteServer&) = delete;

    // Binds 127.0.0.1 on `port` (0: any free port) and returns the port; throws
    // std::runtime_error when the port cannot be bound.
    int bind(int port);
    // Serves until stop(); call after bind().
    void serve();
    // Serves on a thread of its own until stop() or destruction.
    void start();
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string base_url() const;
    // Requests to the scraping path answered so far, refused ones included.
    std::size_t request_count() const { return request_count_.load(); }

private:
    void answer(const httplib::Request& request, httplib::Response& response);

    SubstituteConfig config_;
    LogSink log_;
    httplib::Server server_;
    int port_ = 0;
    std::atomic<std::size_t> request_count_{0};
    std::thread thread_;
};

} // namespace tidewell::substitute
