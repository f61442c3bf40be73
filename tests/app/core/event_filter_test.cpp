#include "app/core/event_filter.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tidewell {
namespace {

EventRow row(std::string date, std::string event, std::string currency, std::string country = "") {
    EventRow r;
    r.date = std::move(date);
    r.time = "8:30am";
    r.event = std::move(event);
    r.country = std::move(country);
    r.currency = std::move(currency);
    r.consensus = "0.3%";
    return r;
}

std::vector<std::string> events_of(const std::vector<EventRow>& rows) {
    std::vector<std::string> names;
    for (const auto& r : rows) {
        names.push_back(r.event);
    }
    return names;
}

TEST(FoldSearchText, TrimsAndFoldsFully) {
    EXPECT_EQ(fold_search_text("  UsD\t"), "usd");
    EXPECT_EQ(fold_search_text("\u00A0Straße "), "strasse");
    EXPECT_EQ(fold_search_text("   "), "");
}

TEST(RowsMatching, SearchesEveryDisplayValueAndKeepsOrder) {
    const std::vector<EventRow> rows = {
        row("2026-01-05", "Non-Farm Payrolls", "USD"),
        row("2026-02-01", "Ifo Business Climate", "EUR", "Germany"),
        row("2026-01-09", "Usda Crop Report", "CAD"),
        row("2026-01-20", "Straßenbau Index", "EUR"),
    };
    struct Case {
        std::string search;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"", {"Non-Farm Payrolls", "Ifo Business Climate", "Usda Crop Report", "Straßenbau Index"}},
        {"  usd ", {"Non-Farm Payrolls", "Usda Crop Report"}},
        {"STRASSE", {"Straßenbau Index"}},
        {"2026-01", {"Non-Farm Payrolls", "Usda Crop Report", "Straßenbau Index"}},
        {"germany", {"Ifo Business Climate"}},
        {"8:30AM",
         {"Non-Farm Payrolls", "Ifo Business Climate", "Usda Crop Report", "Straßenbau Index"}},
        {"0.3%",
         {"Non-Farm Payrolls", "Ifo Business Climate", "Usda Crop Report", "Straßenbau Index"}},
        {"nothing like this", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(events_of(rows_matching(rows, c.search)), c.expected) << "search: " << c.search;
    }
}

TEST(RowMatches, HiddenDateIsNeverSearched) {
    EventRow r = row("", "Bank Holiday", "GBP");
    r._date = std::chrono::year{2026} / 1 / 5;
    EXPECT_FALSE(row_matches(r, fold_search_text("2026")));
    EXPECT_TRUE(row_matches(r, ""));
}

} // namespace
} // namespace tidewell
