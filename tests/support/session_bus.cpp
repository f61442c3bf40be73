/*
 * Starts a dbus-daemon child on a generated configuration, reads the address it prints through a
 * pipe and exports that address to this process's environment. The environment is touched last, so
 * a constructor that throws leaves it unchanged. The destructor restores the variable before it
 * stops the daemon; the folder goes afterwards, as members are destroyed after the destructor's
 * body.
 */
#include "support/session_bus.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tidewell::test {
namespace {

constexpr const char* ADDRESS_VARIABLE = "DBUS_SESSION_BUS_ADDRESS";
constexpr int ADDRESS_WAIT_MS = 10'000;

// A session bus that anyone on it may use fully, listening only in `folder`; it has no service
// folders, so nothing is ever started for a name.
std::string bus_config(const std::filesystem::path& folder) {
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" +
           folder.string() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    // Reaps the child so that no zombie stays behind, trying again when a signal interrupts the
    // wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The first line the daemon writes, without its line end; empty when none comes in time.
std::string read_first_line(int fd) {
    std::string line;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ADDRESS_WAIT_MS);
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd watched{fd, POLLIN, 0};
        // Short polls let the loop check its deadline even while the daemon stays silent.
        if (::poll(&watched, 1, 100) <= 0) {
            continue;
        }
        if (::read(fd, &c, 1) != 1) {
            // End of file or a read error: a line without its end is dropped, and the caller takes
            // the empty result as failure.
            break;
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return {};
}

} // namespace

SessionBus::SessionBus() {
    const std::filesystem::path config = folder_.path() / "session.conf";
    std::ofstream(config) << bus_config(folder_.path());

    int pipe_fds[2];
    // Close-on-exec keeps both pipe ends out of the daemon; the copy that dup2 makes on descriptor
    // 1 does not inherit the flag.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("SessionBus: no pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    std::string program = "dbus-daemon";
    std::string config_option = "--config-file=" + config.string();
    // Without forking, the spawned process is the daemon itself, so daemon_ is the right pid to
    // stop.
    std::string nofork = "--nofork";
    std::string print_address = "--print-address=1";
    char* argv[] = {program.data(), config_option.data(), nofork.data(), print_address.data(),
                    nullptr};
    const int spawned = ::posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        throw std::runtime_error("SessionBus: dbus-daemon could not be started (is it installed?)");
    }
    // The parent's write end is closed by now, so a daemon that exits early shows as end of file
    // instead of using up the whole wait.
    address_ = read_first_line(pipe_fds[0]);
    ::close(pipe_fds[0]);
    if (address_.empty()) {
        stop(daemon_);
        throw std::runtime_error("SessionBus: dbus-daemon gave no address");
    }

    // Copied because setenv() may invalidate the pointer. An unset variable leaves the optional
    // empty, which tells the destructor to unset it again.
    if (const char* current = std::getenv(ADDRESS_VARIABLE)) {
        saved_address_ = current;
    }
    ::setenv(ADDRESS_VARIABLE, address_.c_str(), 1);
}

SessionBus::~SessionBus() {
    if (saved_address_) {
        ::setenv(ADDRESS_VARIABLE, saved_address_->c_str(), 1);
    } else {
        ::unsetenv(ADDRESS_VARIABLE);
    }
    stop(daemon_);
}

} // namespace tidewell::test
