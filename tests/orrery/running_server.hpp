#pragma once

#include "support/local_server.hpp"

#include <chrono>
#include <thread>

namespace tidewell::test {

// Waits until the server thread serves. A LocalServer destroyed before its thread reached
// listen() would otherwise never stop (stop() only ends a running listen loop), which
// happens in tests that expect no request at all.
inline void wait_until_serving(LocalServer& server) {
    while (!server.server().is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace tidewell::test
