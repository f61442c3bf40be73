// One Tidewell per user: the built program, started twice, keeps one window. The second start
// asks the first to bring its window to the front and ends; a start after one that crashed
// takes over.
#include "support/scratch_files.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tidewell::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// A run of the program under a home, runtime folder and guard name of the test's own, on the
// offscreen platform, with no desktop bus; what it writes goes to a file.
class Program {
public:
    Program(const fs::path& home, const std::string& instance, const fs::path& output)
        : output_(output) {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            variables[text.substr(0, equals)] =
                equals == std::string::npos ? "" : text.substr(equals + 1);
        }
        variables["QT_QPA_PLATFORM"] = "offscreen";
        variables["HOME"] = home.string();
        variables["XDG_CONFIG_HOME"] = (home / "config").string();
        variables["XDG_DATA_HOME"] = (home / "data").string();
        variables["XDG_RUNTIME_DIR"] = (home / "runtime").string();
        variables["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home / "no-bus").string();
        variables["TIDEWELL_INSTANCE"] = instance;
        std::vector<std::string> storage;
        for (const auto& [name, value] : variables) {
            storage.push_back(name + '=' + value);
        }
        std::vector<char*> environment;
        for (auto& entry : storage) {
            environment.push_back(entry.data());
        }
        environment.push_back(nullptr);
        std::string program = LAUNCHER_PROGRAM;
        char* argv[] = {program.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned =
            ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environment.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = 0;
            ADD_FAILURE() << "could not start " << program;
        }
    }
    ~Program() { kill(SIGTERM); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Its exit status once it has ended within `limit`; nothing while it runs.
    std::optional<int> exit_within(milliseconds limit) {
        const auto deadline = steady_clock::now() + limit;
        while (pid_ != 0) {
            int status = 0;
            const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                pid_ = 0;
                exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (steady_clock::now() >= deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        return exit_status_;
    }

    void kill(int signal) {
        if (pid_ != 0) {
            ::kill(pid_, signal);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = 0;
        }
    }

    std::string output() const {
        std::ifstream file(output_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    fs::path output_;
    pid_t pid_ = 0;
    std::optional<int> exit_status_;
};

class SingleInstance : public ::testing::Test {
protected:
    SingleInstance() {
        for (const char* folder : {"config", "data", "runtime"}) {
            fs::create_directory(home.path() / folder);
            fs::permissions(home.path() / folder, fs::perms::owner_all);
        }
    }

    std::unique_ptr<Program> start(const std::string& name) {
        return std::make_unique<Program>(home.path(), instance, home.path() / (name + ".out"));
    }

    // The first start listens for later ones once its socket is there.
    bool listening(Program& program) {
        const auto deadline = steady_clock::now() + seconds(20);
        while (steady_clock::now() < deadline) {
            if (fs::exists(home.path() / "runtime" / (instance + ".socket"))) {
                return true;
            }
            if (program.exit_within(milliseconds(0))) {
                ADD_FAILURE() << "the program ended: " << program.output();
                return false;
            }
            std::this_thread::sleep_for(milliseconds(50));
        }
        return false;
    }

    TempFolder home;
    const std::string instance = "tidewell-test-" + std::to_string(::getpid());
};

constexpr const char* RAISED = "Tidewell is already running; its window was brought to the front.";

TEST_F(SingleInstance, ASecondStartBringsTheFirstWindowToTheFrontAndEnds) {
    const auto first = start("first");
    ASSERT_TRUE(listening(*first));

    const auto second = start("second");
    EXPECT_EQ(second->exit_within(seconds(10)), std::optional<int>(0)) << second->output();
    EXPECT_NE(second->output().find(RAISED), std::string::npos) << second->output();
    // The first goes on, and takes the next start in the same way.
    EXPECT_EQ(first->exit_within(milliseconds(0)), std::nullopt) << first->output();
    const auto third = start("third");
    EXPECT_EQ(third->exit_within(seconds(10)), std::optional<int>(0)) << third->output();
    EXPECT_NE(third->output().find(RAISED), std::string::npos) << third->output();
}

// A Tidewell that crashed leaves its lock and socket files behind: they stop nobody.
TEST_F(SingleInstance, AStartAfterACrashTakesOver) {
    const auto crashed = start("crashed");
    ASSERT_TRUE(listening(*crashed));
    crashed->kill(SIGKILL);

    const auto next = start("next");
    EXPECT_EQ(next->exit_within(seconds(2)), std::nullopt) << next->output();
    const auto later = start("later");
    EXPECT_EQ(later->exit_within(seconds(10)), std::optional<int>(0)) << later->output();
    EXPECT_NE(later->output().find(RAISED), std::string::npos) << later->output();
    EXPECT_EQ(next->exit_within(milliseconds(0)), std::nullopt) << next->output();
}

} // namespace
} // namespace tidewell::test
