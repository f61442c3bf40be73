// tidewell-cli: the headless companion of the Tidewell window, for scripts and scheduled jobs.
#include "app/core/files/core_dumps.hpp"
#include "cli/cli_options.hpp"
#include "cli/cli_run.hpp"

#include <iostream>
#include <malloc.h>

int main(int argc, char** argv) {
    tidewell::disable_core_dumps();
    // Large blocks (an answer, its page text, the output) are mapped on their own and go back to
    // the system when freed. Left to itself, glibc raises that threshold to the size of each
    // such block freed, so the large texts after it stay in the heap once freed: 10 to 60 MB
    // more at the peak on pages of tens of megabytes.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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
