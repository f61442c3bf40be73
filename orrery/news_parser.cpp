/*
 * Picks list items out of a news page by place and class text: both readers take the page's second
 * section, keep the `li` elements whose markup holds a given string, and read titles and links
 * from them. Sections without a matching item give an empty result, not a missing one. A matching
 * item that lacks a needed part ends the whole reading with an exception, so no partial list comes
 * back.
 */
#include "orrery/news_parser.hpp"

#include "base/console.hpp"

#include <stdexcept>
#include <string_view>

namespace orrery::news_parser {
namespace {

// Looked for as one run of characters, so the order of the classes and the single spaces between
// them count. The open "--" at the end lets any story variant match.
constexpr std::string_view story_class_text = "flexposts__item flexposts__story flexposts__story--";
constexpr std::string_view article_class_text = "news__article news__article--tweet";

std::vector<base::html::Element> page_sections(const base::html::Document& page,
                                         std::string_view missing_body_warning) {
    if (const auto body = page.body()) {
        return body->descendants("section");
    }
    // A missing body does not end the reading; the whole page is searched instead.
    base::console::write_line(missing_body_warning);
    return page.descendants("section");
}

// The list items of the second section whose markup carries `class_text` (letter case kept).
std::optional<std::vector<base::html::Element>> marked_items(const base::html::Document& page,
                                                       std::string_view missing_body_warning,
                                                       std::string_view few_sections_warning,
                                                       std::string_view class_text) {
    const std::vector<base::html::Element> sections = page_sections(page, missing_body_warning);
    if (sections.size() < 2) {
        base::console::write_line(few_sections_warning);
        return std::nullopt;
    }
    std::vector<base::html::Element> items;
    for (const base::html::Element& item : sections[1].descendants("li")) {
        if (item.markup().find(class_text) != std::string::npos) {
            items.push_back(item);
        }
    }
    return items;
}

// Takes the first match below the item and ignores later ones; `item_kind` serves only the error
// message.
base::html::Element required_child(const base::html::Element& item, std::string_view tag,
                             std::string_view item_kind) {
    const auto child = item.first_descendant(tag);
    if (!child) {
        throw std::runtime_error(std::string(item_kind) + " item without an \"" + std::string(tag) +
                                 "\" element");
    }
    return *child;
}

std::string required_href(const base::html::Element& link, std::string_view item_kind) {
    const auto href = link.attribute("href");
    if (!href) {
        throw std::runtime_error(std::string(item_kind) +
                                 " item whose \"a\" element has no \"href\" attribute");
    }
    return std::string(*href);
}

} // namespace

std::optional<std::vector<NewsStory>> parse_news_stories(const base::html::Document& page,
                                                         const std::string& site_base) {
    const auto items =
        marked_items(page, "Warning: No body tag found in news HTML",
                     "Warning: Less than 2 sections found in news page", story_class_text);
    if (!items) {
        return std::nullopt;
    }
    std::vector<NewsStory> stories;
    for (const base::html::Element& item : *items) {
        const base::html::Element link = required_child(item, "a", "News story");
        // Nothing is put between the two parts: an href of "/news/1" directly follows `site_base`.
        stories.push_back(
            NewsStory{link.full_text(), site_base + required_href(link, "News story")});
    }
    return stories;
}

std::optional<NewsEventInfo> parse_news_event(const base::html::Document& page) {
    const auto items =
        marked_items(page, "Warning: No body tag found in news event HTML",
                     "Warning: Less than 2 sections found in news event page", article_class_text);
    if (!items) {
        return std::nullopt;
    }
    NewsEventInfo info;
    // Only the first item needs an "h1". Without items the title stays empty and nothing is
    // thrown.
    if (!items->empty()) {
        info.title = required_child(items->front(), "h1", "News article").full_text();
    }
    for (const base::html::Element& item : *items) {
        // Every item needs a link, kept here as the page writes it, with no site address in front.
        info.link.push_back(
            required_href(required_child(item, "a", "News article"), "News article"));
    }
    return info;
}

} // namespace orrery::news_parser
