#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// gumbo spends time proportional to the nesting depth on every start tag (its scope checks walk
// the stack of open elements) and tears its tree down recursively, so a page of 100,000 nested
// elements takes many seconds to parse and deeper ones could exhaust the stack. Like browsers,
// which cap their parser's tree depth, the markup is flattened past a fixed depth before parsing.
namespace base::html {

struct NestingLimits {
    // Start tags deeper than this lose their tags (their content stays, one level up).
    std::size_t max_depth = 512;
    // Inside a table and for the table's own parts, so that a table wrapped in deep markup keeps
    // its rows and cells.
    std::size_t max_table_depth = 1024;
};

// The markup with the start and end tags of elements past the limits removed, or nothing when
// the markup stays within the limits (the common case: it is then parsed as it is). The depth
// is estimated in one linear pass over the tags that knows void and raw-text elements, the
// siblings that close each other (li, p, td, tr, ...) and self-closing tags in SVG and MathML.
std::optional<std::string> limit_nesting(std::string_view markup, NestingLimits limits = {});

// Whether the markup holds a start tag of the (lower-case) name, found by the same pass over the
// tags: comments, declarations and the text of raw-text elements such as scripts do not count.
bool has_start_tag(std::string_view markup, std::string_view name);
// The offset of the first such start tag's "<".
std::optional<std::size_t> find_start_tag(std::string_view markup, std::string_view name);

} // namespace base::html
