#include "base/html/subtree_index.hpp"

#include "base/html/markup_writer.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

namespace base::html {

// Follows the markup as it is written, noting where each word last ended in its lower-cased
// form. When an indexed element ends, a word occurs in its markup exactly when the word's last
// occurrence so far started inside the element. The words are found by one automaton that
// reads each byte once, whatever piece it arrives in (Aho-Corasick, with ASCII lower-casing
// folded into its transitions): a byte costs a table look-up, and a word spanning pieces is
// found as well as one inside a piece. The markup is written to it directly rather than
// through MarkupSink, so that each piece costs no call.
class SubtreeScanner {
public:
    SubtreeScanner(SubtreeIndex& index, const Element& root, std::string_view tag_name,
                   std::optional<std::string_view> group_tag)
        : index_(index)
        , root_(root)
        , tag_name_(tag_name)
        , last_end_(index.words_.size()) {
        if (group_tag) {
            group_tag_.emplace(*group_tag);
        }
        build_automaton();
    }

    void write(std::string_view piece) {
        std::uint32_t state = state_;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            step(state, static_cast<unsigned char>(piece[i]), written_ + i + 1);
        }
        state_ = state;
        written_ += piece.size();
    }

    // The value as markup writes it, with &, <, > (and " in attributes) as entities, read in
    // the same pass that finds them.
    void write_escaped(std::string_view value, bool in_attribute) {
        static constexpr std::array<std::string_view, 4> entities = {"&amp;", "&lt;", "&gt;",
                                                                     "&quot;"};
        std::uint32_t state = state_;
        std::size_t at = written_;
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            const std::uint8_t entity = escapes_[byte];
            if (entity == 0 || (entity == 4 && !in_attribute)) {
                step(state, byte, ++at);
                continue;
            }
            for (const char e : entities[entity - 1]) {
                step(state, static_cast<unsigned char>(e), ++at);
            }
        }
        state_ = state;
        written_ = at;
    }

    void text(std::string_view piece) {
        if (const std::string_view trimmed = text::trim_view(piece); !trimmed.empty()) {
            index_.pieces_.push_back(trimmed);
        }
    }

    void element_start(const Element& element) {
        const bool indexed = element.is(tag_name_);
        if (indexed) {
            if (!open_.empty()) {
                index_.spans_[open_.back().span].second.holds_indexed = true;
            }
            open_.push_back({index_.spans_.size(), written_});
            index_.spans_.push_back(
                {element.node(), {static_cast<std::uint32_t>(index_.pieces_.size())}});
        }
        if (!group_tag_ || element == root_) {
            return;
        }
        Element::Nested& groups = index_.groups_;
        if (indexed) {
            groups.inner.push_back(element);
        }
        if (element.is(*group_tag_)) {
            open_groups_.push_back(groups.outer.size());
            groups.outer.push_back({element, groups.inner.size(), groups.inner.size()});
        }
    }

    void element_end(const Element& element) {
        Element::Nested& groups = index_.groups_;
        if (!open_groups_.empty() && groups.outer[open_groups_.back()].element == element) {
            groups.outer[open_groups_.back()].end = groups.inner.size();
            open_groups_.pop_back();
        }
        // Elements end in the reverse order of their starts.
        if (!element.is(tag_name_) || open_.empty() ||
            index_.spans_[open_.back().span].first != element.node()) {
            return;
        }
        SubtreeIndex::Span& span = index_.spans_[open_.back().span].second;
        span.piece_end = static_cast<std::uint32_t>(index_.pieces_.size());
        const std::size_t markup_begin = open_.back().markup_begin;
        open_.pop_back();
        for (std::size_t w = 0; w < last_end_.size(); ++w) {
            const auto& end = last_end_[w];
            if (end && *end >= markup_begin + index_.words_[w].size()) {
                span.words |= std::uint32_t{1} << w;
            }
        }
    }

private:
    // The words' trie, each state's failure falling back to the longest proper suffix that is
    // also a prefix, then flattened into a full transition table. States are stored times 256
    // so that a transition is one add and one load.
    void build_automaton() {
        std::vector<std::array<std::int32_t, 256>> child(1);
        child[0].fill(-1);
        ends_.assign(1, 0);
        for (std::size_t w = 0; w < index_.words_.size(); ++w) {
            std::size_t state = 0;
            for (const char c : index_.words_[w]) {
                const auto byte = static_cast<unsigned char>(c);
                if (child[state][byte] < 0) {
                    child[state][byte] = static_cast<std::int32_t>(child.size());
                    child.emplace_back().fill(-1);
                    ends_.push_back(0);
                }
                state = static_cast<std::size_t>(child[state][byte]);
            }
            ends_[state] |= std::uint32_t{1} << w;
        }
        // The markup is lower-cased before matching, so an upper-case letter follows its
        // lower-case edge (and an upper-case letter in a word is never reached).
        const auto folded = [](unsigned byte) {
            return static_cast<unsigned char>(text::ascii_lower(static_cast<char>(byte)));
        };
        next_.assign(child.size() * 256, 0);
        std::vector<std::size_t> failure(child.size(), 0);
        std::vector<std::size_t> queue;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::int32_t target = child[0][folded(byte)];
            if (target > 0) {
                next_[byte] = static_cast<std::uint32_t>(target) * 256;
                if (folded(byte) == byte) {
                    queue.push_back(static_cast<std::size_t>(target));
                }
            }
        }
        // Breadth first: a state's failure is complete before those of its children.
        for (std::size_t at = 0; at < queue.size(); ++at) {
            const std::size_t state = queue[at];
            ends_[state] |= ends_[failure[state]];
            for (unsigned byte = 0; byte < 256; ++byte) {
                const std::int32_t target = child[state][folded(byte)];
                const std::uint32_t fallback = next_[failure[state] * 256 + byte];
                if (target < 0) {
                    next_[state * 256 + byte] = fallback;
                    continue;
                }
                next_[state * 256 + byte] = static_cast<std::uint32_t>(target) * 256;
                if (folded(byte) == byte) {
                    failure[static_cast<std::size_t>(target)] = fallback / 256;
                    queue.push_back(static_cast<std::size_t>(target));
                }
            }
        }
        for (std::uint32_t& target : next_) {
            target |= ends_[target / 256] != 0 ? 1 : 0;
        }
    }

    // Moves the automaton over one byte that ends at offset `end` of the markup.
    void step(std::uint32_t& state, unsigned char byte, std::size_t end) {
        state = next_[(state & ~std::uint32_t{0xFF}) + byte];
        if ((state & 1) != 0) {
            note(ends_[state / 256], end);
        }
    }

    void note(std::uint32_t ended, std::size_t end) {
        while (ended != 0) {
            last_end_[static_cast<std::size_t>(std::countr_zero(ended))] = end;
            ended &= ended - 1;
        }
    }

    SubtreeIndex& index_;
    Element root_;
    TagName tag_name_;
    std::optional<TagName> group_tag_;
    // The places in index_.groups_.outer of the group elements open at this point.
    std::vector<std::size_t> open_groups_;
    // next_[state + byte]: the state after the byte. States are multiples of 256, plus 1 when
    // a word ends there.
    std::vector<std::uint32_t> next_;
    // Per state (divided by 256), the words that end there (bit i for words[i]).
    std::vector<std::uint32_t> ends_;
    std::uint32_t state_ = 0;
    std::size_t written_ = 0;
    // Per byte value, the entity markup writes for it: 1 &amp;, 2 &lt;, 3 &gt;, 4 &quot; (in
    // attributes only), 0 none.
    static constexpr std::array<std::uint8_t, 256> escapes_ = [] {
        std::array<std::uint8_t, 256> table{};
        table['&'] = 1;
        table['<'] = 2;
        table['>'] = 3;
        table['"'] = 4;
        return table;
    }();
    // Per word, the end offset of its last occurrence in the markup read so far.
    std::vector<std::optional<std::size_t>> last_end_;
    // The indexed elements open at this point, innermost last: their place in index_.spans_
    // and where their markup starts.
    struct Open {
        std::size_t span;
        std::size_t markup_begin;
    };
    std::vector<Open> open_;
};

SubtreeIndex::SubtreeIndex(const Element& root, std::string_view tag_name,
                           std::vector<std::string> words,
                           std::optional<std::string_view> group_tag)
    : words_(std::move(words)) {
    if (words_.size() > 32) {
        throw std::invalid_argument("SubtreeIndex: more than 32 words");
    }
    for (const std::string& word : words_) {
        if (word.empty()) {
            throw std::invalid_argument("SubtreeIndex: empty word");
        }
    }
    SubtreeScanner scanner(*this, root, tag_name, group_tag);
    detail::write_markup(root.node(), scanner);
    std::sort(spans_.begin(), spans_.end(),
              [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
}

SubtreeIndex::Facts SubtreeIndex::facts(const Element& element) const {
    const auto found =
        std::lower_bound(spans_.begin(), spans_.end(), element.node(),
                         [](const std::pair<const void*, Span>& entry, const void* node) {
                             return std::less<>()(entry.first, node);
                         });
    if (found == spans_.end() || found->first != element.node()) {
        throw std::out_of_range("SubtreeIndex: element not indexed");
    }
    const Span& span = found->second;
    const std::size_t count = span.piece_end - span.piece_begin;
    if (count <= 1) {
        return {span.words, count == 0 ? std::string_view() : pieces_[span.piece_begin]};
    }
    if (!span.holds_indexed) {
        auto [text, added] = leaf_texts_.try_emplace(element.node());
        if (added) {
            for (std::size_t i = span.piece_begin; i < span.piece_end; ++i) {
                text->second += pieces_[i];
            }
        }
        return {span.words, text->second};
    }
    // All pieces are joined at once, so the texts handed out before stay where they are.
    if (piece_starts_.empty()) {
        std::size_t size = 0;
        for (const std::string_view piece : pieces_) {
            size += piece.size();
        }
        joined_text_.reserve(size);
        piece_starts_.reserve(pieces_.size() + 1);
        piece_starts_.push_back(0);
        for (const std::string_view piece : pieces_) {
            joined_text_ += piece;
            piece_starts_.push_back(joined_text_.size());
        }
    }
    const std::size_t begin = piece_starts_[span.piece_begin];
    return {span.words,
            std::string_view(joined_text_).substr(begin, piece_starts_[span.piece_end] - begin)};
}

} // namespace base::html
