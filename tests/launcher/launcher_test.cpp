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
        // mkdtemp writes the final name over the X characters, so the pattern has to be a
        // modifiable string, which then serves as the path.
        std::string pattern = (fs::temp_directory_path() / "tidewell-launcher-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
        fs::copy_file(LAUNCHER_PROGRAM, path_ / "tidewell");
        fs::create_symlink(ORRERY_LIBRARY, path_ / fs::path(ORRERY_LIBRARY).filename());
        // Without the app, the folder has no libapp.so, which is what the missing-library test
        // needs.
        if (with_app) {
            fs::copy_file(STANDIN_LIBRARY, path_ / "libapp.so");
        }
    }
    ~LauncherFolder() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor. The
        // symlink itself is removed, not the library it points to.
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

// Started with core files allowed, the launcher turns them off before the app runs.
TEST(Launcher, TurnsCoreFilesOffBeforeTheAppRuns) {
    LauncherFolder folder(true);
    const ChildResult result =
        run_child({"/usr/bin/prlimit", "--core=unlimited:unlimited", folder.program()}, true,
                  {"STANDIN_SHOW_CORE_FILES=1"});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "warnings<<>>\ncore limit 0/0, dumpable 0\n");
}

// A folder on LD_LIBRARY_PATH holding other libraries under the client libraries' names must
// not win over the ones beside the app library.
TEST(AppLibrary, BindsTheClientLibrariesBesideItAheadOfLibraryPathFromTheEnvironment) {
    std::string pattern = (fs::temp_directory_path() / "tidewell-decoys-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path decoys = pattern;
    for (const char* name : {"liborrery.so", "libquillon.so"}) {
        // The content of the decoys does not matter, as only the path that ldd prints is checked.
        fs::copy_file(STANDIN_LIBRARY, decoys / name);
    }

    const ChildResult result =
        run_child({"/usr/bin/ldd", APP_LIBRARY}, true, {"LD_LIBRARY_PATH=" + decoys.string()});
    // Removed before the assertions, because a failed ASSERT returns at once and would leave the
    // folder behind.
    fs::remove_all(decoys);

    ASSERT_TRUE(result.exited);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const fs::path app_folder = fs::path(APP_LIBRARY).parent_path();
    for (const char* name : {"liborrery.so", "libquillon.so"}) {
        // ldd prints "name => path (address)", so the trailing space marks the end of the path and
        // a longer path with the same start does not match.
        const std::string bound = std::string(name) + " => " + (app_folder / name).string() + " ";
        EXPECT_NE(result.output.find(bound), std::string::npos) << result.output;
    }
}

} // namespace
} // namespace tidewell::test
