#pragma once

#include "cli/cli_options.hpp"

#include <ostream>

namespace tidewell::cli {

inline constexpr int exit_ok = 0;
inline constexpr int exit_failed = 1;
inline constexpr int exit_usage = 2;

// Fetches the events the options ask for and writes them to `out` (or the output file);
// messages, and the clients' console lines while it runs, go to `err`. Returns the exit code.
int run_cli(const CliOptions& options, std::ostream& out, std::ostream& err);

} // namespace tidewell::cli
