// A cell's text to the CSV cell every writer writes: the text itself or the text after one
// apostrophe, and what a spreadsheet would read as a formula never stays as it is.
#include "orrery/csv_cell.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string cell = orrery::csv_cell::neutralized(text);
    const bool kept = cell == text;
    if (!kept && cell != "'" + std::string(text)) {
        std::abort();
    }
    // A cell that still starts like a formula is a plain number: sign, digits, separators and
    // units only.
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string::npos &&
        cell.find_first_not_of("+-0123456789.,|%KMBTkmbt") != std::string::npos) {
        std::abort();
    }
    // Nothing else changes.
    if (!kept && (text.empty() ||
                  std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos)) {
        std::abort();
    }
    return 0;
}
