/*
 * Sets up a listening unix socket that is never accepted from, then swaps its address into the
 * environment; the destructor undoes both. The variable changes only after listen() succeeds, so a
 * failed constructor leaves the environment alone.
 */
#include "support/hung_bus.hpp"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tidewell::test {
namespace {

constexpr const char* ADDRESS_VARIABLE = "DBUS_SESSION_BUS_ADDRESS";

} // namespace

HungBus::HungBus() {
    const std::string path = (folder_.path() / "bus").string();
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // A path exactly as long as sun_path is refused too, because the copy below includes the
    // terminating zero.
    if (path.size() >= sizeof(where.sun_path)) {
        throw std::runtime_error("HungBus: the socket path is too long");
    }
    std::memcpy(where.sun_path, path.c_str(), path.size() + 1);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The kernel completes connections up to the backlog without accept(): a client connects
    // and then waits for an answer that never comes.
    if (socket_ < 0 ||
        ::bind(socket_, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(socket_, 64) != 0) {
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here.
        if (socket_ >= 0) {
            ::close(socket_);
        }
        throw std::runtime_error("HungBus: no listening socket");
    }
    address_ = "unix:path=" + path;
    // Copied before setenv, which may invalidate the pointer; staying empty records that the
    // variable was unset.
    if (const char* current = std::getenv(ADDRESS_VARIABLE)) {
        saved_address_ = current;
    }
    ::setenv(ADDRESS_VARIABLE, address_.c_str(), 1);
}

HungBus::~HungBus() {
    if (saved_address_) {
        ::setenv(ADDRESS_VARIABLE, saved_address_->c_str(), 1);
    } else {
        ::unsetenv(ADDRESS_VARIABLE);
    }
    ::close(socket_);
}

} // namespace tidewell::test
