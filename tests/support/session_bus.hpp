// A private D-Bus session bus for a test: a dbus-daemon of its own, made the process's session
// bus for as long as it lives.
#pragma once

#include "support/scratch_files.hpp"

#include <optional>
#include <string>
#include <sys/types.h>

namespace tidewell::test {

class SessionBus {
public:
    // Starts dbus-daemon listening in a temporary folder, with no services it could start on
    // demand, and points DBUS_SESSION_BUS_ADDRESS at it. Throws std::runtime_error when the
    // daemon cannot be started or gives no address.
    SessionBus();
    // Stops the daemon and restores DBUS_SESSION_BUS_ADDRESS as it was.
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // "unix:path=/tmp/...,guid=..."
    const std::string& address() const { return address_; }

private:
    TempFolder folder_;
    pid_t daemon_ = -1;
    std::string address_;
    std::optional<std::string> saved_address_;
};

} // namespace tidewell::test
