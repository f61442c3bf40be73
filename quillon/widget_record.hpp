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

    friend bool operator==(const WidgetRecord&, const WidgetRecord&) = default;
};

} // namespace quillon
