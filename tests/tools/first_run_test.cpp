#include "child_process.hpp"
#include "support/fixtures.hpp"
#include "support/scraping_service.hpp"
#include "support/scratch_files.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

namespace {

// The README's first command on a fresh clone: `bash scripts/run.sh --check` sets up, builds
// against the substitute, writes the sample key, opens the window off screen and fetches from
// both sources. A full build from nothing takes minutes, so the test runs only when asked;
// scripts/test.sh asks, after its own build has filled the compiler cache.
TEST(FirstRun, AFreshCloneShowsTheWindowWithEventsFromBothSources) {
    if (std::getenv("TIDEWELL_FIRST_RUN_TEST") == nullptr) {
        GTEST_SKIP() << "set TIDEWELL_FIRST_RUN_TEST=1 to build a fresh clone and check its "
                        "first run (several minutes)";
    }
    const tidewell::test::TempFolder scratch;
    const std::filesystem::path clone = scratch.path() / "clone";
    const auto cloned = tidewell::test::run_program(
        {"/usr/bin/git", "clone", "--quiet", TIDEWELL_SOURCE_DIR, clone.string()});
    ASSERT_EQ(cloned.exit_code, 0) << cloned.err;

    // A port nobody listens on, so the check cannot meet a substitute left by someone else.
    const std::string refused = tidewell::test::refused_base_url();
    const std::string port = refused.substr(refused.rfind(':') + 1);
    ::setenv("TIDEWELL_SUBSTITUTE_PORT", port.c_str(), 1);
    ::unsetenv("TIDEWELL_SCRAPER_URL");
    ::unsetenv("TIDEWELL_BUILD_DIR");
    const auto run = tidewell::test::run_program(
        {"/bin/bash", (clone / "scripts" / "run.sh").string(), "--check"});

    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("FX Street: Loaded "), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("Forex Factory: Loaded "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Loaded 0 "), std::string::npos) << run.out;

    const auto settings = clone / "build" / "bin" / "settings.json";
    EXPECT_EQ(tidewell::test::read_file(settings), "{\"api_key\": \"tidewell-sample-key\"}\n");
    struct stat info {};
    ASSERT_EQ(::stat(settings.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The first run built tidewell-cli too, which reads the key it saved: the README's
    // command-line examples work from here.
    tidewell::test::ScrapingService service;
    const auto cli =
        tidewell::test::run_program({(clone / "build" / "bin" / "tidewell-cli").string(),
                                     "--scraper-url", service.base_url(), "--no-archive"});
    EXPECT_EQ(service.authorizations(), std::vector<std::string>{"Bearer tidewell-sample-key"})
        << cli.err;

    // The substitute went with the check.
    httplib::Client client("127.0.0.1", std::stoi(port));
    EXPECT_FALSE(client.Post("/api/scraper/get/", "{}", "application/json"));
}

} // namespace
