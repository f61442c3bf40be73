#include "support/fixtures.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tidewell::test {

std::optional<std::filesystem::path> shared_fixtures_dir() {
    const std::filesystem::path dir =
        std::filesystem::path(TIDEWELL_SOURCE_DIR).parent_path() / "shared" / "fixtures";
    if (std::filesystem::is_directory(dir)) {
        return dir;
    }
    return std::nullopt;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace tidewell::test
