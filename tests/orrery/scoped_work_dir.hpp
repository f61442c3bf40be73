#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace tidewell::test {

// A fresh empty folder that is the process's working directory while the guard lives; the
// previous working directory comes back and the folder is removed afterwards.
class ScopedWorkDir {
public:
    ScopedWorkDir()
        : previous_(std::filesystem::current_path()) {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() /
               ("tidewell-orrery-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directory(dir_);
        std::filesystem::current_path(dir_);
    }
    ~ScopedWorkDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }

    std::vector<std::string> file_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

} // namespace tidewell::test
