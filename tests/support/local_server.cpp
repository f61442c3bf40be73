#include "support/local_server.hpp"

#include <stdexcept>

namespace tidewell::test {

LocalServer::LocalServer() {
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("could not bind a test server on 127.0.0.1");
    }
    // The socket already listens, so requests queue until the thread starts serving.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only interrupts a server that is already running; one destroyed before its thread
    // got that far would block in accept() for ever.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LocalServer::~LocalServer() {
    server_.stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void LocalServer::on_post(const std::string& path, Handler handler) {
    server_.Post(path, [this, handler = std::move(handler)](const httplib::Request& request,
                                                            httplib::Response& response) {
        record(request);
        handler(request, response);
    });
}

std::string LocalServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<SeenRequest> LocalServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LocalServer::request_count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void LocalServer::record(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(SeenRequest{request.method, request.path, request.body, request.headers});
}

} // namespace tidewell::test
