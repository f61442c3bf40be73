// Runs the built tidewell program beside a stand-in app library.
#include "child_process.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tidewell::test {
namespace {

namespace fs = std::filesystem;

// A folder holding a copy of the launcher and, optionally, the stand-in as libapp.so.
class LauncherFolder {
public:
    explicit LauncherFolder(bool with_app) {
        std::string pattern = (fs::temp_directory_path() / "tidewell-launcher-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
        fs::copy_file(LAUNCHER_PROGRAM, path_ / "tidewell");
        fs::create_symlink(ORRERY_LIBRARY, path_ / fs::path(ORRERY_LIBRARY).filename());
        if (with_app) {
            fs::copy_file(STANDIN_LIBRARY, path_ / "libapp.so");
        }
    }
    ~LauncherFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string program() const { return (path_ / "tidewell").string(); }

private:
    fs::path path_;
};

TEST(Launcher, WithoutAnErrorStreamMainGetsWhatLoadingWroteMinusTheFontBlock) {
    LauncherFolder folder(true);
    const ChildResult result = run_child({folder.program()}, false);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "warnings<<stand-in: loading\nstand-in: toolkit ready>>\n");
}

TEST(Launcher, WithAnErrorStreamNothingIsCaptured) {
    LauncherFolder folder(true);
    const ChildResult result = run_child({folder.program()}, true);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "warnings<<>>\n");
}

TEST(Launcher, MissingLibraryFailsWithOrWithoutAnErrorStream) {
    LauncherFolder folder(false);
    for (bool keep_error_stream : {false, true}) {
        const ChildResult result = run_child({folder.program()}, keep_error_stream);
        ASSERT_TRUE(result.exited);
        EXPECT_NE(result.exit_status, 0);
        EXPECT_EQ(result.output, "");
    }
}

} // namespace
} // namespace tidewell::test
