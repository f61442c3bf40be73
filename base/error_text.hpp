#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Error texts built from outside input: they say what is wrong and where, never quote the
// input itself, stay short and hold valid UTF-8 only.
namespace base::error_text {

// Longest error text in bytes; a longer one is cut at a character boundary and ends in "...".
inline constexpr std::size_t max_bytes = 1024;

// `text` with every byte that is not valid UTF-8 replaced by U+FFFD, cut to `limit` bytes.
std::string bounded(std::string_view text, std::size_t limit = max_bytes);

// What the JSON reader found wrong and where ("syntax error while parsing value - invalid
// string: missing closing quote at line 1, column 20"), without the text it last read.
std::string describe_json_error(const nlohmann::json::exception& error);

} // namespace base::error_text
