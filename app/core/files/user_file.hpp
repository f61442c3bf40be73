#pragma once

#include "app/core/files/atomic_file.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

// Why a file the user named could not be written.
struct UserFileFailure {
    int error_number = 0; // errno of the failed step, 0 when the system gave none
    std::string reason;   // the system's description, naming the file where it helps
};

// Writes `text` to a file the user named (an export, an --output). A regular file (or a new
// one) is replaced in one rename once the whole text is on disk, so a failure leaves the old
// file as it was; it keeps the old file's permissions, a new file gets the usual ones (0666 less
// the umask). A link is followed: the file it names is replaced, the link stays. Something that
// is not a regular file, such as /dev/stdout or a pipe, is written directly.
std::optional<UserFileFailure> write_user_file(const std::filesystem::path& path,
                                               std::string_view text);

// The same for text made piece by piece (see ContentProducer). What the producer throws goes on
// to the caller, the old file left as it was.
std::optional<UserFileFailure> write_user_file(const std::filesystem::path& path,
                                               const ContentProducer& produce);

} // namespace tidewell
