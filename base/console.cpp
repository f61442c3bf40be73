/*
 * Writes each line to the installed sink, or to standard output when there is none.
 */
#include "base/console.hpp"

#include <cstdio>
#include <mutex>

namespace base::console {
namespace {

std::mutex sink_mutex;
Sink current_sink;

} // namespace

// The sink runs with the lock held, so it must not call write_line or set_sink itself.
void write_line(std::string_view line) {
    std::lock_guard lock(sink_mutex);
    if (current_sink) {
        current_sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Sink set_sink(Sink sink) {
    std::lock_guard lock(sink_mutex);
    Sink previous = std::move(current_sink);
    current_sink = std::move(sink);
    return previous;
}

} // namespace base::console
