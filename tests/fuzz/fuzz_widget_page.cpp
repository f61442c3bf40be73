// Calendar-widget page text to records.
#include "base/console.hpp"
#include "quillon/quillon.hpp"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const base::console::ScopedSink quiet([](std::string_view) {});
    // Built on the first input and const, so each input is processed by the same client.
    static const quillon::Quillon client("fuzz");
    (void)client.process(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
