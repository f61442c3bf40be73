// Calendar-site page text to records.
#include "orrery/console.hpp"
#include "orrery/forex_factory.hpp"
#include "orrery/html.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const orrery::console::ScopedSink quiet([](std::string_view) {});
    static orrery::ForexFactory client("fuzz");
    const orrery::html::Document document(
        std::string_view(reinterpret_cast<const char*>(data), size));
    (void)client.parse_soup_data(document);
    return 0;
}
