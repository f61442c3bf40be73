// The widget reading of a scraping-service answer (the calendar-site reading takes the body
// as it is). Only std::exception may leave it.
#include "orrery/scraper.hpp"

#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)orrery::scraper::read_widget_content(
            std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
    }
    return 0;
}
