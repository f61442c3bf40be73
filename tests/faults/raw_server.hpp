#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tidewell::test {

// A plain TCP server on 127.0.0.1 for faults an HTTP server library will not produce: it
// accepts connections on its own thread and hands each one to a behaviour. Stops (closing every
// connection it still holds) when destroyed.
class RawServer {
public:
    // Called with the connected socket after the request has been read; the socket is closed
    // afterwards unless the behaviour asks to hold it.
    enum class After { close, hold };
    using Behaviour = std::function<After(int socket)>;

    explicit RawServer(Behaviour behaviour);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string base_url() const;
    int accepted() const { return accepted_.load(); }

    // Accepts and reads the request, then never answers.
    static Behaviour silent();
    // Answers 200 with a Content-Length of `announced` bytes but sends only `body`, then closes.
    static Behaviour cut_off(std::string body, std::size_t announced);

private:
    void serve();

    Behaviour behaviour_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::vector<int> held_;
    std::thread thread_;
};

} // namespace tidewell::test
