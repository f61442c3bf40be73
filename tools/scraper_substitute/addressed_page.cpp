#include "scraper_substitute/addressed_page.hpp"

namespace tidewell::substitute {

namespace {

// The part after `base` when `url` starts with it and continues with a path or a query.
std::optional<std::string_view> part_after(std::string_view url, std::string_view base) {
    if (base.empty() || !url.starts_with(base)) {
        return std::nullopt;
    }
    const auto rest = url.substr(base.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?') {
        return std::nullopt;
    }
    return rest;
}

} // namespace

std::optional<AddressedPage> addressed_page(const SubstituteConfig& config,
                                            std::string_view page_url) {
    if (const auto rest = part_after(page_url, config.calendar_base)) {
        return AddressedPage{Site::calendar_site, *rest};
    }
    if (const auto rest = part_after(page_url, config.widget_base)) {
        return AddressedPage{Site::widget, *rest};
    }
    return std::nullopt;
}

} // namespace tidewell::substitute
