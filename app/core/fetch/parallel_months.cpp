/*
 * Runs a range of month fetches on the calling thread and a few helpers, then joins their rows in
 * month order. Each thread claims the next index under a mutex and keeps its result in that
 * month's slot, which no other thread writes. A failure or a stop request reaches running fetches
 * through the slots' stop sources. Results are read only after the helpers have joined.
 */
#include "app/core/fetch/parallel_months.hpp"

#include "app/core/fetch/fetch_error.hpp"
#include "orrery/scraper/request_abort.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace tidewell {
namespace {

struct MonthSlot {
    std::vector<EventRow> rows;
    std::exception_ptr failure;
    std::stop_source abandon;
};

} // namespace

std::vector<EventRow> fetch_months(std::size_t count, const MonthFetch& fetch_month,
                                   std::stop_token stop, const MonthProgress& progress,
                                   std::size_t in_flight) {
    std::vector<MonthSlot> slots(count);
    std::mutex claim_mutex;
    std::size_t next = 0;             // the next month to start
    std::size_t first_failed = count; // the earliest month known to have failed
    std::atomic<std::size_t> done = 0;

    // Declared after the slots so that it is destroyed before them; if stop was requested already,
    // it runs right here.
    const std::stop_callback abandon_all(stop, [&slots] {
        for (MonthSlot& slot : slots) {
            slot.abandon.request_stop();
        }
    });
    if (progress) {
        progress(0, count);
    }

    const auto work = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                const std::lock_guard lock(claim_mutex);
                // With month 2 failed and next at 4, nothing more starts. Months 0 and 1 were
                // claimed earlier and run on, since a failure there would take precedence.
                if (next >= count || next > first_failed || stop.stop_requested()) {
                    return;
                }
                index = next++;
            }
            MonthSlot& slot = slots[index];
            try {
                const orrery::scraper::AbortOn abort(slot.abandon.get_token());
                slot.rows = fetch_month(index);
            } catch (...) {
                slot.failure = std::current_exception();
                const std::lock_guard lock(claim_mutex);
                // An abandoned later month may throw too; its higher index changes nothing here.
                if (index < first_failed) {
                    first_failed = index;
                    for (std::size_t later = index + 1; later < count; ++later) {
                        slots[later].abandon.request_stop();
                    }
                }
                continue;
            }
            if (progress) {
                progress(++done, count);
            }
        }
    };

    {
        // The calling thread fetches months too; the helpers are joined at the end of the block.
        std::vector<std::jthread> helpers;
        // An in_flight of 0 counts as 1. Four in flight for two months gives two threads: one
        // helper and the caller.
        const std::size_t threads = std::min(std::max<std::size_t>(in_flight, 1), count);
        for (std::size_t helper = 1; helper < threads; ++helper) {
            helpers.emplace_back(work);
        }
        work();
    }

    // Checked before the slots, so a cancelled range reports FetchCancelled rather than the
    // exception of an abandoned month.
    if (stop.stop_requested()) {
        throw FetchCancelled();
    }
    std::vector<EventRow> rows;
    for (MonthSlot& slot : slots) {
        if (slot.failure) {
            std::rethrow_exception(slot.failure);
        }
        rows.insert(rows.end(), std::make_move_iterator(slot.rows.begin()),
                    std::make_move_iterator(slot.rows.end()));
    }
    return rows;
}

} // namespace tidewell
