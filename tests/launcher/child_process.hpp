#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tidewell::test {

// How a child program ended.
struct ChildResult {
    bool exited = false;    // ended through exit (not a signal)
    int exit_status = -1;   // when exited
    int signal = 0;         // when killed by a signal
    bool timed_out = false; // killed by us after the limit
    std::string output;     // what it wrote to standard output
    std::chrono::milliseconds elapsed{};
};

// Runs `argv` with standard output captured and standard input empty. Without
// `keep_error_stream`, the child starts with descriptor 2 closed. `environment` entries
// ("NAME=value") are added to this process's environment.
ChildResult run_child(const std::vector<std::string>& argv, bool keep_error_stream,
                      const std::vector<std::string>& environment = {},
                      std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace tidewell::test
