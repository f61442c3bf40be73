#pragma once

#include "base/html/document.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
        // The element's stripped_text(), valid while the index and its document live.
        std::string_view stripped_text;
    };
    // The facts of an element, one of those indexed (std::out_of_range otherwise).
    Facts facts(const Element& element) const;

private:
    // One per indexed element, kept small: a page holds hundreds of thousands of cells.
    struct Span {
        // The element's text pieces: pieces_[piece_begin, piece_end).
        std::uint32_t piece_begin = 0;
        std::uint32_t piece_end = 0;
        std::uint32_t words = 0;
        // Whether an indexed element is inside it.
        bool holds_indexed = false;
    };
    friend class SubtreeScanner;

    std::vector<std::string> words_;
    // The trimmed, non-empty text pieces of the root in order, pointing into the document's
    // tree: an element of one piece (most cells) costs no copy of its text.
    std::vector<std::string_view> pieces_;
    Element::Nested groups_;
    // Per indexed element, sorted by its node's address once the markup is read: a flat list
    // costs a third of a map's nodes.
    std::vector<std::pair<const void*, Span>> spans_;
    // The texts of elements of several pieces, joined when first asked for. One holding no
    // indexed element is joined on its own; those holding others take their part of all the
    // pieces joined in order (joined_text_, each piece's start in piece_starts_), so that
    // nested elements share the text instead of each copying it.
    mutable std::unordered_map<const void*, std::string> leaf_texts_;
    mutable std::string joined_text_;
    mutable std::vector<std::size_t> piece_starts_;
};

} // namespace base::html
