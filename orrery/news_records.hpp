#pragma once

#include <string>
#include <vector>

namespace orrery {

// A story of the news page: "Title", "Link".
struct NewsStory {
    std::string title;
    std::string link;
    friend bool operator==(const NewsStory&, const NewsStory&) = default;
};

// The title of a story or event page and the links of its article items: "Title", "Link".
struct NewsEventInfo {
    std::string title;
    std::vector<std::string> link;
    friend bool operator==(const NewsEventInfo&, const NewsEventInfo&) = default;
};

} // namespace orrery
