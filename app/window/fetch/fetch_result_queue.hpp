#pragma once

#include "app/core/fetch/both_sources.hpp"
#include "app/core/fetch/fetch_failure.hpp"
#include "app/core/rows/event_row.hpp"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::window {

// What one background fetch produced: its rows, or its failure (rows then empty). A fetch from
// both calendars that got rows from one of them only names the other in `side_failure`.
// `archive_warning` says what went wrong when the rows went into the history archive.
struct FetchOutcome {
    std::vector<EventRow> rows;
    std::optional<SourceFailure> side_failure;
    std::optional<std::string> archive_warning;
    std::optional<FetchFailure> failure;
};

// Unbounded first-in first-out hand-over from the fetch worker to the window's thread.
class FetchResultQueue {
public:
    void put(FetchOutcome outcome) {
        std::lock_guard lock(mutex_);
        outcomes_.push_back(std::move(outcome));
    }

    // The oldest outcome, or nothing when the queue is empty; never waits.
    std::optional<FetchOutcome> try_take() {
        std::lock_guard lock(mutex_);
        if (outcomes_.empty()) {
            return std::nullopt;
        }
        FetchOutcome outcome = std::move(outcomes_.front());
        outcomes_.pop_front();
        return outcome;
    }

private:
    std::mutex mutex_;
    std::deque<FetchOutcome> outcomes_;
};

} // namespace tidewell::window
