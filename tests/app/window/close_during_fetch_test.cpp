// Closing the window while a fetch waits for the network ends the process at once and cleanly.
#include "app/core/files/settings_store.hpp"
#include "launcher/child_process.hpp"
#include "support/scraping_service.hpp"
#include "window_fixture.hpp"

#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

struct HeldFetchRun {
    ChildResult result;
    std::size_t requests = 0;
};

// Runs the close driver in `mode` against a service that holds every answer until the driver
// has ended: the fetch is still running when the window closes.
HeldFetchRun run_with_answers_held(const char* mode) {
    ScrapingService service;
    service.hold();
    TempFolder folder;
    const auto settings = folder.path() / "settings.json";
    _save_api_key("key-1", settings);

    HeldFetchRun run;
    run.result = run_child({CLOSE_DRIVER, service.base_url(), settings.string(), mode}, true,
                           {"QT_QPA_PLATFORM=offscreen"}, std::chrono::seconds(15));
    service.release();
    run.requests = service.request_count();
    return run;
}

TEST(CloseDuringFetch, ProcessEndsAtOnceWithoutCrashing) {
    const auto [result, requests] = run_with_answers_held("fetch");
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.output.find("fetch started: yes"), std::string::npos) << result.output;
    // Ended inside run_until_closed, without returning into teardown under the worker.
    EXPECT_EQ(result.output.find("returned normally"), std::string::npos) << result.output;
    EXPECT_EQ(requests, 1u);
    EXPECT_LT(result.elapsed, std::chrono::seconds(10));
}

// The cancelled worker may still be winding down its request when the window closes.
TEST(CloseDuringFetch, ClosingRightAfterACancelEndsCleanly) {
    const auto [result, requests] = run_with_answers_held("cancel");
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.output.find("fetch started: yes"), std::string::npos) << result.output;
    EXPECT_LT(result.elapsed, std::chrono::seconds(10));
}

TEST(CloseDuringFetch, ClosingWhenIdleReturnsAndTearsDownCleanly) {
    TempFolder folder;
    const ChildResult result = run_child(
        {CLOSE_DRIVER, refused_base_url(), (folder.path() / "settings.json").string(), "idle"},
        true, {"QT_QPA_PLATFORM=offscreen"}, std::chrono::seconds(15));
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.output.find("fetch started: no"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("returned normally"), std::string::npos) << result.output;
}

} // namespace
} // namespace tidewell::test
