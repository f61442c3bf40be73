#include "base/html/subtree_index.hpp"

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
// occurrence so far started inside the element. Pieces are often a character or two, so they
// are gathered and searched only when an indexed element ends, the last few characters kept in
// front to find words that span the searches.
class SubtreeScanner : public MarkupSink {
public:
    SubtreeScanner(SubtreeIndex& index, std::string_view tag_name)
        : index_(index)
        , tag_name_(tag_name)
        , last_end_(index.words_.size()) {
        for (std::size_t w = 0; w < index_.words_.size(); ++w) {
            const std::string& word = index_.words_[w];
            longest_ = std::max(longest_, word.size());
            starting_with_[static_cast<unsigned char>(word.front())] |= std::uint32_t{1} << w;
            if (word.size() >= 4) {
                std::memcpy(&heads_[w], word.data(), sizeof heads_[w]);
            }
        }
    }

    void write(std::string_view piece) override {
        window_.append(piece);
        written_ += piece.size();
    }

    void text(std::string_view piece) override {
        if (const std::string_view trimmed = text::trim_view(piece); !trimmed.empty()) {
            index_.pieces_.push_back(trimmed);
        }
    }

    void element_start(const Element& element) override {
        if (element.is(tag_name_)) {
            if (!open_.empty()) {
                index_.spans_[open_.back().span].second.holds_indexed = true;
            }
            open_.push_back({index_.spans_.size(), written_});
            index_.spans_.push_back(
                {element.node(), {static_cast<std::uint32_t>(index_.pieces_.size())}});
        }
    }

    void element_end(const Element& element) override {
        // Elements end in the order opposite to their starts.
        if (!element.is(tag_name_) || open_.empty() ||
            index_.spans_[open_.back().span].first != element.node()) {
            return;
        }
        search();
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
    // Finds the words ending in what was written since the last search, in one pass: a byte
    // that starts no word (most of them) costs one table look-up.
    void search() {
        for (std::size_t i = searched_; i < window_.size(); ++i) {
            window_[i] = text::ascii_lower(window_[i]);
        }
        const std::size_t window_start = written_ - window_.size();
        // Occurrences inside the kept part were seen by the last search.
        const std::size_t from = searched_ >= longest_ ? searched_ - longest_ + 1 : 0;
        const char* const data = window_.data();
        const std::size_t size = window_.size();
        for (std::size_t at = from; at < size; ++at) {
            std::uint32_t candidates = starting_with_[static_cast<unsigned char>(data[at])];
            while (candidates != 0) {
                const auto w = static_cast<std::size_t>(std::countr_zero(candidates));
                candidates &= candidates - 1;
                const std::string& word = index_.words_[w];
                const std::size_t end = at + word.size();
                // A word that ends in the kept part was counted by the last search.
                if (end > size || end <= searched_) {
                    continue;
                }
                // The first four bytes compared as one word sort out nearly every candidate.
                if (word.size() >= 4) {
                    std::uint32_t head = 0;
                    std::memcpy(&head, data + at, sizeof head);
                    if (head != heads_[w]) {
                        continue;
                    }
                }
                if (std::memcmp(data + at, word.data(), word.size()) == 0) {
                    last_end_[w] = window_start + end;
                }
            }
        }
        window_.erase(0, window_.size() - std::min(window_.size(), longest_ - 1));
        searched_ = window_.size();
    }

    SubtreeIndex& index_;
    TagName tag_name_;
    std::size_t longest_ = 1;
    // Per byte value, the words that start with it (bit i for words[i]).
    std::array<std::uint32_t, 256> starting_with_{};
    // Per word of four bytes or more, its first four bytes as one number.
    std::array<std::uint32_t, 32> heads_{};
    std::size_t written_ = 0;
    // The markup written since the last search, after the last few characters searched before.
    std::string window_;
    // How much of the window was searched (and lower-cased) already.
    std::size_t searched_ = 0;
    // Per word, the end offset of its last occurrence in the markup searched so far.
    std::vector<std::optional<std::size_t>> last_end_;
    // The indexed elements open, innermost last: their place in the spans and where their
    // markup starts.
    struct Open {
        std::size_t span;
        std::size_t markup_begin;
    };
    std::vector<Open> open_;
};

SubtreeIndex::SubtreeIndex(const Element& root, std::string_view tag_name,
                           std::vector<std::string> words)
    : words_(std::move(words)) {
    if (words_.size() > 32) {
        throw std::invalid_argument("SubtreeIndex: more than 32 words");
    }
    for (const std::string& word : words_) {
        if (word.empty()) {
            throw std::invalid_argument("SubtreeIndex: empty word");
        }
    }
    SubtreeScanner scanner(*this, tag_name);
    root.write_markup(scanner);
    std::sort(spans_.begin(), spans_.end(),
              [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
}

SubtreeIndex::Facts SubtreeIndex::facts(const Element& element) const {
    const void* const node = element.node();
    const auto found = std::lower_bound(
        spans_.begin(), spans_.end(), node,
        [](const auto& entry, const void* key) { return std::less<>()(entry.first, key); });
    if (found == spans_.end() || found->first != node) {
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
