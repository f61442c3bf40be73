#include "base/error_text.hpp"

#include <nlohmann/json.hpp>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <vector>

namespace base::error_text {
namespace {

constexpr std::string_view ellipsis = "...";

// Valid UTF-8: decoded with U+FFFD for each bad sequence and encoded again.
std::string valid_utf8(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    std::vector<UChar> wide(text.size() + 1);
    int32_t wide_length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &wide_length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) {
        return "(unreadable text)";
    }
    std::string out(static_cast<std::size_t>(wide_length) * 3, '\0');
    int32_t out_length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_length, wide.data(), wide_length,
                &status);
    if (U_FAILURE(status)) {
        return "(unreadable text)";
    }
    out.resize(static_cast<std::size_t>(out_length));
    return out;
}

// The longest prefix of valid UTF-8 `text` that fits in `limit` bytes without splitting a
// character.
std::string_view prefix_within(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    while (end > 0 && U8_IS_TRAIL(static_cast<unsigned char>(text[end]))) {
        --end;
    }
    return text.substr(0, end);
}

std::string_view after(std::string_view text, std::string_view start) {
    return text.starts_with(start) ? text.substr(start.size()) : text;
}

} // namespace

std::string bounded(std::string_view text, std::size_t limit) {
    // Only the part that can be kept is converted, so a huge text costs nothing extra.
    std::string valid = valid_utf8(text.substr(0, std::min(text.size(), limit + 4)));
    if (valid.size() <= limit && text.size() <= limit + 4) {
        return valid;
    }
    const std::size_t room = limit > ellipsis.size() ? limit - ellipsis.size() : 0;
    return std::string(prefix_within(valid, room)) + std::string(ellipsis);
}

std::string describe_json_error(const nlohmann::json::exception& error) {
    std::string_view message = error.what();
    // "[json.exception.parse_error.101] " names the library's error class, not the problem.
    if (message.starts_with("[json.exception.")) {
        if (const auto close = message.find("] "); close != std::string_view::npos) {
            message.remove_prefix(close + 2);
        }
    }
    // "parse error at line 1, column 20: <what>; last read: '<input>'[; expected <token>]":
    // everything from "; last read" on may hold the input.
    std::string_view where;
    if (message.starts_with("parse error at ")) {
        const auto colon = message.find(": ");
        if (colon != std::string_view::npos) {
            where = after(message.substr(0, colon), "parse error ");
            message.remove_prefix(colon + 2);
        }
    } else {
        message = after(message, "parse error: ");
    }
    if (const auto quoted = message.find("; last read: "); quoted != std::string_view::npos) {
        message = message.substr(0, quoted);
    }
    std::string description(message);
    if (!where.empty()) {
        description += " ";
        description += where;
    }
    return bounded(description);
}

} // namespace base::error_text
