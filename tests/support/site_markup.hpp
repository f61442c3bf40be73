#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tidewell::test {

// One row of a calendar-site page as the site writes it.
struct SiteEvent {
    std::string date; // "Tue Mar 10" on a day's first row, "" for a row that continues the day
    std::string time;
    std::string currency;
    std::string name;
    std::string actual;
    std::string forecast;
    std::string previous;
};

// A calendar-site page shaped like the real one: a sidebar section, then the calendar section
// with one table whose day's first row carries the date cell. `head` goes into the page's head
// (the site's zone script, for one).
std::string site_markup(const std::vector<SiteEvent>& events, std::string_view head = {});

// The site's script naming the zone its times are written in.
std::string site_zone_script(std::string_view zone);

} // namespace tidewell::test
