#pragma once

#include "support/scratch_files.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace tidewell::test {

// A fresh empty folder that is the process's working directory while the guard lives; the
// previous working directory comes back and the folder is removed afterwards.
class ScopedWorkDir {
public:
    ScopedWorkDir()
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder_.path());
    }
    ~ScopedWorkDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }

    std::vector<std::string> file_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::filesystem::path previous_;
    TempFolder folder_; // removed once the destructor has left it
};

} // namespace tidewell::test
