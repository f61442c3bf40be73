#pragma once

#include "base/html/document.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base::html {

// Facts about the subtrees of all elements with a tag inside a root element, found in one pass
// over the root's markup: whether each of a few words occurs in an element's ASCII-lower-cased
// markup(), and its stripped_text(). Asking about every element then costs time linear in the
// page, where reading each element's own markup or text costs the sum of their sizes, which
// grows with the square of the nesting depth.
class SubtreeIndex {
public:
    // Indexes the elements with the tag inside `root` (the root too, when it has the tag). The
    // words (at most 32) are lower-case and not empty. With a group tag, the same pass gathers
    // the root's descendants with that tag, each with its own descendants with `tag_name`.
    SubtreeIndex(const Element& root, std::string_view tag_name, std::vector<std::string> words,
                 std::optional<std::string_view> group_tag = std::nullopt);

    // The elements with the group tag inside the root, each with its own indexed elements;
    // empty without a group tag.
    const Element::Nested& groups() const { return groups_; }

    struct Facts {
        // Bit i is set when words[i] occurs in the element's lower-cased markup().
        std::uint32_t words = 0;
        // The element's stripped_text(), valid while the index lives.
        std::string_view stripped_text;
    };
    // The facts of an element, one of those indexed (std::out_of_range otherwise).
    Facts facts(const Element& element) const;

private:
    struct Span {
        std::size_t markup_begin = 0;
        std::size_t text_begin = 0;
        std::size_t text_end = 0;
        std::uint32_t words = 0;
    };
    friend class SubtreeScanner;

    std::vector<std::string> words_;
    // The stripped text of the root; each element's is a part of it.
    std::string text_;
    Element::Nested groups_;
    // Per indexed element, sorted by its node's address once the markup is read.
    std::vector<std::pair<const void*, Span>> spans_;
};

} // namespace base::html
