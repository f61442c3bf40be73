#pragma once

#include <string>
#include <string_view>
#include <vector>

// Unicode-aware text helpers on UTF-8 strings. Bytes that are not valid UTF-8 are never
// white space; they pass through unchanged where the operation keeps text.
namespace base::text {

// True for every code point that Unicode classes as white space, the no-break space included.
bool is_space(char32_t code_point);

// Removes leading and trailing Unicode white space.
std::string_view trim_view(std::string_view text);
std::string trim(std::string_view text);

// Splits at runs of Unicode white space; no empty words.
std::vector<std::string> split_words(std::string_view text);

// Full Unicode lower-casing and full case folding (the sharp s folds to "ss").
std::string to_lower(std::string_view text);
std::string case_fold(std::string_view text);

// Lower-cases ASCII letters only; every other byte is kept.
std::string ascii_lower(std::string_view text);

// Single bytes, for the fixed forms (dates, numbers, tags) the pages write in ASCII.
inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
inline bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Space, tab, LF, CR, form feed and vertical tab.
inline bool is_ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
inline char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Number of code points (invalid bytes count one each).
std::size_t code_point_count(std::string_view text);

// The first `count` code points of `text`.
std::string_view first_code_points(std::string_view text, std::size_t count);

} // namespace base::text
