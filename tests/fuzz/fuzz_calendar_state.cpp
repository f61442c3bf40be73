// Script text to the calendar states it assigns, and their records.
#include "orrery/calendar_state.hpp"
#include "orrery/calendar_state_records.hpp"
#include "base/console.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const base::console::ScopedSink quiet([](std::string_view) {});
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    for (const auto& state : orrery::calendar_state::read_states(script)) {
        (void)orrery::calendar_state::merge(state, {});
    }
    return 0;
}
