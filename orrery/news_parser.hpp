#pragma once

#include "base/html/document.hpp"
#include "orrery/news_records.hpp"

#include <optional>
#include <string>
#include <vector>

// Reading the site's news pages. Both readers write their warnings to the console, give no
// value for a page with fewer than two sections, and throw std::runtime_error for an item that
// lacks the element or attribute they read. Library-only: the app and tidewell-cli read no news
// (see forex_factory.hpp).
namespace orrery::news_parser {

// The stories of the news page; links are `site_base` followed by the story's href.
std::optional<std::vector<NewsStory>> parse_news_stories(const base::html::Document& page,
                                                         const std::string& site_base);

// The title and the article links of a story or event page.
std::optional<NewsEventInfo> parse_news_event(const base::html::Document& page);

} // namespace orrery::news_parser
