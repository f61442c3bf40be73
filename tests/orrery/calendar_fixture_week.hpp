#pragma once

#include "orrery/calendar_record.hpp"

#include <filesystem>
#include <vector>

namespace tidewell::test {

// tests/orrery/fixtures/calendar_week_page.html: a full calendar page of our own making, two
// days, six events, and a decoy table in the sidebar section.
inline std::filesystem::path calendar_week_page_path() {
    return std::filesystem::path(TIDEWELL_SOURCE_DIR) / "tests" / "orrery" / "fixtures" /
           "calendar_week_page.html";
}

// The records that page holds, in page order. Its impact cells come with and without a title,
// after or before other cells; some rows have none.
inline std::vector<orrery::CalendarRecord> calendar_week_page_records() {
    return {
        {"Mon Nov 9",
         "1:30am",
         "AUD",
         "Retail Sales m/m",
         0.3,
         0.2,
         -1.2,
         "High",
         "better",
         {"0.3%", "0.2%", "-1.2%"}},
        {"Mon Nov 9",
         "1:30am",
         "AUD",
         "Trade Balance",
         4.11,
         0.1,
         1234.5,
         "Low",
         "worse",
         {"4.11|3.9", "<0.1%", "1,234.5"}},
        {"Mon Nov 9", "All Day", "JPY", "Bank Holiday", 0.0, 0.0, 0.0, "Non-Economic", "", {}},
        {"Tue Nov 10", "Tentative", "GBP", "BOE Gov Speaks", 0.0, 0.0, 0.0, "", "", {}},
        {"Tue Nov 10",
         "9th-14th",
         "CNY",
         "New Loans",
         1.25,
         1.3,
         0.95,
         "",
         "",
         {"1.25B", "1.30B", "0.95B"}},
        {"Tue Nov 10",
         "8:30am",
         "USD",
         "Non-Farm Employment Change",
         215.0,
         180.0,
         -12.0,
         "",
         "better",
         {"215K", "180K", "-12K"}},
    };
}

} // namespace tidewell::test
