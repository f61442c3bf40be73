#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tidewell::test {

// The shared reference pages beside the project (../shared/fixtures, or the folder named by
// TIDEWELL_SHARED_FIXTURES), when present.
std::optional<std::filesystem::path> shared_fixtures_dir();

std::string read_file(const std::filesystem::path& path);

} // namespace tidewell::test
