// The tidewell program: loads libapp from its own folder (or, installed, from lib/tidewell),
// starts the toolkit inside the load step, and hands what that wrote to a missing error
// stream to the application's main.
#include "app/core/files/core_dumps.hpp"
#include "base/unique_fd.hpp"
#include "launcher/font_warning.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using base::UniqueFd;

constexpr int ERROR_STREAM = 2;

struct LoadedApp {
    void* library = nullptr;
    std::string startup_warnings;
};

std::filesystem::path own_folder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path(".") : executable.parent_path();
}

// libapp beside the program (a build folder), else in ../lib/tidewell (an installed prefix).
std::filesystem::path app_library() {
    const auto folder = own_folder();
    const auto beside = folder / "libapp.so";
    std::error_code error;
    if (std::filesystem::exists(beside, error)) {
        return beside;
    }
    const auto installed = folder.parent_path() / "lib" / "tidewell" / "libapp.so";
    return std::filesystem::exists(installed, error) ? installed : beside;
}

bool has_error_stream() {
    return ::fcntl(ERROR_STREAM, F_GETFD) != -1;
}

// While it lives, an in-memory file stands in as descriptor 2; `release` puts the missing
// stream back (descriptor 2 closed again) and returns what was written.
class ErrorStreamCapture {
public:
    ErrorStreamCapture() {
        const int memory = ::memfd_create("tidewell-startup", 0);
        if (memory < 0) {
            return;
        }
        if (memory == ERROR_STREAM) {
            // Keep a handle above 2, so that the text stays readable once 2 is closed again.
            reader_.reset(::fcntl(ERROR_STREAM, F_DUPFD_CLOEXEC, ERROR_STREAM + 1));
        } else {
            reader_.reset(memory);
            if (::dup2(memory, ERROR_STREAM) == -1) {
                return;
            }
        }
        installed_ = true;
    }
    ErrorStreamCapture(const ErrorStreamCapture&) = delete;
    ErrorStreamCapture& operator=(const ErrorStreamCapture&) = delete;
    ~ErrorStreamCapture() { (void)release(); }

    std::string release() {
        if (!installed_) {
            return {};
        }
        std::fflush(stderr);
        ::close(ERROR_STREAM);
        installed_ = false;
        std::string text;
        if (!reader_.valid() || ::lseek(reader_.get(), 0, SEEK_SET) == -1) {
            return text;
        }
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(reader_.get(), buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(count));
        }
        reader_.reset();
        return text;
    }

private:
    UniqueFd reader_;
    bool installed_ = false;
};

// Loads libapp and runs its toolkit start-up. Exits with a failure status when either fails.
LoadedApp _load_app() {
    std::optional<ErrorStreamCapture> capture;
    if (!has_error_stream()) {
        capture.emplace();
    }
    const std::string library_path = app_library().string();
    void* library = ::dlopen(library_path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    std::string failure;
    if (library == nullptr) {
        const char* reason = ::dlerror();
        failure = "tidewell: cannot load " + library_path + ": " + (reason ? reason : "");
    } else if (auto init = reinterpret_cast<void (*)()>(::dlsym(library, "tidewell_app_init"))) {
        init();
    } else {
        failure = "tidewell: " + library_path + " has no tidewell_app_init";
    }
    const std::string captured = capture ? capture->release() : std::string();
    if (!failure.empty()) {
        if (has_error_stream()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
        }
        std::exit(EXIT_FAILURE);
    }
    return {library,
            capture ? tidewell::launcher::_without_font_fallback_warning(captured) : std::string()};
}

} // namespace

int main() {
    tidewell::disable_core_dumps();
    const LoadedApp app = _load_app();
    auto entry = reinterpret_cast<int (*)(const char*)>(::dlsym(app.library, "tidewell_app_main"));
    if (entry == nullptr) {
        if (has_error_stream()) {
            std::fprintf(stderr, "tidewell: libapp has no tidewell_app_main\n");
        }
        return EXIT_FAILURE;
    }
    return entry(app.startup_warnings.c_str());
}
