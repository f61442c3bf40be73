// The last-fetch cache on disk: replaced whole or not at all, read back or refused.
#include "app/window/fetch/fetch_cache_file.hpp"
#include "support/killed_writer.hpp"
#include "support/scratch_files.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tidewell::window {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Checks the saved copy of the last fetch on a real file system: a round trip, places that cannot
// be read or written, files of the wrong kind or size, links, and writers killed midway. Tests
// build a cache with this helper, write or encode it, read it back and compare whole values. A
// missing file reads as an empty result, whereas anything present but unusable throws
// FetchCacheError.
CachedFetch cache_of(std::size_t count, const std::string& event) {
    CachedFetch cache{
        {"Forex Factory", "This month", {}, {}}, sys_seconds{seconds{1773139320}}, {}};
    // Events are numbered from zero, so cache_of(2, "CPI") holds "CPI 0" and "CPI 1"; a lost or
    // reordered row then breaks the comparison.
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
    test::TempFolder folder;
    // Neither "data" nor "Tidewell" exists yet; the write has to create both.
    const fs::path file = folder.path() / "data" / "Tidewell" / "last_fetch.json";
    // No cache yet is an ordinary state and gives an empty result instead of an exception.
    EXPECT_EQ(read_fetch_cache(file), std::nullopt);
    const CachedFetch cache = cache_of(3, "Retail Sales");
    write_fetch_cache(file, cache);
    EXPECT_EQ(read_fetch_cache(file), cache);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator{}),
              1)
        << "a temporary file is left";
}

TEST(FetchCacheFile, UnreadableOrUnwritablePlacesFailWithTheirPath) {
    test::TempFolder folder;
    const fs::path folder_in_place = folder.path() / "last_fetch.json";
    fs::create_directory(folder_in_place);
    // Caught by hand instead of with EXPECT_THROW, because the message has to be checked for the
    // path.
    try {
        read_fetch_cache(folder_in_place);
        ADD_FAILURE() << "a folder was read";
    } catch (const FetchCacheError& error) {
        EXPECT_NE(std::string(error.what()).find(folder_in_place.string()), std::string::npos)
            << error.what();
    }
    EXPECT_THROW(write_fetch_cache(folder_in_place, cache_of(1, "GDP")), FetchCacheError);
    const fs::path file_in_the_way = folder.path() / "Tidewell";
    // A regular file stands where the cache's folder would have to be, so the folder cannot be
    // created and the write fails.
    std::ofstream(file_in_the_way) << "not a folder";
    EXPECT_THROW(write_fetch_cache(file_in_the_way / "last_fetch.json", cache_of(1, "GDP")),
                 FetchCacheError);
}

// Turns the outcome into text: the error message, or "read" if the file was accepted, so that a
// wrongly accepted file shows up as a plain mismatch.
std::string refusal(const fs::path& file) {
    try {
        (void)read_fetch_cache(file);
    } catch (const FetchCacheError& error) {
        return error.what();
    }
    return "read";
}

// Only a regular file of at most 64 MB is read, and nothing waits for a FIFO's writer.
TEST(FetchCacheFile, OnlyABoundedRegularFileIsRead) {
    test::TempFolder folder;
    const fs::path fifo = folder.path() / "fifo.json";
    const fs::path zero = folder.path() / "zero.json";
    fs::create_symlink("/dev/zero", zero); // only ever read
    const fs::path huge = folder.path() / "huge.json";
    {
        std::ofstream(huge) << "";
        // 67,108,865 bytes, one more than is allowed.
        fs::resize_file(huge, 64 * 1024 * 1024 + 1); // sparse: costs no disk
    }
    const fs::path largest = folder.path() / "largest.json";
    {
        // A valid cache padded with blanks to exactly 67,108,864 bytes. Blanks after a JSON text
        // carry no meaning, so this file must read back as the same cache and marks the upper edge
        // of what is accepted.
        const std::string text = encode_fetch_cache(cache_of(1, "GDP"));
        std::ofstream(largest) << text << std::string(64 * 1024 * 1024 - text.size(), ' ');
    }
    // Opening a FIFO for reading normally blocks until a writer comes. This helper reports whether
    // it had to step in, so a read that waits fails the test instead of hanging it.
    test::FifoWithRescue waiting(fifo);
    const auto start = steady_clock::now();
    EXPECT_EQ(refusal(fifo), "the saved events in " + fifo.string() + " are not in a regular file");
    EXPECT_EQ(refusal(zero), "the saved events in " + zero.string() + " are not in a regular file");
    EXPECT_EQ(refusal(huge), "the saved events in " + huge.string() + " are larger than 64 MB");
    // One second covers all three refusals, far less than it would take to read without end from
    // /dev/zero.
    EXPECT_LT(steady_clock::now() - start, seconds(1));
    EXPECT_FALSE(waiting.rescued()) << "the read waited for a writer";
    EXPECT_EQ(read_fetch_cache(largest), cache_of(1, "GDP")) << "64 MB are allowed";
}

// A cache path that is a link to a FIFO is not replaced, and neither is the FIFO.
TEST(FetchCacheFile, ALinkToWhatIsNotARegularFileIsNotWrittenThrough) {
    test::TempFolder folder;
    // The target sits in a folder of its own, so the count below shows that nothing was left
    // beside the FIFO either.
    test::TempFolder elsewhere;
    const fs::path fifo = elsewhere.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path link = folder.path() / "last_fetch.json";
    fs::create_symlink(fifo, link);
    try {
        write_fetch_cache(link, cache_of(1, "GDP"));
        ADD_FAILURE() << "written";
    } catch (const FetchCacheError& error) {
        // The message names the link, the path the caller passed, and not what it points to.
        EXPECT_NE(std::string(error.what()).find("Not a regular file: " + link.string()),
                  std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator{}), 1);

    // A link to a regular file is followed: the file is replaced, the link stays.
    const fs::path kept = elsewhere.path() / "kept.json";
    std::ofstream(kept) << "old";
    fs::remove(link);
    fs::create_symlink(kept, link);
    write_fetch_cache(link, cache_of(2, "CPI"));
    EXPECT_TRUE(fs::is_symlink(link));
    // Read through the target's own path, which proves that the new content landed there and not
    // in a file put in the link's place.
    EXPECT_EQ(read_fetch_cache(kept), cache_of(2, "CPI"));
}

TEST(FetchCacheFile, KilledWriterLeavesOldOrNewContent) {
    test::TempFolder folder;
    const fs::path file = folder.path() / "last_fetch.json";
    // The two differ in length and in every event name, so a mixture of both could equal neither.
    const CachedFetch first = cache_of(300, "first");
    const CachedFetch second = cache_of(500, "second \xC3\xA9");
    // Writes alternate by index: 0 stands for the first cache, any other value for the second.
    test::expect_whole_file_after_killed_writes(
        file, [&](int which) { write_fetch_cache(file, which == 0 ? first : second); }, 4242);
    // Temporary files of killed writers may stay behind; the cache still reads.
    const auto read = read_fetch_cache(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == first || *read == second);
}

} // namespace
} // namespace tidewell::window
