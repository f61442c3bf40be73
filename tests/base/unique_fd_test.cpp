#include "base/unique_fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace base {
namespace {

bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// Both ends of a fresh pipe.
std::pair<int, int> open_pipe() {
    int ends[2] = {-1, -1};
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    return {ends[0], ends[1]};
}

TEST(UniqueFd, ClosesWhatItOwnsExactlyOnce) {
    const auto [read_end, write_end] = open_pipe();
    {
        UniqueFd owner(read_end);
        EXPECT_TRUE(owner.valid());
        EXPECT_EQ(owner.get(), read_end);

        UniqueFd moved(std::move(owner));
        EXPECT_FALSE(owner.valid()); // the moved-from state
        EXPECT_EQ(moved.get(), read_end);

        // Taking another descriptor closes the one held.
        moved.reset(write_end);
        EXPECT_FALSE(is_open(read_end));
        EXPECT_TRUE(is_open(write_end));
    }
    EXPECT_FALSE(is_open(write_end));
}

TEST(UniqueFd, MoveAssignmentClosesTheTargetsDescriptor) {
    const auto [read_end, write_end] = open_pipe();
    UniqueFd target(read_end);
    UniqueFd source(write_end);
    target = std::move(source);
    EXPECT_FALSE(is_open(read_end));
    EXPECT_EQ(target.get(), write_end);
    EXPECT_FALSE(source.valid()); // the moved-from state
}

TEST(UniqueFd, CloseReportsAndForgets) {
    const auto [read_end, write_end] = open_pipe();
    UniqueFd owner(read_end);
    EXPECT_EQ(owner.close(), 0);
    EXPECT_FALSE(owner.valid());
    EXPECT_FALSE(is_open(read_end));
    EXPECT_EQ(owner.close(), 0); // nothing left to close

    // A descriptor that is not open: close reports the failure and the owner still lets go.
    UniqueFd stale(write_end);
    ASSERT_EQ(::close(write_end), 0);
    EXPECT_EQ(stale.close(), -1);
    EXPECT_FALSE(stale.valid());
}

} // namespace
} // namespace base
