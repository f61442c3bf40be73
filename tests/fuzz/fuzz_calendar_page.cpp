// Calendar-site page text to records and the zone the page states.
#include "base/console.hpp"
#include "orrery/forex_factory.hpp"
#include "base/html/document.hpp"
#include "orrery/page_time_zone.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The two statics are built on the first input and reused for each later one.
    static const base::console::ScopedSink quiet([](std::string_view) {});
    static orrery::ForexFactory client("fuzz");
    // One parsed tree serves both readers below, so records and zone come from the same page.
    const base::html::Document document(
        std::string_view(reinterpret_cast<const char*>(data), size));
    (void)client.parse_soup_data(document);
    (void)orrery::page_time_zone(document);
    return 0;
}
