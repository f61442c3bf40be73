// The order of the settings save's calls that reach the disk: the new content is flushed before
// it takes the file's name, and the folder after. This program defines fsync and rename itself,
// so that libapp's calls come here first (recorded), then go to the C library.
#include "app/core/files/settings_store.hpp"

#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::mutex calls_mutex;
std::vector<std::string> calls;
bool recording = false;

std::string path_of(int fd) {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? "fd " + std::to_string(fd) : path.string();
}

void record(std::string call) {
    const std::lock_guard lock(calls_mutex);
    if (recording) {
        calls.push_back(std::move(call));
    }
}

template <typename Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd) {
    record("fsync " + path_of(fd));
    static const auto real = next_definition<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    record(std::string("rename ") + from + " -> " + to);
    static const auto real = next_definition<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

namespace tidewell {
namespace {

namespace fs = std::filesystem;

TEST(SaveApiKeyOnDisk, FlushesTheNewContentBeforeTheRenameAndTheFolderAfter) {
    std::string pattern = (fs::temp_directory_path() / "tidewell-durability-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = fs::canonical(pattern);
    const fs::path file = folder / "settings.json";
    _save_api_key("first", file);

    {
        const std::lock_guard lock(calls_mutex);
        calls.clear();
        recording = true;
    }
    _save_api_key("second", file);
    std::vector<std::string> seen;
    {
        const std::lock_guard lock(calls_mutex);
        recording = false;
        seen = calls;
    }
    fs::remove_all(folder);

    ASSERT_EQ(seen.size(), 3u) << ::testing::PrintToString(seen);
    const std::string prefix = "fsync " + (folder / ".settings.json.").string();
    EXPECT_TRUE(seen[0].starts_with(prefix)) << seen[0];
    const std::string temporary = seen[0].substr(std::string("fsync ").size());
    EXPECT_EQ(seen[1], "rename " + temporary + " -> " + file.string());
    EXPECT_EQ(seen[2], "fsync " + folder.string());
}

} // namespace
} // namespace tidewell
