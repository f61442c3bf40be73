#pragma once

#include "scraper_substitute/substitute_config.hpp"

#include <optional>
#include <string_view>

namespace tidewell::substitute {

enum class Site { calendar_site, widget };

// A page address split into the site it belongs to and the part after that site's base.
struct AddressedPage {
    Site site;
    std::string_view path_and_query; // "/calendar?day=today"
};

// No value when the address belongs to neither configured base.
std::optional<AddressedPage> addressed_page(const SubstituteConfig& config,
                                            std::string_view page_url);

} // namespace tidewell::substitute
