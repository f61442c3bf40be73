#pragma once

#include "app/core/fetch/fetch_cache.hpp"

#include <filesystem>
#include <optional>

namespace tidewell::window {

// "last_fetch.json" in the platform's application-data folder.
std::filesystem::path default_fetch_cache_path();

// Replaces the file atomically (temporary file, flush, rename); throws FetchCacheError with
// the reason when it could not be written.
void write_fetch_cache(const std::filesystem::path& file, const CachedFetch& cache);

// The cached fetch; nothing when there is no file. Throws FetchCacheError when the file cannot
// be read or holds anything but a cache of this version.
std::optional<CachedFetch> read_fetch_cache(const std::filesystem::path& file);

} // namespace tidewell::window
