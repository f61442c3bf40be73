/*
 * Finds the shared fixtures folder, reporting its absence as nullopt, and reads whole files into
 * strings, throwing when one cannot be opened.
 */
#include "support/fixtures.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tidewell::test {

std::optional<std::filesystem::path> shared_fixtures_dir() {
    // A checkout elsewhere (a worktree) names the folder in TIDEWELL_SHARED_FIXTURES.
    const char* named = std::getenv("TIDEWELL_SHARED_FIXTURES");
    // A variable that is set but empty counts as unset and selects the folder beside the source
    // directory.
    const std::filesystem::path dir =
        named != nullptr && *named != '\0'
            ? std::filesystem::path(named)
            : std::filesystem::path(TIDEWELL_SOURCE_DIR).parent_path() / "shared" / "fixtures";
    if (std::filesystem::is_directory(dir)) {
        return dir;
    }
    return std::nullopt;
}

std::string read_file(const std::filesystem::path& path) {
    // Binary mode keeps line endings as stored, so callers can compare exact bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace tidewell::test
