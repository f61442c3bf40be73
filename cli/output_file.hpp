#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tidewell::cli {

// Writes `text` to `path`. A regular file (or a new one) is replaced in one rename once the
// whole text is on disk, so a failure leaves the old file as it was; it keeps the old file's
// permissions, a new file gets the usual ones (0666 less the umask). Something that is not a
// regular file, such as /dev/stdout or a pipe, is written directly. Returns the reason on
// failure.
std::optional<std::string> write_output_file(const std::filesystem::path& path,
                                             std::string_view text);

} // namespace tidewell::cli
