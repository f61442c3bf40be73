#include "base/html/nesting_limit.hpp"

#include "base/text/text.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace base::html {
namespace {

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_void(std::string_view name) {
    return is_one_of(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                            "meta", "param", "source", "track", "wbr", "keygen", "basefont",
                            "bgsound", "frame", "image"});
}

// Elements whose content the tokenizer reads as text up to their own end tag.
bool is_raw_text(std::string_view name) {
    return is_one_of(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed",
                            "noframes", "plaintext"});
}

bool is_table_part(std::string_view name) {
    return is_one_of(name,
                     {"table", "caption", "colgroup", "thead", "tbody", "tfoot", "tr", "td", "th"});
}

// Open elements of these names that a new start tag of the given name closes first.
bool closes_sibling(std::string_view opening, std::string_view open) {
    if (opening == "li" || opening == "p" || opening == "option") {
        return open == opening;
    }
    if (opening == "dt" || opening == "dd") {
        return open == "dt" || open == "dd";
    }
    if (opening == "td" || opening == "th") {
        return open == "td" || open == "th";
    }
    if (opening == "tr") {
        return open == "td" || open == "th" || open == "tr";
    }
    return false;
}

bool is_tag_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

struct Tag {
    std::size_t end = 0; // one past the closing '>' (or the end of the markup)
    std::string name;    // lower case
    bool closing = false;
    bool self_closing = false;
};

// Reads the tag that starts at markup[begin] == '<' followed by a letter or "/" and a letter.
Tag read_tag(std::string_view markup, std::size_t begin) {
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
    tag.name = text::ascii_lower(markup.substr(name_begin, pos - name_begin));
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
        if (text::ascii_lower(candidate) == name &&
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
void for_each_tag(std::string_view markup, Visitor&& visit) {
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
        const Tag tag = read_tag(markup, pos);
        if (!visit(pos, tag)) {
            return;
        }
        pos = tag.end;
        if (!tag.closing && is_raw_text(tag.name)) {
            pos = raw_text_end(markup, pos, tag.name);
        }
    }
}

struct OpenElement {
    std::string name;
    bool kept;
};

class DepthLimiter {
public:
    DepthLimiter(std::string_view markup, NestingLimits limits)
        : markup_(markup)
        , limits_(limits) {}

    std::optional<std::string> run() {
        for_each_tag(markup_, [this](std::size_t pos, const Tag& tag) {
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
        if (is_void(tag.name) || (tag.self_closing && foreign_open_ > 0)) {
            return true;
        }
        while (!stack_.empty() && closes_sibling(tag.name, stack_.back().name)) {
            pop();
        }
        // Raw-text elements are always kept: dropping one would let the parser read its text as
        // markup that this pass skipped.
        const bool in_table = tables_open_ > 0 || is_table_part(tag.name);
        const std::size_t limit = in_table ? limits_.max_table_depth : limits_.max_depth;
        const bool kept = kept_depth_ < limit || is_raw_text(tag.name);
        push(OpenElement{tag.name, kept});
        return kept;
    }

    // Whether the end tag stays: it closes the innermost open element of its name, and every
    // element opened inside that one.
    bool close(const std::string& name) {
        const auto count = open_count_.find(name);
        if (count == open_count_.end() || count->second == 0) {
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
        ++open_count_[element.name];
        if (element.kept) {
            ++kept_depth_;
            tables_open_ += element.name == "table" ? 1 : 0;
            foreign_open_ += element.name == "svg" || element.name == "math" ? 1 : 0;
        }
        stack_.push_back(std::move(element));
    }

    void pop() {
        const OpenElement& element = stack_.back();
        --open_count_[element.name];
        if (element.kept) {
            --kept_depth_;
            tables_open_ -= element.name == "table" ? 1 : 0;
            foreign_open_ -= element.name == "svg" || element.name == "math" ? 1 : 0;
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
    std::vector<OpenElement> stack_;
    std::unordered_map<std::string, std::size_t> open_count_;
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
    for_each_tag(markup, [&](std::size_t pos, const Tag& tag) {
        if (!tag.closing && tag.name == name) {
            found = pos;
        }
        return !found;
    });
    return found;
}

} // namespace base::html
