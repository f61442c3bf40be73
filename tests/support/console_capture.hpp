/*
 * Registers a callback that copies each console line into a vector; one mutex covers both the
 * writing and the reading, so lines may arrive from other threads.
 */
#pragma once

#include "base/console.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace tidewell::test {

// Collects the console lines written while it lives.
class ConsoleCapture {
public:
    ConsoleCapture()
        : guard_([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        }) {}

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    std::string joined() const {
        std::string all;
        for (const auto& line : lines()) {
            all += line;
            all += '\n';
        }
        return all;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    // Declared last, so it is built after the mutex and vector its callback uses and destroyed
    // before them.
    base::console::ScopedSink guard_;
};

} // namespace tidewell::test
