#pragma once

#include <chrono>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tidewell::test {

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;

    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// A real HTTP server on 127.0.0.1 with an ephemeral port, serving from its own thread and
// recording every request. Stops when destroyed.
class LocalServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Answers POST on `path` with `handler` (after recording the request).
    void on_post(const std::string& path, Handler handler);

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string base_url() const;

    std::vector<SeenRequest> requests() const;
    std::size_t request_count() const;

    httplib::Server& server() { return server_; }

private:
    void record(const httplib::Request& request);

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<SeenRequest> requests_;
};

// A base address on 127.0.0.1 where nothing listens (the port was bound, then released).
std::string refused_base_url();

} // namespace tidewell::test
