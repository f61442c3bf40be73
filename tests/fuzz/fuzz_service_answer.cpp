// The widget reading of a scraping-service answer (the calendar-site reading takes the body
// as it is). Only std::exception may leave it, and the description of a JSON error is short,
// valid UTF-8 and holds nothing of what the reader last read.
#include "base/error_text.hpp"
#include "orrery/scraper/scraper.hpp"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)orrery::scraper::read_widget_content(
            std::string(reinterpret_cast<const char*>(data), size));
    } catch (const nlohmann::json::exception& error) {
        const std::string text = base::error_text::describe_json_error(error);
        if (text.size() > base::error_text::max_bytes ||
            text.find("last read") != std::string::npos) {
            std::abort();
        }
        (void)nlohmann::json(text).dump(); // throws (and so fails) on bytes that are not UTF-8
    } catch (const std::exception&) {
    }
    return 0;
}
