/*
 * Wraps a gumbo parse tree: a Document parses markup into an arena, and the searches hand out
 * Element handles that point into that tree. Element searches and text gathering walk the subtree
 * with walk_descendants, which keeps its own stack, while Document::descendants, element_count and
 * usually body_descendants read a per-tag index built on first use. Known tags are matched by
 * gumbo's number and unknown ones by their written name, which the tree holds as a pointer into
 * the markup. That is why the markup has to outlive the tree unless release_markup has first
 * copied those names out.
 */
#include "base/html/document.hpp"

#include "base/html/markup_writer.hpp"
#include "base/html/nesting_limit.hpp"
#include "base/html/parse_arena.hpp"
#include "base/text/text.hpp"

#include <algorithm>
#include <gumbo.h>
#include <mutex>
#include <utility>

namespace base::html {
namespace {

using detail::child_at;
using detail::children_of;
using detail::tag_name_of;

// A template has a node type of its own but uses the same v.element fields. Code here calls this
// before reading v.element of a visited node, because text and comment nodes keep other data in
// that union.
bool is_element(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// Visits the descendants of `root` in document order without recursion (pages can nest
// deeper than the stack allows). The visitor returns false to stop.
template <typename Visitor>
void walk_descendants(const GumboNode* root, Visitor&& visit) {
    std::vector<std::pair<const GumboNode*, unsigned int>> stack;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
        // These are references into the stack, so `next` must be advanced before the emplace_back
        // below, which may move the entries, and neither name may be used after it or after
        // pop_back.
        auto& [node, next] = stack.back();
        const GumboVector& children = children_of(node);
        if (next >= children.length) {
            stack.pop_back();
            continue;
        }
        const GumboNode* child = child_at(children, next++);
        if (!visit(child)) {
            return;
        }
        // Nodes without a child list, such as text and comments, are visited but not pushed, since
        // children_of would read the wrong union member for them.
        if (is_element(child)) {
            stack.emplace_back(child, 0);
        }
    }
}

// The name is prepared once for the whole walk. The root is not visited, so it is not part of the
// result even when its own tag matches.
std::vector<Element> find_all(const GumboNode* root, std::string_view tag_name) {
    std::vector<Element> found;
    const TagName matcher(tag_name);
    walk_descendants(root, [&](const GumboNode* node) {
        if (is_element(node) && matcher.matches(node)) {
            found.emplace_back(node);
        }
        return true;
    });
    return found;
}

// Without a class name the tag alone decides. An empty class name is different: has_class rejects
// it, so nothing is found.
std::optional<Element> find_first(const GumboNode* root, std::string_view tag_name,
                                  std::optional<std::string_view> class_name) {
    std::optional<Element> found;
    const TagName matcher(tag_name);
    walk_descendants(root, [&](const GumboNode* node) {
        if (is_element(node) && matcher.matches(node) &&
            (!class_name || Element(node).has_class(*class_name))) {
            found.emplace(node);
            return false;
        }
        return true;
    });
    return found;
}

// Gumbo gives runs of pure white space their own node type. They count as text so that full_text
// keeps them; stripped_text trims them away to nothing.
bool is_text(const GumboNode* node) {
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
           node->type == GUMBO_NODE_CDATA;
}

// Overrides write alone. Text nodes also reach a sink through text(), but their content comes
// again through write, so collecting both would double it.
class StringSink : public MarkupSink {
public:
    void write(std::string_view piece) override { out += piece; }
    std::string out;
};

} // namespace

// tag_ is looked up from name_, which works because name_ is declared first in the class and is
// therefore initialised first.
TagName::TagName(std::string_view name)
    : name_(text::ascii_lower(name))
    , tag_(gumbo_tagn_enum(name_.data(), static_cast<unsigned int>(name_.size()))) {}

// The node must be an element or template, as its type is not checked here. Unknown tags share one
// gumbo number, so for them equal numbers prove nothing and the lower-cased written names decide:
// "X-Foo" in the page matches "x-foo".
bool TagName::matches(const GumboNode* node) const {
    if (static_cast<int>(node->v.element.tag) != tag_) {
        return false;
    }
    if (tag_ != GUMBO_TAG_UNKNOWN) {
        return true;
    }
    std::string scratch;
    return tag_name_of(node, scratch) == name_;
}

std::string Element::tag() const {
    std::string scratch;
    // For an unknown tag the view points into `scratch`, so it is copied into the result before
    // `scratch` goes away.
    return std::string(tag_name_of(node_, scratch));
}

bool Element::is(std::string_view tag_name) const {
    return TagName(tag_name).matches(node_);
}

bool Element::has_class(std::string_view class_name) const {
    const auto classes = attribute("class");
    // An empty name is refused up front because trailing white space yields an empty last word
    // below: in "a " the second round starts at the end of the value and compares "".
    if (!classes || class_name.empty()) {
        return false;
    }
    // HTML splits the class attribute at ASCII white space only.
    const auto is_separator = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    };
    const std::size_t size = classes->size();
    std::size_t pos = 0;
    while (pos < size) {
        while (pos < size && is_separator((*classes)[pos])) {
            ++pos;
        }
        const std::size_t begin = pos;
        while (pos < size && !is_separator((*classes)[pos])) {
            ++pos;
        }
        if (classes->substr(begin, pos - begin) == class_name) {
            return true;
        }
    }
    return false;
}

// The view points into the tree and stays valid as long as the document. If several attributes
// match, the first one wins; nullopt means there is none, which differs from an empty value.
std::optional<std::string_view> Element::attribute(std::string_view name) const {
    // Attribute names compare without regard to ASCII case.
    const auto same_name = [&](std::string_view written) {
        // The sizes are compared first because std::equal takes the length from `written` alone
        // and would otherwise read past the end of a shorter `name`.
        return written.size() == name.size() &&
               std::equal(written.begin(), written.end(), name.begin(), [](char a, char b) {
                   return text::ascii_lower(a) == text::ascii_lower(b);
               });
    };
    const GumboVector& attributes = node_->v.element.attributes;
    for (unsigned int i = 0; i < attributes.length; ++i) {
        const auto* found = static_cast<const GumboAttribute*>(attributes.data[i]);
        if (same_name(found->name)) {
            return std::string_view(found->value);
        }
    }
    return std::nullopt;
}

std::string Element::attribute_or(std::string_view name, std::string_view fallback) const {
    return std::string(attribute(name).value_or(fallback));
}

std::vector<Element> Element::descendants(std::string_view tag_name) const {
    return find_all(node_, tag_name);
}

std::optional<Element> Element::first_descendant(std::string_view tag_name) const {
    return find_first(node_, tag_name, std::nullopt);
}

std::optional<Element> Element::first_descendant(std::string_view tag_name,
                                                 std::string_view class_name) const {
    return find_first(node_, tag_name, class_name);
}

std::string Element::stripped_text() const {
    // No text reaches npos bytes, so the walk runs to the end.
    return stripped_text(std::string::npos);
}

std::string Element::stripped_text(std::size_t limit) const {
    std::string out;
    walk_descendants(node_, [&](const GumboNode* node) {
        if (is_text(node)) {
            out += text::trim_view(node->v.text.text);
        }
        // The limit is tested after a piece has been added whole, so the result can exceed it:
        // pieces "abc" and "defg" with a limit of 5 give all 7 bytes.
        return out.size() < limit;
    });
    return out;
}

std::string Element::full_text() const {
    std::string out;
    walk_descendants(node_, [&](const GumboNode* node) {
        if (is_text(node)) {
            out += node->v.text.text;
        }
        return true;
    });
    return out;
}

std::string Element::markup() const {
    StringSink sink;
    write_markup(sink);
    // `out` is a member of a local, which return would copy without the explicit move.
    return std::move(sink.out);
}

void Element::write_markup(MarkupSink& sink) const {
    detail::write_markup(node_, sink);
}

// Held through a pointer because a once_flag can't be moved, while a Document can.
struct Document::TagIndex {
    std::once_flag gathered;
    // Indexed by gumbo's tag number; unknown tags share one list.
    std::vector<std::vector<const GumboNode*>> by_tag;
};

Document::Document(std::string_view markup)
    : markup_(markup)
    , arena_(std::make_unique<ParseArena>())
    , tags_(std::make_unique<TagIndex>()) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // parse errors are not needed; recording them costs time and memory
    options.allocator = &ParseArena::allocate_hook;
    options.deallocator = &ParseArena::release_hook;
    options.userdata = arena_.get();
    // This has to happen before parsing: the tree will point into whichever text markup_ names,
    // and offsets in the tree count from its start.
    if (auto limited = limit_nesting(markup_)) {
        limited_markup_ = std::make_unique<const std::string>(std::move(*limited));
        markup_ = *limited_markup_;
    }
    output_ = gumbo_parse_with_options(&options, markup_.data(), markup_.size());
}

Document Document::from_owned(std::string markup) {
    // The text is put on the heap before parsing so that handing the pointer to the document
    // leaves its bytes, and the tree's pointers to them, in place.
    auto owned = std::make_unique<std::string>(std::move(markup));
    Document document(*owned);
    document.owned_markup_ = std::move(owned);
    document.release_markup();
    return document;
}

void Document::release_markup() {
    const GumboNode* body = body_node();
    // The outer optional is set even when no tag is found, which tells written_body_tag to use the
    // stored answer instead of searching the emptied markup. A body with its own original tag
    // needs no search, since callers test that length first.
    body_tag_ = body != nullptr && body->v.element.original_tag.length == 0
                    ? find_start_tag(markup_, "body")
                    : std::nullopt;
    std::vector<GumboNode*> unknown;
    std::size_t names_size = 0;
    walk_descendants(output_->document, [&](const GumboNode* node) {
        if (is_element(node) && node->v.element.tag == GUMBO_TAG_UNKNOWN) {
            // The tree is the document's own; only the handles given out are read-only.
            unknown.push_back(const_cast<GumboNode*>(node));
            // Works on a copy, because gumbo_tag_from_original_text narrows the piece it is given
            // to the bare name. The 2 added below is for the angle brackets.
            GumboStringPiece piece = node->v.element.original_tag;
            gumbo_tag_from_original_text(&piece);
            names_size += piece.length + 2;
        }
        return true;
    });
    auto names = std::make_unique<std::string>();
    // Reserving the exact total keeps the buffer from moving while names are appended; the nodes
    // receive pointers into it during the loop.
    names->reserve(names_size);
    for (GumboNode* node : unknown) {
        GumboStringPiece& original = node->v.element.original_tag;
        GumboStringPiece piece = original;
        gumbo_tag_from_original_text(&piece);
        const std::size_t at = names->size();
        *names += '<';
        names->append(piece.data, piece.length);
        *names += '>';
        // The brackets stay because tag_name_of passes this piece to gumbo_tag_from_original_text
        // again, which expects a whole tag. For `<X-Foo id=1>` the node now points at the 7 bytes
        // `<X-Foo>`.
        original = {names->data() + at, piece.length + 2};
    }
    unknown_tags_ = std::move(names);
    // Comes last, as the steps above still read the markup. Known elements keep their old
    // original_tag pointers, so from here on just the length of those pieces may be used.
    owned_markup_.reset();
    limited_markup_.reset();
    markup_ = {};
}

std::optional<std::size_t> Document::written_body_tag() const {
    return body_tag_ ? *body_tag_ : find_start_tag(markup_, "body");
}

// Defined here, where ParseArena and TagIndex are complete types; the header merely declares them.
Document::~Document() = default;

// The source loses its tree, arena and index, so afterwards it can be destroyed or assigned to but
// not searched.
Document::Document(Document&& other) noexcept
    : unknown_tags_(std::move(other.unknown_tags_))
    , body_tag_(std::move(other.body_tag_))
    , owned_markup_(std::move(other.owned_markup_))
    , limited_markup_(std::move(other.limited_markup_))
    , markup_(other.markup_)
    , arena_(std::move(other.arena_))
    , output_(std::exchange(other.output_, nullptr))
    , tags_(std::move(other.tags_)) {}

Document& Document::operator=(Document&& other) noexcept {
    // The tree goes first: it may point into the names and markup below.
    tags_.reset();
    arena_.reset();
    unknown_tags_ = std::move(other.unknown_tags_);
    body_tag_ = std::move(other.body_tag_);
    owned_markup_ = std::move(other.owned_markup_);
    limited_markup_ = std::move(other.limited_markup_);
    markup_ = other.markup_;
    arena_ = std::move(other.arena_);
    output_ = std::exchange(other.output_, nullptr);
    tags_ = std::move(other.tags_);
    return *this;
}

Element Document::root() const {
    return Element(output_->document);
}

const GumboNode* Document::body_node() const {
    const GumboNode* body = nullptr;
    walk_descendants(output_->document, [&](const GumboNode* node) {
        if (is_element(node) && node->v.element.tag == GUMBO_TAG_BODY) {
            body = node;
            return false;
        }
        return true;
    });
    return body;
}

std::optional<Element> Document::body() const {
    const GumboNode* body = body_node();
    // gumbo always builds a body, and when content comes before the body tag it makes one up
    // early and only copies the tag's attributes onto it: the body counts as written when the
    // markup has the tag.
    if (body == nullptr || (body->v.element.original_tag.length == 0 && !written_body_tag())) {
        return std::nullopt;
    }
    return Element(body);
}

std::vector<Element> Document::body_descendants(std::string_view tag_name) const {
    const GumboNode* body = body_node();
    if (body == nullptr) {
        return {};
    }
    std::vector<Element> found = elements_in_body(body, tag_name);
    // A non-zero length means the parser opened the body at its written tag, so nothing found
    // inside can stand before it.
    if (body->v.element.original_tag.length != 0) {
        return found;
    }
    // A body made up early: what stands before the written tag is not inside it.
    const auto written = written_body_tag();
    if (!written) {
        return {};
    }
    // Both offsets count from the start of the parsed markup. In `<p>a</p><body><p>b</p>` the body
    // tag is at 8: the paragraph at 0 is dropped and the one at 14 stays.
    std::erase_if(found, [&](const Element& element) {
        return element.node()->v.element.start_pos.offset < *written;
    });
    return found;
}

std::vector<Element> Document::elements_in_body(const GumboNode* body,
                                                std::string_view tag_name) const {
    // The parser puts the html element alone under the document, with the head and then the
    // body as its only elements: the body's elements are then those of the whole document's
    // index that follow the html element, the head and what it holds, and the body itself,
    // which saves walking the whole body again. Any other tree is walked.
    const GumboNode* html = body->parent;
    // True when the element children are exactly these tags in this order; text and comments
    // between them are ignored. Testing `at` against the size first keeps an extra element from
    // reading past the list.
    const auto only_elements = [](const GumboNode* parent, std::initializer_list<GumboTag> tags) {
        std::size_t at = 0;
        const GumboVector& children = children_of(parent);
        for (unsigned int i = 0; i < children.length; ++i) {
            const GumboNode* child = child_at(children, i);
            if (is_element(child) &&
                (at == tags.size() || child->v.element.tag != tags.begin()[at++])) {
                return false;
            }
        }
        return at == tags.size();
    };
    if (html == nullptr || html->parent != output_->document ||
        !only_elements(output_->document, {GUMBO_TAG_HTML}) ||
        !only_elements(html, {GUMBO_TAG_HEAD, GUMBO_TAG_BODY})) {
        return find_all(body, tag_name);
    }
    const GumboNode* head = nullptr;
    // Needs no bounds check, because the test above has shown that html has a head element.
    for (unsigned int i = 0; head == nullptr; ++i) {
        const GumboNode* child = child_at(children_of(html), i);
        head = is_element(child) ? child : nullptr;
    }
    const TagName matcher(tag_name);
    // The elements with the tag before the body in document order.
    std::size_t before = (matcher.matches(html) ? 1 : 0) + (matcher.matches(head) ? 1 : 0);
    walk_descendants(head, [&](const GumboNode* node) {
        before += is_element(node) && matcher.matches(node) ? 1 : 0;
        return true;
    });
    std::vector<Element> found;
    std::size_t seen = 0;
    for (const GumboNode* node : tag_index().by_tag[static_cast<std::size_t>(matcher.tag_)]) {
        // The order of the tests matters: `seen` must count matching names alone, since unknown
        // tags share a list. With two scripts in the head, `before` is 2, so the scripts numbered
        // 0 and 1 are skipped and the rest are kept.
        if (matcher.matches(node) && seen++ >= before && node != body) {
            found.emplace_back(node);
        }
    }
    return found;
}

const Document::TagIndex& Document::tag_index() const {
    // Const searches may run at the same time; call_once lets one of them build the index while
    // the others wait, and it is not changed afterwards.
    std::call_once(tags_->gathered, [&] {
        // Leaves a slot for each tag number, the unknown one included, so lookups by a TagName's
        // number stay in range.
        tags_->by_tag.resize(GUMBO_TAG_LAST + 1);
        walk_descendants(output_->document, [&](const GumboNode* node) {
            if (is_element(node)) {
                tags_->by_tag[node->v.element.tag].push_back(node);
            }
            return true;
        });
    });
    return *tags_;
}

std::vector<Element> Document::descendants(std::string_view tag_name) const {
    const TagName matcher(tag_name);
    std::vector<Element> found;
    for (const GumboNode* node : tag_index().by_tag[static_cast<std::size_t>(matcher.tag_)]) {
        // Matters for unknown tags, whose shared list mixes different names; in the list of a
        // known tag every node matches.
        if (matcher.matches(node)) {
            found.emplace_back(node);
        }
    }
    return found;
}

// Each element sits in exactly one list, so the sizes add up to the total. The first call may have
// to build the index.
std::size_t Document::element_count() const {
    std::size_t count = 0;
    for (const auto& elements : tag_index().by_tag) {
        count += elements.size();
    }
    return count;
}

// Walks the tree instead of using the index, so it can stop at the first match without visiting
// the whole page.
std::optional<Element> Document::first_descendant(std::string_view tag_name) const {
    return find_first(output_->document, tag_name, std::nullopt);
}

std::optional<Element> Document::first_descendant(std::string_view tag_name,
                                                  std::string_view class_name) const {
    return find_first(output_->document, tag_name, class_name);
}

} // namespace base::html
