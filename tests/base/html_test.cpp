/*
 * Checks how a parsed Document and its Elements answer for markup, well formed or not: the text,
 * attributes, tag and markup of single elements, the body as written, and searches by tag. Small
 * cases are held against literal results. The search tests instead get the same elements in two
 * ways, from the document and by a walk with Element::descendants, and require equal lists. A
 * result that may be empty goes through ASSERT_TRUE before it is dereferenced, because a failed
 * EXPECT would let the test run on.
 */
#include "base/html/document.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace base::html {
namespace {

struct StrippedCase {
    const char* name;
    const char* markup;
    const char* expected; // stripped text of the first <td>
};

// White space is trimmed from each piece of text before the pieces are joined with nothing between
// them: "Mon " and "Jan 6" give "MonJan 6", where the space inside the second piece stays. A
// no-break space is trimmed too, as an entity or as the character itself.
TEST(HtmlDocument, StrippedTextOfCells) {
    const StrippedCase cases[] = {
        {"nested spans", "<table><tr><td>Mon <span>Jan 6</span></td></tr></table>", "MonJan 6"},
        {"comments are not text",
         "<table><tr><td><div><!----> <!----><span>6:00am</span></div></td></tr></table>",
         "6:00am"},
        {"entities decoded", "<table><tr><td>S&amp;P &lt;1%&gt;</td></tr></table>", "S&P <1%>"},
        {"no-break space only", "<table><tr><td>&nbsp;</td></tr></table>", ""},
        {"U+00A0 around text", "<table><tr><td>\u00a0USD\u00a0</td></tr></table>", "USD"},
        {"unclosed cells", "<table><tr><td>one<td>two</table>", "one"},
        {"stray end tags", "<table><tr><td>a</span></b>b</td></tr></table>", "ab"},
    };
    for (const auto& c : cases) {
        const Document document(c.markup);
        const auto cell = document.first_descendant("td");
        ASSERT_TRUE(cell) << c.name;
        EXPECT_EQ(cell->stripped_text(), c.expected) << c.name;
    }
}

// The pieces "  Fed ", "holds" and "\n rates " are joined as they are, line break included. An
// absent attribute yields the caller's fallback from attribute_or and an empty result from
// attribute.
TEST(HtmlDocument, FullTextKeepsWhiteSpace) {
    const Document document("<li><a href='/x'>  Fed <b>holds</b>\n rates </a></li>");
    const auto link = document.first_descendant("a");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->full_text(), "  Fed holds\n rates ");
    EXPECT_EQ(link->attribute_or("href", ""), "/x");
    EXPECT_EQ(link->attribute_or("title", "none"), "none");
    EXPECT_FALSE(link->attribute("title"));
}

struct BodyCase {
    const char* markup;
    bool has_body;
};

// An HTML parser supplies a body element even where the markup has none, so finding one in the
// tree proves nothing. A start tag in upper case or self-closing form counts; the same letters in
// a comment, a script or an attribute value do not, nor does an end tag alone or a longer name
// such as bodyguard.
TEST(HtmlDocument, BodyCountsOnlyWhenWritten) {
    const BodyCase cases[] = {
        {"<html><body><section></section></body></html>", true},
        {"<body class='x'><p>hi</p></body>", true},
        {"<html><BODY></BODY></html>", true},
        // Content before the tag makes the parser open a body early; the tag still counts.
        {"text<body><section></section></body>", true},
        {"<div>hi</div><body class='c'></body>", true},
        {"<html><head></head><noscript>n</noscript><body/>", true},
        {"<table><tr><td>x</td></tr></table>", false},
        {"", false},
        {"<p>x</p><!-- <body> -->", false},
        {"<script>var s = '<body>';</script><p>x</p>", false},
        {"<p title='<body>'>x</p>", false},
        {"<p>x</p></body>", false},
        {"<p>x</p><bodyguard>y</bodyguard>", false},
    };
    for (const auto& [markup, has_body] : cases) {
        const Document document(markup);
        const auto body = document.body();
        EXPECT_EQ(body.has_value(), has_body) << markup;
        if (body) {
            // The name is reported in lower case, also for the page that writes BODY.
            EXPECT_EQ(body->tag(), "body") << markup;
        }
    }
}

struct BodyDescendantsCase {
    const char* markup;
    std::vector<std::string> ids; // of the sections inside the body as written
};

// Sections opened ahead of the body tag are left out, though the parser has already put them in a
// body of its own. In the third case 'open' is still unclosed when the tag comes, so 'in' is
// nested inside it, and yet 'in' alone is expected. Without a written body the list is empty.
TEST(HtmlDocument, BodyDescendantsAreThoseOfTheBodyAsWritten) {
    const BodyDescendantsCase cases[] = {
        {"<html><body><section id='a'></section><section id='b'></section></body></html>",
         {"a", "b"}},
        {"<html><section id='s1'></section><body><section id='s2'></section>"
         "<section id='s3'></section></body></html>",
         {"s2", "s3"}},
        {"<section id='open'>text<body><section id='in'></section></body>", {"in"}},
        {"<p>x</p><!-- <body> --><body><section id='after'></section>", {"after"}},
        {"<script>'<body>'</script><section id='s'></section><body><section id='t'></section>",
         {"t"}},
        {"<section id='bare'></section>", {}},
    };
    for (const auto& [markup, ids] : cases) {
        const Document document(markup);
        std::vector<std::string> found;
        for (const auto& section : document.body_descendants("section")) {
            found.push_back(section.attribute_or("id", ""));
        }
        // Comparing whole vectors checks order and number as well as the ids.
        EXPECT_EQ(found, ids) << markup;
    }
}

// With a written body, its elements of a tag are those a walk from the body finds, whatever
// the head holds and whatever stands around the html element.
TEST(HtmlDocument, BodySearchAgreesWithAWalkOfTheBody) {
    // These pages hold an unknown tag in two spellings, a second body tag and a head inside the
    // body, template content in the head, and a div that the parser moves out of its table.
    const char* const pages[] = {
        "<!DOCTYPE html><html><head><script>a</script><noscript></noscript></head>"
        "<body><script>b</script><my-box id=b><MY-BOX id=c></MY-BOX></my-box><div></div></body>"
        "</html>",
        "<!-- before --><html><head><title>t</title></head><!-- between --><body>"
        "<div><div></div></div><body id=again><head></head></body><!-- after -->",
        "<html><head><style>s</style><template><div></div></template></head><body><table>"
        "<div>fostered</div><tr><td><script>c</script></td></tr></table></body></html>",
        "<html><head></head><body></body></html>",
    };
    for (const char* page : pages) {
        const Document document(page);
        const auto body = document.body();
        ASSERT_TRUE(body) << page;
        // Several of these tags name elements outside the body, such as head and title, which both
        // searches must leave out; x matches nothing.
        for (const char* tag : {"script", "div", "my-box", "MY-BOX", "body", "head", "html",
                                "title", "template", "noscript", "x"}) {
            EXPECT_EQ(document.body_descendants(tag), body->descendants(tag)) << page << tag;
        }
    }
}

// A document given its markup drops it once parsed. What the tree needed of it (where the body
// tag is written, the names of unknown tags) must stay: each page is padded past the size that
// malloc maps on its own, so that reading the freed markup faults instead of finding it intact.
TEST(HtmlDocument, DocumentFromOwnedMarkupAnswersAsOneOverIt) {
    const std::string padding = "<p>" + std::string(512 * 1024, 'x') + "</p>";
    const char* pages[] = {
        "<html><body><section id='a'><My-Widget id='w'><x-y>t</x-y></My-Widget></section>"
        "</body></html>",
        "<section id='early'>text<body><section id='in'><x-card>c</x-card></section></body>",
        "<p>x</p><!-- <body> --><section id='s'><tile-row/><Tile-Row>r</Tile-Row></section>",
        "<script>'<body>'</script><section id='s'></section><body><section id='t'></section>",
    };
    // Turns what a document answers into strings, so that two documents with separate trees can be
    // compared by value.
    const auto facts = [](const Document& document) {
        std::vector<std::string> out{document.body() ? "body" : "no body"};
        for (const auto& section : document.body_descendants("section")) {
            out.push_back(section.attribute_or("id", ""));
        }
        for (const char* tag : {"my-widget", "x-y", "x-card", "tile-row"}) {
            for (const auto& element : document.descendants(tag)) {
                out.push_back(element.tag() + ":" + element.markup());
            }
        }
        const auto html = document.first_descendant("html");
        // The html element holds the padding as well. The page's own elements come before it and
        // fit in the first 400 characters.
        out.push_back(html ? html->markup().substr(0, 400) : "no html");
        return out;
    };
    for (const char* page : pages) {
        const std::string markup = page + padding;
        // This document's markup lives until the end of the loop body, so its answers serve as the
        // reference.
        const Document over(markup);
        const auto owned = Document::from_owned(markup);
        EXPECT_EQ(facts(owned), facts(over)) << page;
    }
    const auto first = Document::from_owned(pages[0] + padding);
    const auto widget = first.first_descendant("my-widget");
    ASSERT_TRUE(widget);
    // A literal result catches an error that both documents would share. The markup comes out with
    // lower-case names and double quotes, unlike the source.
    EXPECT_EQ(widget->markup(), "<my-widget id=\"w\"><x-y>t</x-y></my-widget>");
}

TEST(HtmlDocument, DescendantsInDocumentOrderIncludingNested) {
    const Document document(
        "<body><section id='a'><section id='b'></section></section><section id='c'>"
        "<table id='t1'><tr><td><table id='t2'></table></td></tr></table></section></body>");
    const auto sections = document.descendants("section");
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].attribute_or("id", ""), "a");
    EXPECT_EQ(sections[1].attribute_or("id", ""), "b");
    EXPECT_EQ(sections[2].attribute_or("id", ""), "c");
    // A search from an element stays inside it, and finds t2 although it lies within another
    // match, t1.
    const auto tables = sections[2].descendants("table");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[1].attribute_or("id", ""), "t2");
    EXPECT_TRUE(document.descendants("SECTION").size() == 3u);
}

// The whole document's elements of a tag, gathered once, are those a walk from the root finds.
TEST(HtmlDocument, WholeDocumentSearchAgreesWithAWalk) {
    const Document document(
        "<title>t</title><script>a</script><my-box id=1><My-Box id=2></my-box></my-box>"
        "<my-boxes id=3></my-boxes><template><div id=4><script>b</script></div></template>"
        "<table><div id=5>fostered</div><tr><td><div id=6></div></td></tr></table>"
        "<svg><div id=7></div></svg><p><div id=8>");
    const auto root = document.first_descendant("html");
    ASSERT_TRUE(root);
    for (const char* tag : {"script", "div", "my-box", "MY-BOX", "my-boxes", "td", "html", "x"}) {
        const auto indexed = document.descendants(tag);
        auto walked = root->descendants(tag);
        // A walk leaves out the element it starts from, while the document's search includes the
        // root. For "html" the root is therefore put first, its place in document order.
        if (root->is(tag)) {
            walked.insert(walked.begin(), *root);
        }
        EXPECT_EQ(indexed, walked) << tag;
    }
    // Fixed counts guard against both searches missing the same element. my-boxes must not count
    // as my-box, and the five divs are ids 4 to 8, with the one in the template among them.
    EXPECT_EQ(document.descendants("my-box").size(), 2u);
    EXPECT_EQ(document.descendants("div").size(), 5u);
}

// A class matches as a whole word of the attribute: "fxit" is not found in "fxit-eventrow", and
// the first cell is passed over because its class merely begins with the wanted one.
TEST(HtmlDocument, FirstDescendantByClassWord) {
    const Document document("<table><tr class='fxit-eventrow x'>"
                            "<td class='fxst-td-date-x'>no</td>"
                            "<td class='a fxst-td-date'>yes</td></tr></table>");
    const auto row = document.first_descendant("tr");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->has_class("fxit-eventrow"));
    EXPECT_FALSE(row->has_class("fxit"));
    const auto cell = row->first_descendant("td", "fxst-td-date");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->stripped_text(), "yes");
    EXPECT_FALSE(row->first_descendant("td", "missing"));
}

// The markup is written anew from the tree: unquoted attribute values gain double quotes, the
// decoded ampersand is escaped again, the comment stays and br gets no end tag.
TEST(HtmlDocument, MarkupOfAnElement) {
    const Document document("<table><tr><td class=\"calendar__cell calendar__date\" rowspan=3>"
                            "<span class=date>Mon <span>Jan 6</span></span><!-- c --><br>"
                            "a&amp;b</td></tr></table>");
    const auto cell = document.first_descendant("td");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->markup(),
              "<td class=\"calendar__cell calendar__date\" rowspan=\"3\">"
              "<span class=\"date\">Mon <span>Jan 6</span></span><!-- c --><br>a&amp;b</td>");
}

TEST(HtmlDocument, AcceptsAnyBytes) {
    // The first input needs an explicit length, since it begins with a NUL at which the string
    // would otherwise end. 14 is the 13 bytes written plus the literal's own terminator.
    const std::string inputs[] = {
        std::string("\0<td>\xff\xfe</td>\0", 14),
        std::string(100000, '<'),
        std::string(20000, '<') + "div>",
    };
    for (const auto& input : inputs) {
        EXPECT_NO_THROW({
            const Document document(input);
            for (const auto& element : document.descendants("td")) {
                (void)element.stripped_text();
                (void)element.markup();
            }
        });
    }
    // No div is closed, so each would nest in the one before, 50,000 deep.
    std::string deep;
    for (int i = 0; i < 50000; ++i) {
        deep += "<div>";
    }
    deep += "<td>x</td>";
    // Nesting past 512 levels is flattened before parsing; the content stays.
    const Document document(deep);
    EXPECT_EQ(document.descendants("div").size(), 512u);
}

} // namespace
} // namespace base::html
