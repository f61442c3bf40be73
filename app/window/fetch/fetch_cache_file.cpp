#include "app/window/fetch/fetch_cache_file.hpp"

#include "app/core/files/app_data_folder.hpp"
#include "app/core/files/atomic_file.hpp"
#include "app/core/files/bounded_file.hpp"

#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tidewell::window {
namespace {

// Far above the largest fetch (a row takes about 400 bytes, so this holds some 150,000 rows,
// years of events); a larger file is not one this program wrote.
constexpr std::size_t CACHE_SIZE_LIMIT = 64 * 1024 * 1024;

std::string read_failure(const BoundedReadError& error, const std::filesystem::path& file) {
    const std::string prefix = "the saved events in " + file.string();
    switch (error.reason()) {
    case BoundedReadError::Reason::system:
        break;
    case BoundedReadError::Reason::not_regular:
        return prefix + " are not in a regular file";
    case BoundedReadError::Reason::too_large:
        return prefix + " are larger than 64 MB";
    }
    return prefix + " could not be read: " + std::strerror(error.error_number());
}

} // namespace

std::filesystem::path default_fetch_cache_path() {
    // Qt takes a relative XDG_DATA_HOME as it is, under whatever the current folder is; the XDG
    // rule ignores it, as tidewell-cli does.
    if (const char* data_home = std::getenv("XDG_DATA_HOME");
        data_home != nullptr && *data_home != '\0' &&
        !std::filesystem::path(data_home).is_absolute()) {
        return app_data_folder() / "last_fetch.json";
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::filesystem::path(folder.toStdString()) / "last_fetch.json";
}

void write_fetch_cache(const std::filesystem::path& file, const CachedFetch& cache) {
    try {
        replace_file(
            file, encode_fetch_cache(cache),
            {.creation_mode = 0666, .final_mode = std::nullopt, .create_missing_folders = true});
    } catch (const FileIoError& error) {
        throw FetchCacheError("the fetched events could not be saved: " +
                              std::string(error.what()));
    }
}

std::optional<CachedFetch> read_fetch_cache(const std::filesystem::path& file) {
    std::optional<std::string> text;
    try {
        text = read_bounded_file(file, CACHE_SIZE_LIMIT);
    } catch (const BoundedReadError& error) {
        // A path through a file (a data folder that is a file) holds no cache either.
        if (error.reason() == BoundedReadError::Reason::system && error.error_number() == ENOTDIR) {
            return std::nullopt;
        }
        throw FetchCacheError(read_failure(error, file));
    }
    if (!text) {
        return std::nullopt;
    }
    try {
        return decode_fetch_cache(*text);
    } catch (const FetchCacheError& error) {
        throw FetchCacheError(std::string(error.what()) + " in " + file.string());
    }
}

} // namespace tidewell::window
