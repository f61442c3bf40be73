// The last-fetch cache on disk: replaced whole or not at all, read back or refused.
#include "app/window/fetch_cache_file.hpp"
#include "support/killed_writer.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tidewell::window {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "tidewell-cache-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

CachedFetch cache_of(std::size_t count, const std::string& event) {
    CachedFetch cache{
        {"Forex Factory", "This month", {}, {}}, sys_seconds{seconds{1773139320}}, {}};
    for (std::size_t i = 0; i < count; ++i) {
        EventRow row;
        row.event = event + " " + std::to_string(i);
        row.time = "8:30am";
        row.time_zone = "America/New_York";
        cache.rows.push_back(row);
    }
    return cache;
}

TEST(FetchCacheFile, WritesIntoANewFolderAndReadsBack) {
    Folder folder;
    const fs::path file = folder.path() / "data" / "Tidewell" / "last_fetch.json";
    EXPECT_EQ(read_fetch_cache(file), std::nullopt);
    const CachedFetch cache = cache_of(3, "Retail Sales");
    write_fetch_cache(file, cache);
    EXPECT_EQ(read_fetch_cache(file), cache);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator{}),
              1)
        << "a temporary file is left";
}

TEST(FetchCacheFile, UnreadableOrUnwritablePlacesFailWithTheirPath) {
    Folder folder;
    const fs::path folder_in_place = folder.path() / "last_fetch.json";
    fs::create_directory(folder_in_place);
    try {
        read_fetch_cache(folder_in_place);
        ADD_FAILURE() << "a folder was read";
    } catch (const FetchCacheError& error) {
        EXPECT_NE(std::string(error.what()).find(folder_in_place.string()), std::string::npos)
            << error.what();
    }
    EXPECT_THROW(write_fetch_cache(folder_in_place, cache_of(1, "GDP")), FetchCacheError);
    const fs::path file_in_the_way = folder.path() / "Tidewell";
    std::ofstream(file_in_the_way) << "not a folder";
    EXPECT_THROW(write_fetch_cache(file_in_the_way / "last_fetch.json", cache_of(1, "GDP")),
                 FetchCacheError);
}

TEST(FetchCacheFile, KilledWriterLeavesOldOrNewContent) {
    Folder folder;
    const fs::path file = folder.path() / "last_fetch.json";
    const CachedFetch first = cache_of(300, "first");
    const CachedFetch second = cache_of(500, "second \xC3\xA9");
    test::expect_whole_file_after_killed_writes(
        file, [&](int which) { write_fetch_cache(file, which == 0 ? first : second); }, 4242);
    // Temporary files of killed writers may stay behind; the cache still reads.
    const auto read = read_fetch_cache(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == first || *read == second);
}

} // namespace
} // namespace tidewell::window
