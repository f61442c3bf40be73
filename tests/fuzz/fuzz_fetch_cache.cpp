// Last-fetch cache text to the kept rows or the reason it is refused; what reads must write
// back to text that reads the same.
#include "app/core/fetch/fetch_cache.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const tidewell::CachedFetch cache = tidewell::decode_fetch_cache(text);
        if (!(tidewell::decode_fetch_cache(tidewell::encode_fetch_cache(cache)) == cache)) {
            std::abort();
        }
    } catch (const tidewell::FetchCacheError&) {
    }
    return 0;
}
