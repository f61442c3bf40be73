// A bus that never answers: a unix socket that takes connections and says nothing, made the
// process's session bus for as long as it lives.
#pragma once

#include "support/scratch_files.hpp"

#include <optional>
#include <string>

namespace tidewell::test {

class HungBus {
public:
    // Listens in a temporary folder and points DBUS_SESSION_BUS_ADDRESS at the socket. Throws
    // std::runtime_error when the socket cannot be made.
    HungBus();
    // Closes the socket, which ends every connection still waiting on it, and restores
    // DBUS_SESSION_BUS_ADDRESS as it was.
    ~HungBus();
    HungBus(const HungBus&) = delete;
    HungBus& operator=(const HungBus&) = delete;

    // "unix:path=/tmp/.../bus"
    const std::string& address() const { return address_; }

private:
    TempFolder folder_;
    int socket_ = -1;
    std::string address_;
    std::optional<std::string> saved_address_;
};

} // namespace tidewell::test
