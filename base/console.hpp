#pragma once

#include <functional>
#include <string_view>

namespace base::console {

// The clients' one-line diagnostics go through here. By default a line goes to standard output;
// programs that keep standard output for data, and tests, install their own sink.
using Sink = std::function<void(std::string_view line)>;

void write_line(std::string_view line);

// Replaces the sink and returns the previous one. An empty sink restores standard output.
Sink set_sink(Sink sink);

// Installs a sink for the lifetime of the guard.
class ScopedSink {
public:
    explicit ScopedSink(Sink sink)
        : previous_(set_sink(std::move(sink))) {}
    ~ScopedSink() { set_sink(std::move(previous_)); }
    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

private:
    Sink previous_;
};

} // namespace base::console
