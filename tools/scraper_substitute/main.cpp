// tidewell-scraper-substitute: the development stand-in for the scraping service.
#include "scraper_substitute/substitute_options.hpp"
#include "scraper_substitute/substitute_server.hpp"

#include <csignal>
#include <exception>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

using namespace tidewell::substitute;

int serve(const SubstituteOptions& options) {
    // SIGINT and SIGTERM are taken by a waiting thread, so the server stops cleanly.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    // Both signals are blocked before the server and the waiter thread exist, because new threads
    // inherit the mask. A thread left unblocked could take the signal with its default action,
    // which ends the process before sigwait returns it.
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    // The log callback runs on the server's request threads, so the lock keeps two log lines from
    // mixing.
    std::mutex log_mutex;
    SubstituteServer server(options.config, [&log_mutex](std::string_view line) {
        std::lock_guard lock(log_mutex);
        std::cerr << "substitute: " << line << std::endl;
    });
    const int port = server.bind(options.port);
    // Standard output carries just the port, flushed by endl, so a script that passed port 0 can
    // read it at once; messages go to standard error.
    std::cout << port << std::endl;
    std::cerr << "substitute: listening on " << server.base_url() << std::endl;

    std::thread signal_waiter([&server, stop_signals] {
        int received = 0;
        sigwait(&stop_signals, &received);
        server.stop();
    });
    // Blocks until the waiter calls stop(). The join then has to come before the return, since the
    // waiter holds a reference to the local server.
    server.serve();
    signal_waiter.join();
    std::cerr << "substitute: stopped" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const auto arguments =
        parse_substitute_arguments(std::vector<std::string>(argv + 1, argv + argc));
    if (std::holds_alternative<HelpRequested>(arguments)) {
        std::cout << substitute_usage();
        return 0;
    }
    if (const auto* error = std::get_if<UsageError>(&arguments)) {
        std::cerr << "tidewell-scraper-substitute: " << error->message << "\n\n"
                  << substitute_usage();
        return 2;
    }
    try {
        return serve(std::get<SubstituteOptions>(arguments));
    } catch (const std::exception& error) {
        std::cerr << "tidewell-scraper-substitute: " << error.what() << "\n";
        return 1;
    }
}
