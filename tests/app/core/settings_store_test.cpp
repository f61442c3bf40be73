#include "app/core/files/settings_store.hpp"
#include "support/killed_writer.hpp"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tidewell {
namespace {
namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tidewell-settings-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // Restore write access anywhere a test took it away, then remove everything.
        for (auto it = fs::recursive_directory_iterator(path_, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

unsigned mode_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

// Names in `folder` that look like leftovers of a save.
std::vector<std::string> temporary_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".settings.json")) {
            names.push_back(name);
        }
    }
    return names;
}

struct ChildOutcome {
    bool exited = false;
    int status = -1;
    std::string message;
};

// Runs `body` in a forked child, as an unprivileged user when asked and this process is root,
// so that permission bits apply; the text it returns comes back as `message`.
ChildOutcome run_in_child(const std::function<std::string()>& body, bool unprivileged) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(77);
        }
        const std::string message = body();
        const ssize_t written = ::write(pipe_fds[1], message.data(), message.size());
        ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    ChildOutcome outcome;
    char buffer[512];
    ssize_t count = 0;
    while ((count = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        outcome.message.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.exited = WIFEXITED(status);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

ChildOutcome run_unprivileged(const std::function<std::string()>& body) {
    return run_in_child(body, true);
}

// Opens the folder so that an unprivileged child can reach what a test puts inside it.
void open_to_others(const fs::path& folder) {
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
}

TEST(SettingsPathFor, LocationRule) {
    struct Case {
        bool packaged;
        fs::path executable;
        std::optional<fs::path> installed_folder;
        fs::path expected;
    };
    const fs::path app_dir = "/opt/tidewell/lib";
    const fs::path user = "/home/me/.config/Tidewell";
    const std::vector<Case> cases = {
        {false, "/usr/bin/tidewell", std::nullopt, "/opt/tidewell/lib/settings.json"},
        {false, "/Apps/Tidewell.app/Contents/MacOS/Tidewell", std::nullopt,
         "/opt/tidewell/lib/settings.json"},
        {false, "/usr/bin/tidewell", user, "/home/me/.config/Tidewell/settings.json"},
        {true, "/opt/tidewell/bin/tidewell", std::nullopt, "/opt/tidewell/bin/settings.json"},
        {true, "/opt/tidewell/bin/tidewell", user, "/opt/tidewell/bin/settings.json"},
        {true, "/Applications/Tidewell.app/Contents/MacOS/Tidewell", std::nullopt,
         "/Applications/settings.json"},
        {true, "/Users/me/Tidewell.app/Contents/MacOS/Tidewell", std::nullopt,
         "/Users/me/settings.json"},
        {true, "/srv/MacOS/tidewell", std::nullopt, "/srv/MacOS/settings.json"},
        {true, "/srv/Contents/bin/tidewell", std::nullopt, "/srv/Contents/bin/settings.json"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings_path_for(c.packaged, c.executable, app_dir, c.installed_folder),
                  c.expected)
            << c.executable << (c.packaged ? " packaged" : " development")
            << (c.installed_folder ? " installed" : "");
    }
}

TEST(RunsInstalled, MarkerBesideTheLibrariesOfThePrefix) {
    enum class Marker { none, file, folder };
    struct Case {
        const char* name;
        Marker marker;
        fs::path executable; // relative to the prefix
        bool expected;
    };
    const std::vector<Case> cases = {
        {"installed", Marker::file, "bin/tidewell-cli", true},
        {"build folder", Marker::none, "bin/tidewell-cli", false},
        {"marker is a folder", Marker::folder, "bin/tidewell-cli", false},
        {"program beside the libraries", Marker::file, "lib/tidewell/tidewell", false},
    };
    for (const auto& c : cases) {
        TempFolder prefix;
        const fs::path libraries = prefix.path() / "lib" / "tidewell";
        fs::create_directories(libraries);
        fs::create_directories(prefix.path() / "bin");
        if (c.marker == Marker::file) {
            std::ofstream(libraries / INSTALLED_MARKER) << "";
        } else if (c.marker == Marker::folder) {
            fs::create_directory(libraries / INSTALLED_MARKER);
        }
        EXPECT_EQ(runs_installed(prefix.path() / c.executable), c.expected) << c.name;
    }
}

// Sets an environment variable (or removes it, given nothing) for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value)
        : name_(name) {
        if (const char* before = std::getenv(name)) {
            before_ = before;
        }
        set(value);
    }
    ~ScopedVariable() { set(before_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> before_;
};

TEST(UserSettingsFolder, ConfigHomeOrHome) {
    struct Case {
        std::optional<std::string> config_home;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"/srv/conf", "/srv/conf/Tidewell"},
        {std::nullopt, "/home/me/.config/Tidewell"},
        {"", "/home/me/.config/Tidewell"},
        {"relative/conf", "/home/me/.config/Tidewell"},
    };
    const ScopedVariable home("HOME", "/home/me");
    for (const auto& c : cases) {
        const ScopedVariable config_home("XDG_CONFIG_HOME", c.config_home);
        EXPECT_EQ(user_settings_folder(), c.expected) << c.config_home.value_or("(unset)");
    }
}

TEST(SettingsPath, DevelopmentBuildUsesTheLibraryFolder) {
    // The test links libapp from the build's bin folder, which also holds this program.
    const fs::path program = fs::canonical("/proc/self/exe");
    EXPECT_EQ(APP_DIR(), program.parent_path());
    EXPECT_TRUE(fs::exists(APP_DIR() / "libapp.so"));
    EXPECT_FALSE(runs_installed(program));
    EXPECT_EQ(_settings_path(), APP_DIR() / "settings.json");
    EXPECT_EQ(settings_place_text(), "the app folder");
}

TEST(LoadApiKey, ContentsAndErrors) {
    TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    const std::string shown = file.string();
    struct Case {
        std::string content;
        std::string key;         // when no error is expected
        std::string value_error; // exact message; "*" means the parser's message
    };
    const std::vector<Case> cases = {
        {"{\"api_key\": \"abc123\"}\n", "abc123", ""},
        {"{\"api_key\": \" \\u00a0 abc \\t\"}", "abc", ""},
        {"{\"api_key\": \"caf\\u00e9 \xE2\x82\xAC\"}", "café €", ""},
        {"{}", "", ""},
        {"{\"theme\": \"dark\"}", "", ""},
        {"{\"api_key\": \"k\", \"theme\": 3}", "k", ""},
        {"[\"api_key\"]", "", "Invalid settings format in " + shown + "."},
        {"\"abc\"", "", "Invalid settings format in " + shown + "."},
        {"null", "", "Invalid settings format in " + shown + "."},
        {"{\"api_key\": 12345}", "", "Invalid API key value in " + shown + "."},
        {"{\"api_key\": null}", "", "Invalid API key value in " + shown + "."},
        {"{\"api_key\": true}", "", "Invalid API key value in " + shown + "."},
        {"{\"api_key\": [\"k\"]}", "", "Invalid API key value in " + shown + "."},
        {"{\"api_key\": {}}", "", "Invalid API key value in " + shown + "."},
        {"", "", "*"},
        {"{\"api_key\": ", "", "*"},
        {"api_key=abc", "", "*"},
        {"\xEF\xBB\xBF{\"api_key\": \"abc\"}", "", "*"},
        {"{\"api_key\": \"ab\xFF\"}", "", "*"},
        {"{\"api_key\": \"ab\xC3\"}", "", "*"},
    };
    for (const auto& c : cases) {
        write_bytes(file, c.content);
        SCOPED_TRACE("content: " + c.content);
        if (c.value_error.empty()) {
            EXPECT_EQ(_load_api_key(file), c.key);
            continue;
        }
        try {
            const std::string key = _load_api_key(file);
            ADD_FAILURE() << "no error; loaded '" << key << "'";
        } catch (const SettingsValueError& error) {
            if (c.value_error == "*") {
                EXPECT_FALSE(std::string(error.what()).empty());
                EXPECT_EQ(std::string(error.what()).find("Invalid "), std::string::npos);
            } else {
                EXPECT_EQ(std::string(error.what()), c.value_error);
            }
        }
    }
}

// A file that is not valid JSON is named by what is wrong and where; its content (the key)
// appears nowhere in the message, which stays short and valid UTF-8.
TEST(LoadApiKey, ParseErrorsSayWhereWithoutQuotingTheFile) {
    TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    const std::string key = "vk-live-7Hq2";
    struct Case {
        std::string content;
        const char* where;
    };
    const std::vector<Case> cases = {
        {"{\"api_key\": \"" + key, "at line 1, column 26"},
        {"{\"api_key\": \"" + key.substr(0, 6), "at line 1, column 20"},
        {"{\n  \"api_key\": \"" + key + "\xFF\"\n}", "at line 2, column 27"},
        {"{\"api_key\": " + key + "}", "at line 1, column 13"},
        {"{\"api_key\": \"" + key + "\\u00\"}", "at line 1, column 30"},
        {"{\"api_key\": \"" + key + std::string(900'000, 'x'), "at line 1, column 900026"},
        {"{\"api_key\": \"" + key + "\xC3\xA9\xE2\x82", "at line 1, column 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        write_bytes(file, c.content);
        try {
            (void)_load_api_key(file);
            ADD_FAILURE() << "loaded";
        } catch (const SettingsValueError& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with("The settings file " + file.string() +
                                            " is not valid JSON: syntax error"))
                << message;
            EXPECT_NE(message.find(c.where), std::string::npos) << message;
            for (const std::string& part : {key, key.substr(0, 5), std::string("xxxx")}) {
                EXPECT_EQ(message.find(part), std::string::npos) << message;
            }
            EXPECT_LT(message.size(), 1024 + file.string().size());
            EXPECT_NO_THROW((void)nlohmann::json(message).dump()) << "not UTF-8: " << message;
        }
    }
}

// Only a regular file of at most 1 MB is read; a FIFO, a device or a huge file is a load error
// rather than a wait or a read without end.
TEST(LoadApiKey, ReadsOnlyARegularFileOfAtMostOneMegabyte) {
    TempFolder folder;
    const std::string small = "{\"api_key\": \"k\"}";
    const fs::path largest = folder.path() / "largest.json";
    write_bytes(largest, small + std::string(1024 * 1024 - small.size(), ' '));
    const fs::path too_large = folder.path() / "too_large.json";
    write_bytes(too_large, small + std::string(1024 * 1024 + 1 - small.size(), ' '));
    const fs::path link_to_file = folder.path() / "link.json";
    fs::create_symlink(largest, link_to_file);
    const fs::path link_to_zero = folder.path() / "zero.json";
    fs::create_symlink("/dev/zero", link_to_zero);

    EXPECT_EQ(_load_api_key(largest), "k");
    EXPECT_EQ(_load_api_key(link_to_file), "k");
    struct Case {
        fs::path path;
        std::string message;
    };
    for (const Case& c :
         {Case{too_large, "Larger than 1 MB, too large for a settings file: " + too_large.string()},
          Case{link_to_zero, "Not a regular file: " + link_to_zero.string()}}) {
        try {
            (void)_load_api_key(c.path);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const SettingsIoError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// A FIFO with a writer waiting: the load must neither wait for it nor read what it sends.
TEST(LoadApiKey, FifoIsALoadErrorAndNotRead) {
    TempFolder folder;
    const fs::path fifo = folder.path() / "settings.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&fifo] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) {
            (void)!::write(fd, "{\"api_key\": \"from the fifo\"}", 29);
            ::close(fd);
        }
    });
    std::string outcome;
    try {
        outcome = "loaded " + _load_api_key(fifo);
    } catch (const SettingsIoError& error) {
        outcome = error.what();
    }
    // Lets the writer through if the load did not open the FIFO for it.
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (release >= 0) {
        ::close(release);
    }
    EXPECT_EQ(outcome, "Not a regular file: " + fifo.string());
}

TEST(LoadApiKey, NestingIsBounded) {
    TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    auto nested = [](int levels) {
        return "{\"api_key\": \"k\", \"x\": " + std::string(levels - 1, '[') +
               std::string(levels - 1, ']') + "}";
    };
    write_bytes(file, nested(32));
    EXPECT_EQ(_load_api_key(file), "k");
    for (const std::string& content : {nested(33), std::string(1000000, '[')}) {
        write_bytes(file, content);
        try {
            (void)_load_api_key(file);
            ADD_FAILURE() << "loaded";
        } catch (const SettingsValueError& error) {
            EXPECT_EQ(std::string(error.what()), "The settings file " + file.string() +
                                                     " holds JSON nested deeper than 32 levels.");
        }
    }
}

TEST(LoadApiKey, PathThroughAFileIsALoadError) {
    TempFolder folder;
    const fs::path plain = folder.path() / "plain";
    write_bytes(plain, "data");
    try {
        (void)_load_api_key(plain / "settings.json");
        ADD_FAILURE() << "loaded";
    } catch (const SettingsIoError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Not a directory: " + (plain / "settings.json").string());
    }
}

TEST(LoadApiKey, MissingFileGivesEmptyKey) {
    TempFolder folder;
    EXPECT_EQ(_load_api_key(folder.path() / "settings.json"), "");
    EXPECT_EQ(_load_api_key(folder.path() / "absent" / "settings.json"), "");
}

TEST(LoadApiKey, UnreadableFileRaisesIoError) {
    TempFolder folder;
    const fs::path as_folder = folder.path() / "settings.json";
    fs::create_directory(as_folder);
    try {
        _load_api_key(as_folder);
        ADD_FAILURE() << "a folder in place of the file loaded";
    } catch (const SettingsIoError& error) {
        EXPECT_EQ(std::string(error.what()), "Is a directory: " + as_folder.string());
    }

    open_to_others(folder.path());
    const fs::path locked = folder.path() / "locked.json";
    write_bytes(locked, "{\"api_key\": \"secret\"}");
    fs::permissions(locked, fs::perms::none);
    const ChildOutcome outcome = run_unprivileged([&locked] {
        try {
            return "loaded " + _load_api_key(locked);
        } catch (const SettingsIoError& error) {
            return std::string(error.what());
        } catch (const std::exception& error) {
            return std::string("wrong error: ") + error.what();
        }
    });
    if (outcome.status == 77) {
        GTEST_SKIP() << "cannot drop root privileges here to test an unreadable file";
    }
    EXPECT_EQ(outcome.message, "Permission denied: " + locked.string());
}

TEST(SaveApiKey, WrittenFormAndRoundTrip) {
    TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    struct Case {
        std::string key;
        std::string bytes;
        std::string loaded;
    };
    const std::vector<Case> cases = {
        {"abc123", "{\"api_key\": \"abc123\"}\n", "abc123"},
        {"", "{\"api_key\": \"\"}\n", ""},
        {"  my key  ", "{\"api_key\": \"  my key  \"}\n", "my key"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "{\"api_key\": \"caf\\u00e9 \\u20ac \\ud83d\\ude00\"}\n",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"q\"uote\\back/slash\ttab\x7F",
         "{\"api_key\": \"q\\\"uote\\\\back/slash\\ttab\\u007f\"}\n",
         "q\"uote\\back/slash\ttab\x7F"},
    };
    for (const auto& c : cases) {
        _save_api_key(c.key, file);
        EXPECT_EQ(read_bytes(file), c.bytes) << c.key;
        EXPECT_EQ(_load_api_key(file), c.loaded) << c.key;
        EXPECT_EQ(mode_of(file), 0600u);
        EXPECT_TRUE(temporary_names(folder.path()).empty());
    }
}

TEST(SaveApiKey, KeyThatIsNotUtf8IsRefusedAndNothingIsWritten) {
    TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    _save_api_key("old", file);
    try {
        _save_api_key("bad\xFF", file);
        ADD_FAILURE() << "saved a key that is not UTF-8";
    } catch (const SettingsIoError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The API key is not valid UTF-8 text; nothing was written to " + file.string() +
                      ".");
    }
    EXPECT_EQ(read_bytes(file), "{\"api_key\": \"old\"}\n");
    EXPECT_TRUE(temporary_names(folder.path()).empty());
}

TEST(SaveApiKey, ExtraMembersAreDroppedAndModeBecomes600) {
    TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    write_bytes(file, "{\"theme\": \"dark\", \"api_key\": \"old\", \"size\": [1, 2]}");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    EXPECT_EQ(_load_api_key(file), "old");
    _save_api_key("new", file);
    EXPECT_EQ(read_bytes(file), "{\"api_key\": \"new\"}\n");
    EXPECT_EQ(mode_of(file), 0600u);
}

TEST(SaveApiKey, CreatesMissingFoldersOwnerOnlyAndLeavesExistingOnes) {
    TempFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    const fs::path file = folder.path() / "outer" / "inner" / "settings.json";
    const mode_t previous = ::umask(0);
    _save_api_key("k", file);
    ::umask(previous);
    EXPECT_EQ(mode_of(folder.path() / "outer"), 0700u);
    EXPECT_EQ(mode_of(folder.path() / "outer" / "inner"), 0700u);
    EXPECT_EQ(mode_of(folder.path()), 0755u);
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(_load_api_key(file), "k");
}

TEST(SaveApiKey, FailedRenameLeavesNoTemporaryFile) {
    TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    fs::create_directory(file);
    write_bytes(file / "inside", "x");
    try {
        _save_api_key("k", file);
        ADD_FAILURE() << "saving onto a folder succeeded";
    } catch (const SettingsIoError& error) {
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
    EXPECT_TRUE(temporary_names(folder.path()).empty());
    EXPECT_EQ(read_bytes(file / "inside"), "x");
}

TEST(SaveApiKey, FolderThatIsAFileRaises) {
    TempFolder folder;
    const fs::path not_a_folder = folder.path() / "plain";
    write_bytes(not_a_folder, "data");
    EXPECT_THROW(_save_api_key("k", not_a_folder / "settings.json"), SettingsIoError);
    EXPECT_THROW(_save_api_key("k", not_a_folder / "sub" / "settings.json"), SettingsIoError);
    EXPECT_EQ(read_bytes(not_a_folder), "data");
}

TEST(SaveApiKey, FailedWriteKeepsOldFileAndRemovesTemporary) {
    // A file-size limit of zero makes the write itself fail, for root too.
    TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    const std::string old_bytes = "{\"api_key\": \"old\", \"keep\": \"me\"}";
    write_bytes(file, old_bytes);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string message = "no error";
        try {
            _save_api_key("a new key", file);
        } catch (const SettingsIoError& error) {
            message = error.what();
        }
        (void)!::write(pipe_fds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string message;
    char buffer[256];
    ssize_t count = 0;
    while ((count = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        message.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipe_fds[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(message.starts_with("File too large: ")) << message;
    EXPECT_EQ(read_bytes(file), old_bytes);
    EXPECT_TRUE(temporary_names(folder.path()).empty());
}

// Without the signal ignored by the caller, the file-size signal would kill the process in the
// middle of the save and leave the temporary file behind.
TEST(SaveApiKey, FileSizeLimitEndsTheSaveWithAnErrorAndRestoresTheSignal) {
    TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    const std::string old_bytes = "{\"api_key\": \"old\"}\n";
    write_bytes(file, old_bytes);
    const ChildOutcome outcome = run_in_child(
        [&file] {
            ::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{4, 4};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::string message = "no error";
            try {
                _save_api_key("a new key", file);
            } catch (const SettingsIoError& error) {
                message = error.what();
            }
            struct sigaction after {};
            ::sigaction(SIGXFSZ, nullptr, &after);
            return message + (after.sa_handler == SIG_DFL ? " | default again" : " | changed");
        },
        false);
    ASSERT_TRUE(outcome.exited) << "the save was killed";
    EXPECT_TRUE(outcome.message.starts_with("File too large: ")) << outcome.message;
    EXPECT_TRUE(outcome.message.ends_with(" | default again")) << outcome.message;
    EXPECT_EQ(read_bytes(file), old_bytes);
    EXPECT_TRUE(temporary_names(folder.path()).empty());
}

TEST(SaveApiKey, ReadOnlyFolderRaisesAndKeepsOldFile) {
    TempFolder folder;
    open_to_others(folder.path());
    const fs::path settings_folder = folder.path() / "conf";
    fs::create_directory(settings_folder);
    const fs::path file = settings_folder / "settings.json";
    const std::string old_bytes = "{\"api_key\": \"old\"}\n";
    write_bytes(file, old_bytes);
    // Readable and enterable by everyone, writable by nobody.
    fs::permissions(settings_folder, fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    const ChildOutcome outcome = run_unprivileged([&file] {
        try {
            _save_api_key("new", file);
            return std::string("saved");
        } catch (const SettingsIoError& error) {
            return std::string(error.what());
        }
    });
    if (outcome.status == 77) {
        GTEST_SKIP() << "cannot drop root privileges here; permission bits do not stop root";
    }
    EXPECT_TRUE(outcome.message.starts_with("Permission denied: ")) << outcome.message;
    EXPECT_EQ(read_bytes(file), old_bytes);
    EXPECT_TRUE(temporary_names(settings_folder).empty());
}

TEST(SaveApiKey, KilledWriterLeavesOldOrNewContent) {
    TempFolder folder;
    const fs::path file = folder.path() / "settings.json";
    const std::string keys[] = {std::string(300, 'a'), "second \xC3\xA9" + std::string(500, 'b')};
    test::expect_whole_file_after_killed_writes(
        file, [&](int which) { _save_api_key(keys[which], file); }, 12345,
        [&] { EXPECT_EQ(mode_of(file), 0600u); });
    // Leftover temporary files of killed writers are expected; a later load ignores them.
    EXPECT_NO_THROW(_load_api_key(file));
}

} // namespace
} // namespace tidewell
