/*
 * Runs a child program with its standard output on a pipe, collects what it writes until the pipe
 * closes or the time limit passes, then reaps it and reports how it ended. The child's descriptors
 * are arranged through spawn file actions before it starts. The parent has to close its own write
 * end before reading, or the end of the output would never show.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tidewell::test {

ChildResult run_child(const std::vector<std::string>& argv, bool keep_error_stream,
                      const std::vector<std::string>& environment,
                      std::chrono::milliseconds limit) {
    int pipe_fds[2];
    // O_CLOEXEC keeps the original pipe descriptors out of the started program. The copy that
    // adddup2 puts on descriptor 1 lacks the flag and stays open.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    if (!keep_error_stream) {
        posix_spawn_file_actions_addclose(&actions, 2);
    }

    std::vector<std::string> env_storage;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env_storage.emplace_back(*entry);
    }
    env_storage.insert(env_storage.end(), environment.begin(), environment.end());
    std::vector<char*> env_pointers;
    // Pointers are taken only once the storage has its final size, since growing the vector could
    // move the strings and leave them dangling.
    for (auto& entry : env_storage) {
        env_pointers.push_back(entry.data());
    }
    env_pointers.push_back(nullptr);
    std::vector<std::string> arg_storage = argv;
    std::vector<char*> arg_pointers;
    for (auto& arg : arg_storage) {
        arg_pointers.push_back(arg.data());
    }
    arg_pointers.push_back(nullptr);

    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn returns the error number and does not search PATH, so argv[0] has to be a path.
    const int spawned = ::posix_spawn(&pid, arg_pointers[0], &actions, nullptr, arg_pointers.data(),
                                      env_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        throw std::runtime_error("could not start " + argv.at(0));
    }

    ChildResult result;
    const auto deadline = started + limit;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than one millisecond left counts as time up. The
        // killed child is still reaped by waitpid below.
        if (left.count() <= 0) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd watched{pipe_fds[0], POLLIN, 0};
        // A timeout or an interrupted wait goes back to the top, where the time left is worked out
        // again.
        if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const ssize_t count = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (count <= 0) {
            break; // the child closed its output: it has ended (or is ending)
        }
        result.output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace tidewell::test
