/*
 * Checks how the time zone name is found in a calendar page and carried on calendar results. The
 * first test runs page_time_zone directly on parsed documents; the second goes through
 * ForexFactory and a local scraping service. The helpers place the name in a settings script, a
 * print header or both, around one shared calendar table. An empty string stands for no usable
 * zone throughout.
 */
#include "orrery/forex_factory.hpp"
#include "orrery/page_time_zone.hpp"
#include "support/console_capture.hpp"
#include "support/scraping_service.hpp"

#include <gtest/gtest.h>

namespace orrery {
namespace {

// Also used by itself as a page that states no zone.
const std::string table = R"(<table class="calendar__table"><tr class="calendar__row">)"
                          R"(<td class="calendar__cell calendar__time">8:30am</td></tr></table>)";

// The timezone line ahead of name_line begins like the wanted key, so a loose search for
// "timezone" would stop at the wrong entry.
std::string settings_script(std::string_view name_line) {
    return "<script>\nwindow.FF = {\n    timezone: '8'.replace('+', ''),\n    " +
           std::string(name_line) + "\n    version: 3,\n};\n</script>";
}

std::string print_header(std::string_view text) {
    return R"(<div class="calendar__print"><div>)" + std::string(text) + "</div></div>";
}

std::string full_page(const std::string& head, const std::string& body) {
    return "<!DOCTYPE html><html><head><title>Calendar</title>" + head + "</head><body>" + body +
           R"(<section class="content calendar">)" + table + "</section></body></html>";
}

struct ZoneCase {
    const char* what;
    std::string page;
    std::string zone;
};

TEST(PageTimeZone, ReadsTheScriptFirstThenThePrintHeaderAndOnlyZonesIcuKnows) {
    // A name counts only if ICU knows it: 'Mars/Olympus' in the script is dropped and the header's
    // Asia/Tokyo is used, while an unknown name with no other source gives "". In the header the
    // name ends before the bracket, so "UTC (GMT +0)" yields "UTC". The last two cases hold a
    // valid zone in the wrong place or under a longer key, and it must not be picked up.
    const ZoneCase cases[] = {
        {"script only", full_page(settings_script("timezone_name: 'Australia/Perth',"), ""),
         "Australia/Perth"},
        {"print header only", full_page("", print_header("Calendar Time Zone: UTC (GMT +0)")),
         "UTC"},
        {"both: the script wins",
         full_page(settings_script("timezone_name: 'Australia/Perth',"),
                   print_header("Calendar Time Zone: America/New_York (GMT -5)")),
         "Australia/Perth"},
        {"double quotes and spacing",
         full_page(settings_script("timezone_name :  \"Europe/London\","), ""), "Europe/London"},
        {"unknown script name falls back to the header",
         full_page(settings_script("timezone_name: 'Mars/Olympus',"),
                   print_header("Calendar Time Zone: Asia/Tokyo (GMT +9)")),
         "Asia/Tokyo"},
        {"empty script name and no header", full_page(settings_script("timezone_name: '',"), ""),
         ""},
        {"unknown header name", full_page("", print_header("Calendar Time Zone: Nowhere (GMT +1)")),
         ""},
        {"bare table", table, ""},
        {"the words outside a script or header",
         full_page("", "<p>timezone_name: 'Asia/Tokyo'</p><span>Calendar Time Zone: "
                       "Asia/Tokyo</span>"),
         ""},
        {"another key ending in the same name",
         full_page(
             settings_script("old_timezone_name: 'Asia/Tokyo', timezone_name_x: 'Asia/Tokyo',"),
             ""),
         ""},
    };
    for (const auto& [what, page, zone] : cases) {
        const base::html::Document document(page);
        EXPECT_EQ(page_time_zone(document), zone) << what;
    }
}

// The 500 answer carries the same page as the first case, so its empty zone shows that the body of
// a failed answer is not read for one.
TEST(PageTimeZone, CalendarCallsCarryThePageZoneAndNoneAfterAFailure) {
    const std::string stated =
        full_page(settings_script("timezone_name: 'Australia/Perth',"),
                  print_header("Calendar Time Zone: Australia/Perth (GMT +8)"));
    tidewell::test::ConsoleCapture console;
    tidewell::test::ScrapingService service;
    for (const auto& [page, status, zone] :
         {std::tuple{stated, 200, "Australia/Perth"}, std::tuple{table, 200, ""},
          std::tuple{stated, 500, ""}}) {
        service.answer(tidewell::test::CannedAnswer{.status = status, .body = page});
        // A new client per case keeps a zone from an earlier page out of the next result.
        ForexFactory client("key", 0, true,
                            base::Endpoints{service.base_url(), "https://calendar.example", ""});
        EXPECT_EQ(client.get_week().time_zone, zone) << status << page.substr(0, 40);
        // The month call is checked beside the week call because both have to carry the zone.
        EXPECT_EQ(client.get_specific_month(3, 2026).time_zone, zone);
    }
}

} // namespace
} // namespace orrery
