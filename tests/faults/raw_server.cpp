/*
 * Runs a small TCP server on the loopback address that gives full control over the bytes a client
 * receives. The constructor binds a free port and starts a thread, which accepts one connection at
 * a time, reads the request and passes the socket to the behaviour. The behaviour's return value
 * decides whether the socket is closed at once or kept in held_ until destruction. The destructor
 * has to join the thread before it closes any socket, since held_ has no lock.
 */
#include "raw_server.hpp"

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tidewell::test {
namespace {

// Reads one HTTP request: the head up to the blank line, then as many body bytes as announced.
void read_request(int socket) {
    std::string received;
    char buffer[4096];
    std::size_t head_end = std::string::npos;
    std::size_t wanted = 0;
    while (true) {
        if (head_end == std::string::npos) {
            head_end = received.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                head_end += 4;
                const std::size_t field = received.find("Content-Length:");
                // The number 15 is the length of the field name with its colon; strtoul skips the
                // space after it and stops at the line end. A match beyond head_end is body text
                // and does not count. With a 100 byte head and an announced length of 20, reading
                // ends at 120 bytes.
                wanted = field != std::string::npos && field < head_end
                             ? std::strtoul(received.c_str() + field + 15, nullptr, 10)
                             : 0;
            }
        }
        if (head_end != std::string::npos && received.size() >= head_end + wanted) {
            return;
        }
        pollfd ready{socket, POLLIN, 0};
        // Waits at most five seconds for more data, so a client that goes quiet cannot block the
        // server thread, and with it the destructor's join, for good.
        if (::poll(&ready, 1, 5000) <= 0) {
            return;
        }
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) {
            return;
        }
        received.append(buffer, static_cast<std::size_t>(count));
    }
}

void send_all(int socket, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // A send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return instead of a SIGPIPE that would end the test
        // process.
        const ssize_t count = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(count);
    }
}

} // namespace

RawServer::RawServer(Behaviour behaviour)
    : behaviour_(std::move(behaviour)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Port 0 lets the system choose a free port, and getsockname writes the chosen one back into
    // the address. The destructor does not run when a constructor throws, so the listener is
    // closed here by hand.
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener_ >= 0) {
            ::close(listener_);
        }
        throw std::runtime_error("could not listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
    stopping_ = true;
    // The loop sees the flag after its current poll of at most 50 ms, or once the connection in
    // hand is done.
    thread_.join();
    for (const int socket : held_) {
        ::close(socket);
    }
    ::close(listener_);
}

std::string RawServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void RawServer::serve() {
    while (!stopping_) {
        pollfd ready{listener_, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0) {
            continue;
        }
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            continue;
        }
        ++accepted_;
        // Reading the request first also matters for closing: a socket closed with unread input
        // can reset the connection, and the client could lose what was sent to it.
        read_request(socket);
        if (behaviour_(socket) == After::hold) {
            held_.push_back(socket);
        } else {
            ::close(socket);
        }
    }
}

// The held socket stays open, so the client sees neither data nor an end of the connection and has
// to rely on its own time limit.
RawServer::Behaviour RawServer::silent() {
    return [](int) { return After::hold; };
}

// The announced length must exceed the body's size for the fault to occur. With 500 bytes sent and
// 1,000 announced, the client is still waiting for 500 when the connection closes.
RawServer::Behaviour RawServer::cut_off(std::string body, std::size_t announced) {
    return [body = std::move(body), announced](int socket) {
        send_all(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                             std::to_string(announced) + "\r\nConnection: close\r\n\r\n" + body);
        return After::close;
    };
}

} // namespace tidewell::test
