#pragma once

#include <string>

namespace base {

// Base addresses of the three outside services, each without a trailing "/".
// An empty scraping-service address means "not configured": requests then fail locally.
struct Endpoints {
    std::string scraper;
    std::string calendar_site;
    std::string calendar_widget;

    // The addresses chosen when the project was configured.
    static Endpoints configured();
};

} // namespace base
