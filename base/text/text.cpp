/*
 * Walks UTF-8 text by byte offset, one code point at a time, so trimming, splitting and counting
 * cut only between code points. Trimming reads forwards from the start and backwards from the end,
 * with one white space test for both directions. Changing case takes two routes: pure ASCII is
 * handled byte by byte, and other text goes through UTF-16 in ICU and back. Nothing is shared
 * between calls.
 */
#include "base/text/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace base::text {
namespace {

// Decodes the code point at `pos` and advances `pos`; an invalid sequence gives -1.
UChar32 next_code_point(std::string_view text, std::size_t& pos) {
    auto i = static_cast<int32_t>(pos);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    pos = static_cast<std::size_t>(i);
    return c;
}

// Length in bytes of the white space that ends at `end`, or 0.
std::size_t trailing_space_length(std::string_view text, std::size_t end) {
    auto i = static_cast<int32_t>(end);
    UChar32 c = 0;
    // Steps i back to the first byte of the code point before `end`, so `end` must be above 0. For
    // a no-break space ending at 5, i becomes 3 and the length is 2.
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, i, c);
    if (c < 0 || !is_space(static_cast<char32_t>(c))) {
        return 0;
    }
    return end - static_cast<std::size_t>(i);
}

std::string to_utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool is_ascii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

bool is_space(char32_t code_point) {
    // Unicode White_Space, plus the four information separators that are also treated as
    // white space by common string libraries.
    if (code_point >= 0x1C && code_point <= 0x1F) {
        return true;
    }
    return u_isUWhiteSpace(static_cast<UChar32>(code_point)) != 0;
}

// The result points into the caller's bytes and is valid only as long as they are. Text of white
// space alone moves begin to the end, so the second loop does not run and the view is empty.
std::string_view trim_view(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        const UChar32 c = next_code_point(text, next);
        if (c < 0 || !is_space(static_cast<char32_t>(c))) {
            break;
        }
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t length = trailing_space_length(text, end);
        if (length == 0) {
            break;
        }
        end -= length;
    }
    return text.substr(begin, end - begin);
}

std::string trim(std::string_view text) {
    return std::string(trim_view(text));
}

std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    std::size_t word_start = std::string_view::npos;
    while (pos < text.size()) {
        const std::size_t here = pos;
        const UChar32 c = next_code_point(text, pos);
        // An invalid sequence counts as part of a word. In " ab c" a word opens at 1 and closes at
        // the space at 3, and "c" is still open when the loop ends.
        const bool space = c >= 0 && is_space(static_cast<char32_t>(c));
        if (space && word_start != std::string_view::npos) {
            words.emplace_back(text.substr(word_start, here - word_start));
            word_start = std::string_view::npos;
        } else if (!space && word_start == std::string_view::npos) {
            word_start = here;
        }
    }
    if (word_start != std::string_view::npos) {
        words.emplace_back(text.substr(word_start));
    }
    return words;
}

std::string to_lower(std::string_view text) {
    if (is_ascii(text)) {
        return ascii_lower(text);
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale keeps the result independent of the user's language, such as the Turkish
    // rule for I.
    unicode.toLower(icu::Locale::getRoot());
    return to_utf8(unicode);
}

std::string case_fold(std::string_view text) {
    if (is_ascii(text)) {
        return ascii_lower(text);
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Folding ignores context, so a capital sigma at a word's end folds as it does elsewhere,
    // while lower-casing gives it the final form.
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    return to_utf8(unicode);
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Picks the single-character overload, so this is no recursion.
        c = ascii_lower(c);
    }
    return out;
}

std::size_t code_point_count(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        next_code_point(text, pos);
        ++count;
    }
    return count;
}

// A count beyond the text gives all of it. Two code points of "aéb" are its first 3 bytes.
std::string_view first_code_points(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    while (pos < text.size() && count > 0) {
        next_code_point(text, pos);
        --count;
    }
    return text.substr(0, pos);
}

} // namespace base::text
