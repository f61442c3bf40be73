// The one reader of the sidebar's two date entries, used by the fetch, the automatic refresh
// and the kept fetch alike.
#include "app/window/common/date_entries.hpp"
#include "window_fixture.hpp"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

using std::chrono::year;

TEST(DateEntries, TextsAreTrimmedOfUnicodeWhiteSpaceAndReadAsDates) {
    qt_application();
    struct Case {
        const char* start;
        const char* end;
        std::optional<CalendarDate> start_date;
        std::optional<CalendarDate> end_date;
    };
    const Case cases[] = {
        {"2026-03-10", "03/12/2026", year{2026} / 3 / 10, year{2026} / 3 / 12},
        {"  2026-03-10\t", "\u00a02026-03-09\u3000", year{2026} / 3 / 10, year{2026} / 3 / 9},
        // Information separators count as white space, as everywhere else in the app.
        {"\x1f"
         "2026-03-10",
         "2026-03-11\x1c", year{2026} / 3 / 10, year{2026} / 3 / 11},
        {"", "2026-03-10", std::nullopt, year{2026} / 3 / 10},
        {"2026-02-30", "next week", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        QLineEdit start(QString::fromUtf8(c.start));
        QLineEdit end(QString::fromUtf8(c.end));
        const window::EnteredDates dates = window::read_date_entries(start, end);
        EXPECT_EQ(dates.start, c.start_date) << c.start;
        EXPECT_EQ(dates.end, c.end_date) << c.end;
    }
}

} // namespace
} // namespace tidewell::test
