#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tidewell::test {

struct ProgramResult {
    int exit_code; // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs a program to its end with standard output and standard error captured.
ProgramResult run_program(const std::vector<std::string>& command);

// A program left running: standard output is read line by line through a pipe, standard
// error goes to a file. Destruction sends SIGTERM and waits for the program.
class RunningProgram {
public:
    explicit RunningProgram(const std::vector<std::string>& command);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The next line of standard output without its newline; empty at the end of output.
    std::string read_line();
    // Sends SIGTERM and returns the exit code (-1 when killed by a signal).
    int stop();
    std::string error_output() const;

private:
    pid_t pid_ = -1;
    int stdout_fd_ = -1;
    std::filesystem::path error_file_;
    int exit_code_ = -1;
};

} // namespace tidewell::test
