/*
 * Starts child programs with posix_spawn and collects their output and exit codes. One path runs a
 * program to its end with both output streams sent to temporary files, which are read once the
 * child has been waited for. The other leaves the child running, with standard output on a pipe
 * and standard error in a file. Both prepare a list of file actions, pass it to the same spawn
 * helper and reap the child through the same wait helper.
 */
#include "child_process.hpp"

#include "support/fixtures.hpp"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tidewell::test {

namespace {

// mkstemp rewrites the X's in place, so `pattern` ends up as the name of a file that already
// exists; later opens therefore need no O_CREAT. Removing the file is left to the caller.
std::filesystem::path temporary_file(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw std::runtime_error("cannot create a temporary file");
    }
    close(fd);
    return pattern;
}

// posix_spawn attributes for one child; released on every path.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

// The argument pointers are borrowed from `command`. Its first element must be a path to the
// program, because posix_spawn does not search PATH.
pid_t spawn(const std::vector<std::string>& command, SpawnActions& spawn_actions) {
    std::vector<char*> argv;
    for (const auto& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &spawn_actions.actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + command.front());
    }
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    // A signal handled in this process can interrupt the wait with EINTR; the child is still
    // unreaped then, so the wait is repeated.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProgramResult run_program(const std::vector<std::string>& command) {
    const auto out_file = temporary_file("tidewell-out");
    const auto err_file = temporary_file("tidewell-err");
    SpawnActions spawn_actions;
    // With files instead of pipes, a child that writes a lot cannot block on a full pipe while
    // this process only waits.
    posix_spawn_file_actions_addopen(&spawn_actions.actions, STDOUT_FILENO, out_file.c_str(),
                                     O_WRONLY | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&spawn_actions.actions, STDERR_FILENO, err_file.c_str(),
                                     O_WRONLY | O_TRUNC, 0600);
    const int exit_code = wait_for(spawn(command, spawn_actions));
    ProgramResult result{exit_code, read_file(out_file), read_file(err_file)};
    std::filesystem::remove(out_file);
    std::filesystem::remove(err_file);
    return result;
}

RunningProgram::RunningProgram(const std::vector<std::string>& command)
    : error_file_(temporary_file("tidewell-err")) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        throw std::runtime_error("cannot create a pipe");
    }
    SpawnActions spawn_actions;
    // File actions run in the order they are added: the write end has to become standard output
    // before the original descriptors are closed.
    posix_spawn_file_actions_adddup2(&spawn_actions.actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&spawn_actions.actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&spawn_actions.actions, pipe_fds[1]);
    posix_spawn_file_actions_addopen(&spawn_actions.actions, STDERR_FILENO, error_file_.c_str(),
                                     O_WRONLY | O_TRUNC, 0600);
    try {
        pid_ = spawn(command, spawn_actions);
    } catch (...) {
        // The destructor does not run when a constructor throws, so both pipe ends are closed
        // here.
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        throw;
    }
    // As long as this process held a write end, read_line() would never see the end of output.
    close(pipe_fds[1]);
    stdout_fd_ = pipe_fds[0];
}

RunningProgram::~RunningProgram() {
    stop();
    if (stdout_fd_ >= 0) {
        close(stdout_fd_);
    }
    std::filesystem::remove(error_file_);
}

std::string RunningProgram::read_line() {
    std::string line;
    char c = 0;
    // Reading one byte at a time takes nothing beyond the newline. A last line without a newline
    // is still returned.
    while (read(stdout_fd_, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

int RunningProgram::stop() {
    // Resetting the pid makes a second call, such as the destructor's, return the stored code. It
    // also keeps kill() from receiving -1, which addresses every process it may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        exit_code_ = wait_for(pid_);
        pid_ = -1;
    }
    return exit_code_;
}

std::string RunningProgram::error_output() const {
    return read_file(error_file_);
}

} // namespace tidewell::test
