// Files that tests make and remove: a temporary folder, and a FIFO that a stuck reader cannot
// hang a test on.
#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tidewell::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tidewell-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("could not make a temporary folder");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A FIFO with a writer that lets a blocked reader through after a while, so that code waiting
// for it fails the test instead of hanging it, and tells whether one ever waited.
class FifoWithRescue {
public:
    explicit FifoWithRescue(std::filesystem::path path)
        : path_(std::move(path)) {
        if (::mkfifo(path_.c_str(), 0600) != 0) {
            throw std::runtime_error("no FIFO");
        }
        rescuer_ = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            while (!done_) {
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    rescued_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~FifoWithRescue() {
        done_ = true;
        rescuer_.join();
    }
    FifoWithRescue(const FifoWithRescue&) = delete;
    FifoWithRescue& operator=(const FifoWithRescue&) = delete;
    bool rescued() const { return rescued_; }

private:
    std::filesystem::path path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> rescued_{false};
    std::thread rescuer_;
};

} // namespace tidewell::test
