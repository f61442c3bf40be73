#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace tidewell {

// A file the program keeps for itself could not be read whole; what() names the file.
class BoundedReadError : public std::runtime_error {
public:
    enum class Reason {
        system,      // opening or reading failed; error_number tells why
        not_regular, // a FIFO, a device, a socket or a folder
        too_large,   // more bytes than the caller allows
    };

    BoundedReadError(Reason reason, int error_number, const std::filesystem::path& file);

    Reason reason() const { return reason_; }
    int error_number() const { return error_number_; }
    const std::filesystem::path& file() const { return file_; }

private:
    Reason reason_;
    int error_number_;
    std::filesystem::path file_;
};

// The whole content of a regular file of at most `max_bytes`, or no value when nothing is
// there. The file is opened without blocking (a FIFO would wait for a writer; a terminal could
// become the controlling one) and checked on the open descriptor, so nothing can be swapped in
// between the check and the read; a file that grows past the bound while read is refused too.
std::optional<std::string> read_bounded_file(const std::filesystem::path& file,
                                             std::size_t max_bytes);

} // namespace tidewell
