#include "base/html/document.hpp"

#include "base/html/nesting_limit.hpp"
#include "base/html/parse_arena.hpp"
#include "base/text/text.hpp"

#include <gumbo.h>
#include <mutex>
#include <utility>

namespace base::html {
namespace {

bool is_element(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

const GumboVector& children_of(const GumboNode* node) {
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

const GumboNode* child_at(const GumboVector& children, unsigned int index) {
    return static_cast<const GumboNode*>(children.data[index]);
}

// The lower-case tag name: gumbo's own for known tags, else the written one lower-cased into
// `scratch`.
std::string_view tag_name_of(const GumboNode* node, std::string& scratch) {
    const GumboElement& element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        return gumbo_normalized_tagname(element.tag);
    }
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    scratch = text::ascii_lower(std::string_view(piece.data, piece.length));
    return scratch;
}

// Visits the descendants of `root` in document order without recursion (pages can nest
// deeper than the stack allows). The visitor returns false to stop.
template <typename Visitor>
void walk_descendants(const GumboNode* root, Visitor&& visit) {
    std::vector<std::pair<const GumboNode*, unsigned int>> stack;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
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
        if (is_element(child)) {
            stack.emplace_back(child, 0);
        }
    }
}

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

bool is_text(const GumboNode* node) {
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
           node->type == GUMBO_NODE_CDATA;
}

bool is_void_element(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

bool is_raw_text_element(GumboTag tag) {
    return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE;
}

// Writes the value with &, <, > (and " in attribute values) as entities.
void write_escaped(MarkupSink& sink, std::string_view value, bool in_attribute) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        std::string_view entity;
        switch (value[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = in_attribute ? "&quot;" : "";
            break;
        default:
            break;
        }
        if (entity.empty()) {
            continue;
        }
        sink.write(value.substr(run, i - run));
        sink.write(entity);
        run = i + 1;
    }
    sink.write(value.substr(run));
}

void write_start_tag(MarkupSink& sink, const GumboNode* node, std::string& scratch) {
    sink.write("<");
    sink.write(tag_name_of(node, scratch));
    const GumboVector& attributes = node->v.element.attributes;
    for (unsigned int i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        sink.write(" ");
        sink.write(attribute->name);
        sink.write("=\"");
        write_escaped(sink, attribute->value, true);
        sink.write("\"");
    }
    sink.write(">");
}

class StringSink : public MarkupSink {
public:
    void write(std::string_view piece) override { out += piece; }
    std::string out;
};

} // namespace

TagName::TagName(std::string_view name)
    : name_(text::ascii_lower(name))
    , tag_(gumbo_tagn_enum(name_.data(), static_cast<unsigned int>(name_.size()))) {}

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
    return std::string(tag_name_of(node_, scratch));
}

bool Element::is(std::string_view tag_name) const {
    return TagName(tag_name).matches(node_);
}

bool Element::has_class(std::string_view class_name) const {
    const auto classes = attribute("class");
    if (!classes || class_name.empty()) {
        return false;
    }
    // HTML splits the class attribute at ASCII white space only.
    constexpr std::string_view separators = " \t\n\f\r";
    std::size_t pos = 0;
    while (pos < classes->size()) {
        const std::size_t begin = classes->find_first_not_of(separators, pos);
        if (begin == std::string_view::npos) {
            break;
        }
        std::size_t end = classes->find_first_of(separators, begin);
        if (end == std::string_view::npos) {
            end = classes->size();
        }
        if (classes->substr(begin, end - begin) == class_name) {
            return true;
        }
        pos = end;
    }
    return false;
}

std::optional<std::string_view> Element::attribute(std::string_view name) const {
    const std::string key = text::ascii_lower(name);
    const GumboAttribute* found = gumbo_get_attribute(&node_->v.element.attributes, key.c_str());
    if (found == nullptr) {
        return std::nullopt;
    }
    return std::string_view(found->value);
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
    return stripped_text(std::string::npos);
}

std::string Element::stripped_text(std::size_t limit) const {
    std::string out;
    walk_descendants(node_, [&](const GumboNode* node) {
        if (is_text(node)) {
            out += text::trim_view(node->v.text.text);
        }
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
    return std::move(sink.out);
}

void Element::write_markup(MarkupSink& sink) const {
    std::string scratch;
    sink.element_start(*this);
    write_start_tag(sink, node_, scratch);
    // Each stack entry is an open element and the index of its next child.
    std::vector<std::pair<const GumboNode*, unsigned int>> stack;
    stack.emplace_back(node_, 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const GumboVector& children = children_of(node);
        if (next >= children.length) {
            if (!is_void_element(node->v.element.tag)) {
                sink.write("</");
                sink.write(tag_name_of(node, scratch));
                sink.write(">");
            }
            sink.element_end(Element(node));
            stack.pop_back();
            continue;
        }
        const GumboNode* child = child_at(children, next++);
        const bool raw = is_raw_text_element(node->v.element.tag);
        switch (child->type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            sink.element_start(Element(child));
            write_start_tag(sink, child, scratch);
            stack.emplace_back(child, 0);
            break;
        case GUMBO_NODE_COMMENT:
            sink.write("<!--");
            sink.write(child->v.text.text);
            sink.write("-->");
            break;
        case GUMBO_NODE_CDATA:
            sink.text(child->v.text.text);
            sink.write("<![CDATA[");
            sink.write(child->v.text.text);
            sink.write("]]>");
            break;
        default:
            sink.text(child->v.text.text);
            if (raw) {
                sink.write(child->v.text.text);
            } else {
                write_escaped(sink, child->v.text.text, false);
            }
        }
    }
}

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
    if (auto limited = limit_nesting(markup_)) {
        limited_markup_ = std::make_unique<const std::string>(std::move(*limited));
        markup_ = *limited_markup_;
    }
    output_ = gumbo_parse_with_options(&options, markup_.data(), markup_.size());
}

Document Document::from_owned(std::string markup) {
    auto owned = std::make_unique<std::string>(std::move(markup));
    Document document(*owned);
    document.owned_markup_ = std::move(owned);
    document.release_markup();
    return document;
}

void Document::release_markup() {
    const GumboNode* body = body_node();
    body_tag_ = body != nullptr && body->v.element.original_tag.length == 0
                    ? find_start_tag(markup_, "body")
                    : std::nullopt;
    std::vector<GumboNode*> unknown;
    std::size_t names_size = 0;
    walk_descendants(output_->document, [&](const GumboNode* node) {
        if (is_element(node) && node->v.element.tag == GUMBO_TAG_UNKNOWN) {
            // The tree is the document's own; only the handles given out are read-only.
            unknown.push_back(const_cast<GumboNode*>(node));
            GumboStringPiece piece = node->v.element.original_tag;
            gumbo_tag_from_original_text(&piece);
            names_size += piece.length + 2;
        }
        return true;
    });
    auto names = std::make_unique<std::string>();
    names->reserve(names_size);
    for (GumboNode* node : unknown) {
        GumboStringPiece& original = node->v.element.original_tag;
        GumboStringPiece piece = original;
        gumbo_tag_from_original_text(&piece);
        const std::size_t at = names->size();
        *names += '<';
        names->append(piece.data, piece.length);
        *names += '>';
        original = {names->data() + at, piece.length + 2};
    }
    unknown_tags_ = std::move(names);
    owned_markup_.reset();
    limited_markup_.reset();
    markup_ = {};
}

std::optional<std::size_t> Document::written_body_tag() const {
    return body_tag_ ? *body_tag_ : find_start_tag(markup_, "body");
}

Document::~Document() = default;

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
    std::vector<Element> found = find_all(body, tag_name);
    if (body->v.element.original_tag.length != 0) {
        return found;
    }
    // A body made up early: what stands before the written tag is not inside it.
    const auto written = written_body_tag();
    if (!written) {
        return {};
    }
    std::erase_if(found, [&](const Element& element) {
        return element.node()->v.element.start_pos.offset < *written;
    });
    return found;
}

const Document::TagIndex& Document::tag_index() const {
    std::call_once(tags_->gathered, [&] {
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
        if (matcher.matches(node)) {
            found.emplace_back(node);
        }
    }
    return found;
}

std::size_t Document::element_count() const {
    std::size_t count = 0;
    for (const auto& elements : tag_index().by_tag) {
        count += elements.size();
    }
    return count;
}

std::optional<Element> Document::first_descendant(std::string_view tag_name) const {
    return find_first(output_->document, tag_name, std::nullopt);
}

std::optional<Element> Document::first_descendant(std::string_view tag_name,
                                                  std::string_view class_name) const {
    return find_first(output_->document, tag_name, class_name);
}

} // namespace base::html
