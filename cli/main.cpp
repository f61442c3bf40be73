// tidewell-cli: the headless companion of the Tidewell window, for scripts and scheduled jobs.
#include "app/core/files/core_dumps.hpp"
#include "cli/cli_options.hpp"
#include "cli/cli_run.hpp"

#include <iostream>

int main(int argc, char** argv) {
    tidewell::disable_core_dumps();
    using namespace tidewell::cli;
    const auto arguments = parse_cli_arguments(std::vector<std::string>(argv + 1, argv + argc));
    if (std::holds_alternative<HelpRequested>(arguments)) {
        std::cout << cli_usage();
        return exit_ok;
    }
    if (const auto* error = std::get_if<UsageError>(&arguments)) {
        std::cerr << "tidewell-cli: " << error->message << "\nTry 'tidewell-cli --help'.\n";
        return exit_usage;
    }
    return run_cli(std::get<CliOptions>(arguments), std::cout, std::cerr);
}
