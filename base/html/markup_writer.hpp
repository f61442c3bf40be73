#pragma once

// How an element is written back as markup, shared by Element::write_markup and the readers in
// base/html that follow the markup of a whole table: a template over the sink, so that a reader
// that sees every byte gets them without a call per piece.
#include "base/html/document.hpp"
#include "base/text/text.hpp"

#include <gumbo.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base::html::detail {

inline const GumboVector& children_of(const GumboNode* node) {
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

inline const GumboNode* child_at(const GumboVector& children, unsigned int index) {
    return static_cast<const GumboNode*>(children.data[index]);
}

// The lower-case tag name: gumbo's own for known tags, else the written one lower-cased into
// `scratch`.
inline std::string_view tag_name_of(const GumboNode* node, std::string& scratch) {
    const GumboElement& element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        return gumbo_normalized_tagname(element.tag);
    }
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    scratch = text::ascii_lower(std::string_view(piece.data, piece.length));
    return scratch;
}

inline bool is_void_element(GumboTag tag) {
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

inline bool is_raw_text_element(GumboTag tag) {
    return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE;
}

// Writes the value with &, <, > (and " in attribute values) as entities.
template <typename Sink>
void write_escaped(Sink& sink, std::string_view value, bool in_attribute) {
    // A sink that reads every byte anyway may escape them in the same pass.
    if constexpr (requires { sink.write_escaped(value, in_attribute); }) {
        sink.write_escaped(value, in_attribute);
        return;
    }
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

template <typename Sink>
void write_start_tag(Sink& sink, const GumboNode* node, std::string& scratch) {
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

// Writes the element `root` as MarkupSink describes, to any sink with the same four members.
template <typename Sink>
void write_markup(const GumboNode* root, Sink& sink) {
    std::string scratch;
    sink.element_start(Element(root));
    write_start_tag(sink, root, scratch);
    // Each stack entry is an open element and the index of its next child.
    std::vector<std::pair<const GumboNode*, unsigned int>> stack;
    stack.emplace_back(root, 0);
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

} // namespace base::html::detail
