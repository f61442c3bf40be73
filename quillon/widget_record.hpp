#pragma once

#include <string>

namespace quillon {

// One event row of the calendar widget; every value is text.
struct WidgetRecord {
    std::string date; // "%Y.%m.%d %H:%M:%S", or empty
    std::string currency;
    std::string country;
    std::string country_code;
    std::string event;
    std::string actual;
    std::string consensus;
    std::string previous;
    // The widget gave no time ("n/a", "24h" or an empty cell): the 00:00:00 in `date` stands
    // for none and is not a clock time.
    bool untimed = false;
    // From the volatility column: "High", "Medium", "Low", or empty.
    std::string impact{};
    // The widget's own mark on the actual: "better", "worse", or empty.
    std::string outcome{};
    // The event link's address without its query and fragment: the widget's own name for the
    // indicator. Empty when the link is missing or leads nowhere ("#", "javascript:...").
    std::string indicator_id{};

    friend bool operator==(const WidgetRecord&, const WidgetRecord&) = default;
};

} // namespace quillon
