#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

// A lenient HTML document over gumbo, offering the few tree operations the calendar parsers use.
// Any bytes are accepted; nothing here throws on bad markup.
namespace base::html {

class Element;
class ParseArena;

// Receives an element's markup piece by piece, with the places where each element inside it
// (the element itself included) starts and ends, and the text of each text node as it is
// reached (as stripped_text() and full_text() read it, before its markup is written).
class MarkupSink {
public:
    virtual ~MarkupSink() = default;
    virtual void write(std::string_view piece) = 0;
    virtual void element_start(const Element&) {}
    virtual void element_end(const Element&) {}
    virtual void text(std::string_view) {}

protected:
    MarkupSink() = default;
    MarkupSink(const MarkupSink&) = default;
    MarkupSink& operator=(const MarkupSink&) = default;
};

// A tag name prepared for matching many elements; unknown tags are compared by their written name.
class TagName {
public:
    explicit TagName(std::string_view name);
    bool matches(const GumboInternalNode* node) const;

private:
    friend class Document;
    std::string name_; // lower case
    int tag_;          // gumbo's number for the name
};

// A non-owning handle to an element of a Document; valid while the Document lives.
class Element {
public:
    explicit Element(const GumboInternalNode* node)
        : node_(node) {}

    // Lower-case tag name, e.g. "td".
    std::string tag() const;
    bool is(std::string_view tag_name) const;
    bool is(const TagName& tag_name) const { return tag_name.matches(node_); }

    // True when `class_name` is one of the words of the class attribute.
    bool has_class(std::string_view class_name) const;
    std::optional<std::string_view> attribute(std::string_view name) const;
    std::string attribute_or(std::string_view name, std::string_view fallback) const;

    // Descendant elements (not the element itself) with the tag, in document order.
    std::vector<Element> descendants(std::string_view tag_name) const;
    std::optional<Element> first_descendant(std::string_view tag_name) const;
    std::optional<Element> first_descendant(std::string_view tag_name,
                                            std::string_view class_name) const;
    // descendants(outer), each with its own descendants(inner); SubtreeIndex gathers them.
    struct Nested;

    // Every text piece inside, trimmed of Unicode white space; empty pieces dropped; the rest
    // joined with nothing between them. Comments are not text.
    std::string stripped_text() const;
    // The start of the same text: pieces are joined until it holds at least `limit` bytes.
    std::string stripped_text(std::size_t limit) const;
    // Every text piece inside, unchanged, joined.
    std::string full_text() const;
    // The element as markup: start tag with its attributes, content, end tag.
    std::string markup() const;
    // The same markup, written to the sink.
    void write_markup(MarkupSink& sink) const;

    const GumboInternalNode* node() const { return node_; }
    friend bool operator==(const Element&, const Element&) = default;

private:
    const GumboInternalNode* node_;
};

struct Element::Nested {
    struct Outer {
        Element element;
        // Its own descendants with the inner tag are inner[begin, end).
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::vector<Outer> outer;
    // The descendants with the inner tag, in document order.
    std::vector<Element> inner;

    std::span<const Element> inner_of(const Outer& element) const {
        return std::span(inner).subspan(element.begin, element.end - element.begin);
    }
};

// A parsed page. The tree points into the markup, which must outlive the document.
class Document {
public:
    explicit Document(std::string_view markup);
    // Parses the markup and lets it go once the tree is built: what the tree needs of it is
    // kept, so a large page is not held beside its tree.
    static Document from_owned(std::string markup);
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The body element, only when the markup has a body tag of its own.
    std::optional<Element> body() const;
    // Elements with the tag inside the body as written, in document order: when content before
    // the body tag made the parser open the body early, only those after the tag. Empty when
    // there is no body().
    std::vector<Element> body_descendants(std::string_view tag_name) const;
    // Elements of the whole document with the tag, in document order.
    std::vector<Element> descendants(std::string_view tag_name) const;
    std::optional<Element> first_descendant(std::string_view tag_name) const;
    std::optional<Element> first_descendant(std::string_view tag_name,
                                            std::string_view class_name) const;
    // The elements of the tree, those the parser made up (html, head, body) included.
    std::size_t element_count() const;

private:
    struct TagIndex;
    Element root() const;
    const GumboInternalNode* body_node() const;
    std::vector<Element> elements_in_body(const GumboInternalNode* body,
                                          std::string_view tag_name) const;
    const TagIndex& tag_index() const;
    // Where the body's start tag is written, found while the markup is at hand.
    std::optional<std::size_t> written_body_tag() const;
    // Copies the names of unknown tags out of the markup, notes the body's tag and drops the
    // markup.
    void release_markup();
    // The names of unknown tags ("<name>") once the markup is gone; the tree points into it.
    std::unique_ptr<const std::string> unknown_tags_;
    // Set when the markup was released: where the body's start tag was, when written.
    std::optional<std::optional<std::size_t>> body_tag_;
    // The markup itself when the document was given it, until the tree is built.
    std::unique_ptr<std::string> owned_markup_;
    // The flattened markup when the given one nested too deeply; the tree points into it.
    std::unique_ptr<const std::string> limited_markup_;
    // The markup parsed: the given one, or the flattened copy above.
    std::string_view markup_;
    // Holds the whole tree, which goes with it at once rather than node by node.
    std::unique_ptr<ParseArena> arena_;
    // In the arena.
    GumboInternalOutput* output_ = nullptr;
    // The elements by tag, gathered in one walk when the whole document is first searched.
    std::unique_ptr<TagIndex> tags_;
};

} // namespace base::html
