#include "base/html/nesting_limit.hpp"

#include "base/text/text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace base::html {
namespace {

// What the pass needs to know of an element's name.
enum NameFlag : std::uint8_t {
    void_element = 1,
    raw_text = 2,   // the tokenizer reads its content as text up to its own end tag
    table_part = 4, // the table itself or one of its parts
    table = 8,
    foreign = 16, // svg or math, inside which self-closing tags close themselves
};

struct KnownName {
    std::string_view name;
    std::uint8_t flags;
};

// The names the pass treats apart, given the first numbers (in this order) so that the rules
// below compare numbers; every other name is numbered as it is first met.
enum Known : std::uint32_t { li, p, option, dt, dd, td, th, tr };
constexpr std::array known_names = {
    KnownName{"li", 0},
    KnownName{"p", 0},
    KnownName{"option", 0},
    KnownName{"dt", 0},
    KnownName{"dd", 0},
    KnownName{"td", table_part},
    KnownName{"th", table_part},
    KnownName{"tr", table_part},
    KnownName{"table", table_part | table},
    KnownName{"caption", table_part},
    KnownName{"colgroup", table_part},
    KnownName{"thead", table_part},
    KnownName{"tbody", table_part},
    KnownName{"tfoot", table_part},
    KnownName{"svg", foreign},
    KnownName{"math", foreign},
    KnownName{"script", raw_text},
    KnownName{"style", raw_text},
    KnownName{"textarea", raw_text},
    KnownName{"title", raw_text},
    KnownName{"xmp", raw_text},
    KnownName{"iframe", raw_text},
    KnownName{"noembed", raw_text},
    KnownName{"noframes", raw_text},
    KnownName{"plaintext", raw_text},
    KnownName{"area", void_element},
    KnownName{"base", void_element},
    KnownName{"br", void_element},
    KnownName{"col", void_element},
    KnownName{"embed", void_element},
    KnownName{"hr", void_element},
    KnownName{"img", void_element},
    KnownName{"input", void_element},
    KnownName{"link", void_element},
    KnownName{"meta", void_element},
    KnownName{"param", void_element},
    KnownName{"source", void_element},
    KnownName{"track", void_element},
    KnownName{"wbr", void_element},
    KnownName{"keygen", void_element},
    KnownName{"basefont", void_element},
    KnownName{"bgsound", void_element},
    KnownName{"frame", void_element},
    KnownName{"image", void_element},
};

// Numbers the lower-cased tag names of one markup, so that the pass compares and counts
// numbers rather than strings. A page has few distinct names and many tags, so the look-up is
// an open-addressed table hashed while the name is lower-cased.
class Names {
public:
    Names() {
        slots_.assign(64, empty);
        for (const KnownName& known : known_names) {
            number(known.name, known.flags);
        }
    }

    // The number of the name, lower-cased.
    std::uint32_t number(std::string_view written) { return number(written, 0); }

    std::uint8_t flags(std::uint32_t number) const { return flags_[number]; }
    const std::string& name(std::uint32_t number) const { return names_[number]; }
    std::size_t size() const { return names_.size(); }

private:
    static constexpr std::uint32_t empty = ~std::uint32_t{0};

    std::uint32_t number(std::string_view written, std::uint8_t flags) {
        scratch_.resize(written.size());
        std::uint32_t hash = 2166136261U; // FNV-1a
        for (std::size_t i = 0; i < written.size(); ++i) {
            const char c = text::ascii_lower(written[i]);
            scratch_[i] = c;
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
        }
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = hash & mask;
        while (slots_[slot] != empty) {
            if (names_[slots_[slot]] == scratch_) {
                return slots_[slot];
            }
            slot = (slot + 1) & mask;
        }
        const auto added = static_cast<std::uint32_t>(names_.size());
        slots_[slot] = added;
        names_.push_back(scratch_);
        hashes_.push_back(hash);
        flags_.push_back(flags);
        if (names_.size() * 2 > slots_.size()) {
            grow();
        }
        return added;
    }

    void grow() {
        slots_.assign(slots_.size() * 2, empty);
        const std::size_t mask = slots_.size() - 1;
        for (std::uint32_t n = 0; n < names_.size(); ++n) {
            std::size_t slot = hashes_[n] & mask;
            while (slots_[slot] != empty) {
                slot = (slot + 1) & mask;
            }
            slots_[slot] = n;
        }
    }

    std::vector<std::uint32_t> slots_; // name numbers, or empty
    std::vector<std::string> names_;
    std::vector<std::uint32_t> hashes_;
    std::vector<std::uint8_t> flags_;
    std::string scratch_;
};

// Whether a new start tag of the name `opening` closes an open element of the name `open` first.
bool closes_sibling(std::uint32_t opening, std::uint32_t open) {
    switch (opening) {
    case li:
    case p:
    case option:
        return open == opening;
    case dt:
    case dd:
        return open == dt || open == dd;
    case td:
    case th:
        return open == td || open == th;
    case tr:
        return open == td || open == th || open == tr;
    default:
        return false;
    }
}

bool is_tag_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool equal_ignoring_ascii_case(std::string_view written, std::string_view lower) {
    return written.size() == lower.size() &&
           std::equal(written.begin(), written.end(), lower.begin(),
                      [](char a, char b) { return text::ascii_lower(a) == b; });
}

struct Tag {
    std::size_t end = 0;  // one past the closing '>' (or the end of the markup)
    std::uint32_t name{}; // its number in the markup's Names
    bool closing = false;
    bool self_closing = false;
};

// Reads the tag that starts at markup[begin] == '<' followed by a letter or "/" and a letter.
Tag read_tag(std::string_view markup, std::size_t begin, Names& names) {
    Tag tag;
    std::size_t pos = begin + 1;
    if (markup[pos] == '/') {
        tag.closing = true;
        ++pos;
    }
    const std::size_t name_begin = pos;
    while (pos < markup.size() && !is_tag_space(markup[pos]) && markup[pos] != '/' &&
           markup[pos] != '>') {
        ++pos;
    }
    tag.name = names.number(markup.substr(name_begin, pos - name_begin));
    while (pos < markup.size() && markup[pos] != '>') {
        if (markup[pos] == '=') {
            ++pos;
            while (pos < markup.size() && is_tag_space(markup[pos])) {
                ++pos;
            }
            if (pos < markup.size() && (markup[pos] == '"' || markup[pos] == '\'')) {
                const std::size_t quote_end = markup.find(markup[pos], pos + 1);
                pos = quote_end == std::string_view::npos ? markup.size() : quote_end + 1;
            }
            continue;
        }
        ++pos;
    }
    tag.self_closing = pos < markup.size() && pos > begin && markup[pos - 1] == '/';
    tag.end = std::min(pos + 1, markup.size());
    return tag;
}

// Where the text of a raw-text element that started at `from` ends: at its end tag.
std::size_t raw_text_end(std::string_view markup, std::size_t from, std::string_view name) {
    if (name == "plaintext") {
        return markup.size();
    }
    for (std::size_t pos = markup.find("</", from); pos != std::string_view::npos;
         pos = markup.find("</", pos + 2)) {
        const std::string_view candidate = markup.substr(pos + 2, name.size());
        const std::size_t after = pos + 2 + name.size();
        if (equal_ignoring_ascii_case(candidate, name) &&
            (after >= markup.size() || is_tag_space(markup[after]) || markup[after] == '/' ||
             markup[after] == '>')) {
            return pos;
        }
    }
    return markup.size();
}

// Where a comment, doctype or processing instruction starting at `begin` ends.
std::size_t markup_declaration_end(std::string_view markup, std::size_t begin) {
    if (markup.substr(begin, 4) == "<!--") {
        const std::size_t close = markup.find("-->", begin + 4);
        return close == std::string_view::npos ? markup.size() : close + 3;
    }
    const std::size_t close = markup.find('>', begin + 1);
    return close == std::string_view::npos ? markup.size() : close + 1;
}

// Calls visit(position, tag) for each start and end tag of the markup in order, passing over
// comments, declarations and the text of raw-text elements. The visitor returns false to stop.
template <typename Visitor>
void for_each_tag(std::string_view markup, Names& names, Visitor&& visit) {
    std::size_t pos = 0;
    while ((pos = markup.find('<', pos)) != std::string_view::npos) {
        if (pos + 1 >= markup.size()) {
            break;
        }
        const char next = markup[pos + 1];
        if (next == '!' || next == '?' ||
            (next == '/' &&
             (pos + 2 >= markup.size() || !text::is_ascii_letter(markup[pos + 2])))) {
            pos = markup_declaration_end(markup, pos);
            continue;
        }
        if (!text::is_ascii_letter(next) && next != '/') {
            ++pos;
            continue;
        }
        const Tag tag = read_tag(markup, pos, names);
        if (!visit(pos, tag)) {
            return;
        }
        pos = tag.end;
        if (!tag.closing && (names.flags(tag.name) & raw_text) != 0) {
            pos = raw_text_end(markup, pos, names.name(tag.name));
        }
    }
}

struct OpenElement {
    std::uint32_t name;
    bool kept;
};

class DepthLimiter {
public:
    DepthLimiter(std::string_view markup, NestingLimits limits)
        : markup_(markup)
        , limits_(limits) {}

    std::optional<std::string> run() {
        for_each_tag(markup_, names_, [this](std::size_t pos, const Tag& tag) {
            const bool kept = tag.closing ? close(tag.name) : open(tag);
            if (!kept) {
                drop(pos, tag.end);
            }
            return true;
        });
        if (!rewritten_) {
            return std::nullopt;
        }
        rewritten_->append(markup_.substr(copied_));
        return std::move(rewritten_);
    }

private:
    // Whether the start tag stays.
    bool open(const Tag& tag) {
        const std::uint8_t flags = names_.flags(tag.name);
        if ((flags & void_element) != 0 || (tag.self_closing && foreign_open_ > 0)) {
            return true;
        }
        while (!stack_.empty() && closes_sibling(tag.name, stack_.back().name)) {
            pop();
        }
        // Raw-text elements are always kept: dropping one would let the parser read its text as
        // markup that this pass skipped.
        const bool in_table = tables_open_ > 0 || (flags & table_part) != 0;
        const std::size_t limit = in_table ? limits_.max_table_depth : limits_.max_depth;
        const bool kept = kept_depth_ < limit || (flags & raw_text) != 0;
        push(OpenElement{tag.name, kept});
        return kept;
    }

    // Whether the end tag stays: it closes the innermost open element of its name, and every
    // element opened inside that one.
    bool close(std::uint32_t name) {
        if (name >= open_count_.size() || open_count_[name] == 0) {
            return true; // a stray end tag: the parser ignores it
        }
        while (stack_.back().name != name) {
            pop();
        }
        const bool kept = stack_.back().kept;
        pop();
        return kept;
    }

    void push(OpenElement element) {
        if (element.name >= open_count_.size()) {
            open_count_.resize(names_.size(), 0);
        }
        ++open_count_[element.name];
        if (element.kept) {
            const std::uint8_t flags = names_.flags(element.name);
            ++kept_depth_;
            tables_open_ += (flags & table) != 0 ? 1 : 0;
            foreign_open_ += (flags & foreign) != 0 ? 1 : 0;
        }
        stack_.push_back(element);
    }

    void pop() {
        const OpenElement& element = stack_.back();
        --open_count_[element.name];
        if (element.kept) {
            const std::uint8_t flags = names_.flags(element.name);
            --kept_depth_;
            tables_open_ -= (flags & table) != 0 ? 1 : 0;
            foreign_open_ -= (flags & foreign) != 0 ? 1 : 0;
        }
        stack_.pop_back();
    }

    void drop(std::size_t begin, std::size_t end) {
        if (!rewritten_) {
            rewritten_.emplace();
            rewritten_->reserve(markup_.size());
        }
        rewritten_->append(markup_.substr(copied_, begin - copied_));
        copied_ = end;
    }

    std::string_view markup_;
    NestingLimits limits_;
    Names names_;
    std::vector<OpenElement> stack_;
    // Per name number, how many elements of the name are open.
    std::vector<std::size_t> open_count_;
    std::size_t kept_depth_ = 0;
    std::size_t tables_open_ = 0;
    std::size_t foreign_open_ = 0;
    std::optional<std::string> rewritten_;
    std::size_t copied_ = 0;
};

} // namespace

std::optional<std::string> limit_nesting(std::string_view markup, NestingLimits limits) {
    return DepthLimiter(markup, limits).run();
}

bool has_start_tag(std::string_view markup, std::string_view name) {
    return find_start_tag(markup, name).has_value();
}

std::optional<std::size_t> find_start_tag(std::string_view markup, std::string_view name) {
    std::optional<std::size_t> found;
    Names names;
    const std::uint32_t wanted = names.number(name);
    for_each_tag(markup, names, [&](std::size_t pos, const Tag& tag) {
        if (!tag.closing && tag.name == wanted) {
            found = pos;
        }
        return !found;
    });
    return found;
}

} // namespace base::html
