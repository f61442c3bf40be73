/*
 * Records the file's bytes after each of two writes, then repeatedly forks a child that alternates
 * them, kills it and compares what is left with both recordings. The file carries over between
 * rounds, so each child starts from what the last kill left.
 */
#include "support/killed_writer.hpp"

#include "support/fixtures.hpp"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tidewell::test {

void expect_whole_file_after_killed_writes(const std::filesystem::path& file,
                                           const std::function<void(int)>& write, unsigned seed,
                                           const std::function<void()>& after_kill) {
    write(0);
    const std::string first_bytes = read_file(file);
    write(1);
    const std::string second_bytes = read_file(file);
    // Equal contents would make the check below unable to tell the two writes apart.
    ASSERT_NE(first_bytes, second_bytes);

    // The same seed repeats the same pauses, though not the exact point each kill hits.
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> pause_us(0, 20000);
    for (int round = 0; round < 60; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // An exception must not unwind into the child's copy of the test run; _exit(1) ends it
            // there, and the parent's WIFSIGNALED check then fails.
            try {
                for (unsigned i = 0;; ++i) {
                    write(static_cast<int>(i % 2));
                }
            } catch (...) {
            }
            ::_exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us(engine)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";
        const std::string bytes = read_file(file);
        ASSERT_TRUE(bytes == first_bytes || bytes == second_bytes)
            << "round " << round << ": " << bytes.size() << " bytes";
        if (after_kill) {
            after_kill();
        }
    }
}

} // namespace tidewell::test
