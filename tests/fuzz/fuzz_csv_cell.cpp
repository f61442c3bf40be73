// A cell's text to the CSV cell every writer writes: the text itself or the text after one
// apostrophe, and what a spreadsheet would read as a formula never stays as it is.
#include "base/csv_cell.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string cell = base::csv_cell::neutralized(text);
    const bool kept = cell == text;
    if (!kept && cell != "'" + std::string(text)) {
        std::abort();
    }
    // A cell that still starts like a formula is a plain number (sign, digits, separators,
    // units and an exponent only) or a placeholder without a digit or letter: punctuation and
    // the multi-byte dashes. Neither has a blank or a control character.
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string::npos) {
        const bool number_like =
            cell.find_first_not_of("+-0123456789.,|%KMBTkmbtEe") == std::string::npos;
        const bool placeholder_like =
            cell.find_first_of("0123456789") == std::string::npos &&
            std::none_of(cell.begin(), cell.end(), [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return byte <= ' ' || byte == 0x7f || (byte < 0x80 && std::isalpha(byte));
            });
        if (!number_like && !placeholder_like) {
            std::abort();
        }
    }
    // Nothing else changes.
    if (!kept && (text.empty() ||
                  std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos)) {
        std::abort();
    }
    return 0;
}
