// The fetch worker's hand-over queue used from two threads at once, as the worker and the
// window's poll use it: every outcome arrives once, whole and in order.
#include "app/window/fetch/fetch_result_queue.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace tidewell::window {
namespace {

constexpr int OUTCOMES = 20'000;

FetchOutcome numbered(int n) {
    FetchOutcome outcome;
    if (n % 3 == 0) {
        outcome.failure = FetchFailure{FailureKind::unexpected, "failure " + std::to_string(n), n};
        return outcome;
    }
    for (int i = 0; i < n % 5; ++i) {
        EventRow row;
        row.event = "event " + std::to_string(n) + "." + std::to_string(i);
        row.currency = "USD";
        outcome.rows.push_back(std::move(row));
    }
    return outcome;
}

TEST(FetchResultQueue, ProducerAndPollingConsumerHandOverEveryOutcomeInOrder) {
    FetchResultQueue queue;
    std::vector<FetchOutcome> taken;
    taken.reserve(OUTCOMES);

    std::thread consumer([&] {
        while (taken.size() < static_cast<std::size_t>(OUTCOMES)) {
            if (auto outcome = queue.try_take()) {
                taken.push_back(std::move(*outcome));
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::thread producer([&] {
        for (int n = 0; n < OUTCOMES; ++n) {
            queue.put(numbered(n));
        }
    });
    producer.join();
    consumer.join();

    ASSERT_EQ(taken.size(), static_cast<std::size_t>(OUTCOMES));
    for (int n = 0; n < OUTCOMES; ++n) {
        const FetchOutcome expected = numbered(n);
        ASSERT_EQ(taken[n].failure, expected.failure) << n;
        ASSERT_EQ(taken[n].rows, expected.rows) << n;
    }
    EXPECT_FALSE(queue.try_take().has_value());
}

// A take from an empty queue returns at once, also while a put is under way on another thread.
TEST(FetchResultQueue, TakeFromEmptyQueueNeverWaits) {
    FetchResultQueue queue;
    EXPECT_FALSE(queue.try_take().has_value());
    std::thread producer([&] { queue.put(numbered(1)); });
    std::optional<FetchOutcome> outcome;
    while (!(outcome = queue.try_take())) {
        std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(outcome->rows, numbered(1).rows);
    EXPECT_FALSE(queue.try_take().has_value());
}

} // namespace
} // namespace tidewell::window
