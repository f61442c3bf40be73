// The results table: search, sort order, the count label and the heading arrow.
#include "app/window/table/results_view.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/clock.hpp"
#include "window_fixture.hpp"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

using Column = std::vector<std::string>;

// Rows in fetch order; the first has no date (it comes before any date heading).
std::string search_and_sort_page() {
    // A row with an empty date cell belongs to the last date heading above it, so ECB Rate falls
    // on Tuesday 10 March together with Nonfarm Payrolls. The tie cases below rest on this pair,
    // and fetch order differs from date order because the February row comes after the March ones.
    return widget_page({
        {"", "10:00", "Japan", "JPY", "Machine Orders", "", "9.1%", ""},
        {"Tuesday, Mar 10", "14:30", "United States", "USD", "Nonfarm Payrolls", "", "10.5%", ""},
        {"", "15:00", "Euro Zone", "EUR", "ECB Rate", "", "", ""},
        {"Thursday, Feb 12", "08:00", "Germany", "EUR", "Stra\u00dfe Bauindex", "", "2.0%", ""},
        {"Friday, Mar 13", "16:00", "Canada", "CAD", "Loonie vs usd outlook", "", "", ""},
    });
}

// Gives each test a window that has already fetched the five rows, so the tests start from the
// initial order with an empty search.
class WindowTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The page has to be in place before the fetch, which reads it from the service.
        under_test.service.set_widget_page(search_and_sort_page());
        under_test.fetch_and_wait();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on five
        // loaded rows.
        ASSERT_EQ(user.rows()->size(), 5u);
    }

    // Declared before the window so that the clock is fixed while the window is built and until it
    // is destroyed. The page's date headings carry no year; the 2026 in the expected dates goes
    // with this pinned day.
    base::clock::ScopedFixedTime pinned{std::chrono::year_month_day{
        std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{10}}};
    WindowUnderTest under_test{"key-1"};
    // Refers into `under_test`, so it must stay declared after it; `user` in turn needs this
    // reference.
    TidewellApp& window = *under_test.window;
    WindowDriver user{window};
};

TEST_F(WindowTable, FirstFetchIsInDateOrderWithUndatedRowsLast) {
    // Ascending dates: 12 February, the two rows of 10 March in fetch order, 13 March, and then
    // the row without a date.
    EXPECT_EQ(under_test.column("Event"), (Column{"Straße Bauindex", "Nonfarm Payrolls", "ECB Rate",
                                                  "Loonie vs usd outlook", "Machine Orders"}));
    EXPECT_EQ(under_test.column("Date").back(), "");
}

// A search text and the events it shows, in the initial date order.
struct SearchCase {
    // Becomes the ending of the test's name, so it must be unique in the list and made of letters
    // and digits only.
    const char* name;
    const char* search;
    Column events;
};

// Inherits the fetch in SetUp, so every case searches the same five rows in the same initial
// order.
class WindowSearch : public WindowTable, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(WindowSearch, ShowsTheMatchingRowsAndCountsThem) {
    const SearchCase& c = GetParam();
    // The table is read right after this call without waiting, so the filter has to follow the
    // text change at once.
    window.search_entry->setText(QString::fromUtf8(c.search));
    // The entry keeps the text as typed, blanks included; they are ignored only for matching.
    EXPECT_EQ(user.search(), c.search);
    EXPECT_EQ(under_test.column("Event"), c.events);
    // The second number is the count of loaded rows and does not shrink with the search: "usd"
    // gives "Showing 2 of 5 events".
    EXPECT_EQ(drive(window).count(), "Showing " + std::to_string(c.events.size()) + " of 5 events");
}

// "usd" finds one row by its currency and another by its event name, though that row's currency is
// CAD. "STRASSE" finds "Straße" because case folding turns ß into ss. "2026-02" matches the date
// as shown, "Thu 2026-02-12", and "euro" can only come from the country "Euro Zone", as "EUR" does
// not contain it. No match gives "Showing 0 of 5 events".
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSearch,
    ::testing::Values(
        SearchCase{"UsdWithBlanks", "  usd \t", {"Nonfarm Payrolls", "Loonie vs usd outlook"}},
        SearchCase{"SharpSByFolding", "STRASSE", {"Straße Bauindex"}},
        SearchCase{"YearAndMonth", "2026-02", {"Straße Bauindex"}},
        SearchCase{"CountryText", "euro", {"ECB Rate"}}, SearchCase{"NothingMatches", "zzz", {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(WindowTable, ClearingTheSearchShowsAllRowsInTheCurrentOrder) {
    // Sorting before the search makes the order differ from the initial one, so a reset to date
    // order on clearing would show.
    user.click_heading("Event");
    window.search_entry->setText("usd");
    window.search_entry->setText("");
    EXPECT_EQ(under_test.column("Event"),
              (Column{"ECB Rate", "Loonie vs usd outlook", "Machine Orders", "Nonfarm Payrolls",
                      "Straße Bauindex"}));
    EXPECT_EQ(drive(window).count(), "Showing 5 of 5 events");
}

// Heading clicks from the initial order, and the column they are judged by.
struct SortCase {
    const char* name;
    std::vector<const char*> clicks;
    // May differ from the clicked column: the tie cases click "Date" or "Currency" but read
    // "Event", since only the event names tell rows with equal keys apart.
    const char* column;
    Column expected;
};

class WindowSort : public WindowTable, public ::testing::WithParamInterface<SortCase> {};

TEST_P(WindowSort, HeadingClicks) {
    const SortCase& c = GetParam();
    QHeaderView* header = user.table()->horizontalHeader();
    // Finds each section by its heading text. The inner loop ends only at a match, so a title in a
    // case must be exactly the text of a heading.
    for (const char* title : c.clicks) {
        int section = 0;
        while (header->model()->headerData(section, Qt::Horizontal).toString() != title) {
            ++section;
        }
        // Emitting the header's own signal stands for a mouse click, which would need a window
        // that is shown and laid out.
        emit header->sectionClicked(section);
    }
    EXPECT_EQ(under_test.column(c.column), c.expected);
}

// A click on the current sort column flips the direction; a click on another one starts ascending.
// The initial order is by date ascending, so the first "Date" click already gives newest first,
// while "Event", "Event", "Date" ends ascending. Undated rows count as the latest. Consensus
// compares numbers: as text, "10.5%" would come before "2.0%". Rows with equal keys keep fetch
// order in both directions: ECB Rate stays ahead of Straße Bauindex under EUR even when
// descending.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSort,
    ::testing::Values(
        SortCase{"FirstDateClickNewestFirstUndatedOnTop",
                 {"Date"},
                 "Date",
                 {"", "Fri 2026-03-13", "Tue 2026-03-10", "Tue 2026-03-10", "Thu 2026-02-12"}},
        SortCase{"EqualDatesKeepFetchOrderDescending",
                 {"Date"},
                 "Event",
                 {"Machine Orders", "Loonie vs usd outlook", "Nonfarm Payrolls", "ECB Rate",
                  "Straße Bauindex"}},
        SortCase{"ConsensusByNumberEmptyFirst",
                 {"Consensus"},
                 "Consensus",
                 {"", "", "2.0%", "9.1%", "10.5%"}},
        SortCase{"EqualCurrenciesKeepFetchOrderAscending",
                 {"Currency"},
                 "Event",
                 {"Loonie vs usd outlook", "ECB Rate", "Straße Bauindex", "Machine Orders",
                  "Nonfarm Payrolls"}},
        SortCase{"EqualCurrenciesKeepFetchOrderDescending",
                 {"Currency", "Currency"},
                 "Event",
                 {"Nonfarm Payrolls", "Machine Orders", "ECB Rate", "Straße Bauindex",
                  "Loonie vs usd outlook"}},
        SortCase{"EventTwiceThenDateStartsAscending",
                 {"Event", "Event", "Date"},
                 "Date",
                 {"Thu 2026-02-12", "Tue 2026-03-10", "Tue 2026-03-10", "Fri 2026-03-13", ""}},
        SortCase{"EventTwiceIsDescending",
                 {"Event", "Event"},
                 "Event",
                 {"Straße Bauindex", "Nonfarm Payrolls", "Machine Orders", "Loonie vs usd outlook",
                  "ECB Rate"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(WindowTable, SortOrderOutlivesSearchesAndFetches) {
    user.click_heading("Event");
    user.click_heading("Event");
    // All five rows match "e". Nonfarm Payrolls has none in its name and is found by other cells,
    // such as its country, "United States".
    window.search_entry->setText("e");
    // The new fetch replaces the rows while a search and a descending sort are active; both must
    // be applied to the new rows.
    under_test.fetch_and_wait();
    EXPECT_EQ(user.sort_key(), "Event");
    EXPECT_TRUE(user.sort_reverse());
    EXPECT_EQ(under_test.column("Event"),
              (Column{"Straße Bauindex", "Nonfarm Payrolls", "Machine Orders",
                      "Loonie vs usd outlook", "ECB Rate"}));
}

TEST_F(WindowTable, HeadingShowsTheSortDirection) {
    QHeaderView* header = user.table()->horizontalHeader();
    // Section 0 is the date column, so the arrow shows the initial order before any click.
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    user.click_heading("Date");
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Moving to another column starts ascending again, although the date column was left
    // descending.
    user.click_heading("Actual");
    EXPECT_EQ(header->sortIndicatorSection(), 8);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(WindowTable, ExtraWidthGoesToEventOnly) {
    window.show();
    QHeaderView* header = user.table()->horizontalHeader();
    window.resize(1400, 700);
    // Section sizes are only meaningful once the header has been laid out; the short wait after
    // this lets the layout settle before the widths are noted.
    ASSERT_TRUE(wait_until([&] { return header->sectionSize(0) > 0; }));
    QTest::qWait(50);
    std::vector<int> before;
    for (int i = 0; i < 9; ++i) {
        before.push_back(header->sectionSize(i));
    }
    const int event = window::table_column("Event");
    window.resize(1800, 700);
    // The new layout may come some time after the resize, so the widths are compared only once the
    // Event column has changed.
    ASSERT_TRUE(wait_until([&] { return header->sectionSize(event) != before[event]; }));
    // All nine sections except 3, which is the Event column.
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8}) {
        EXPECT_EQ(header->sectionSize(i), before[static_cast<std::size_t>(i)]) << i;
    }
    // The window grew from 1400 to 1800, and the whole difference of 400 must end up in this one
    // column.
    EXPECT_EQ(header->sectionSize(event) - before[event], 400);
}

TEST_F(WindowTable, CountryFitsTheLoadedNamesAndHeadingsClearTheSortArrow) {
    window.show();
    QHeaderView* header = user.table()->horizontalHeader();
    const int country = window::table_column("Country");
    // "United States" is the longest of the five country names, so it decides the width the column
    // needs.
    const int widest = user.table()->fontMetrics().horizontalAdvance("United States");
    EXPECT_GT(header->sectionSize(country), widest);
    // The column shrinks to its contents: it ends up narrower than its entry in the width list.
    EXPECT_LT(header->sectionSize(country), window::COLUMN_WIDTHS[4]);
    EXPECT_EQ(under_test.column("Country")[1], "United States");

    // The sorted column's centred title leaves the arrow's room at the right end of its heading.
    const int arrow = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) +
                      header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Each click moves the sort to a different column, so each heading is measured while it
    // carries the arrow.
    for (const char* title : {"Impact", "Date", "Time", "Actual", "Currency", "Consensus"}) {
        const int section = window::table_column(title);
        user.click_heading(title);
        ASSERT_EQ(header->sortIndicatorSection(), section);
        const int text = header->fontMetrics().horizontalAdvance(title);
        // A centred title leaves half of the spare width on each side: with a section of 100 and a
        // text of 40, that is 30 at the right, which must hold the arrow and 7 pixels more.
        EXPECT_GE((header->sectionSize(section) - text) / 2, arrow + 7) << title;
    }
}

EventRow row_in(std::string country, std::string event) {
    EventRow row;
    row.date = "2026-03-10";
    // The date is held twice, as text and as a calendar value, and both must name the same day.
    row._date = std::chrono::year{2026} / 3 / 10;
    row.time = "14:30:00";
    row.event = std::move(event);
    row.country = std::move(country);
    row.currency = "USD";
    return row;
}

TEST_F(WindowTable, CountryIsHiddenWhileNoLoadedRowNamesOne) {
    window.show();
    QHeaderView* header = user.table()->horizontalHeader();
    const int country = window::table_column("Country");
    struct Case {
        const char* name;
        std::vector<EventRow> rows;
        // Empty means that the user has not sized the column.
        std::optional<int> user_width;
        bool hidden;
    };
    // One named country among the rows is enough to show the column, and an empty table does not
    // hide it. A width chosen by the user does not bring the column back while no row names a
    // country.
    for (const Case& c : {
             Case{"no country", {row_in("", "CPI"), row_in("", "PMI")}, std::nullopt, true},
             Case{"one country", {row_in("", "CPI"), row_in("Japan", "PMI")}, std::nullopt, false},
             Case{"no rows", {}, std::nullopt, false},
             Case{"no country, sized", {row_in("", "CPI")}, 222, true},
             Case{"one country, sized", {row_in("Japan", "CPI")}, 222, false},
         }) {
        SCOPED_TRACE(c.name);
        // One window serves all cases, so a width left by the case before has to go first.
        window.results_view->_column_widths.clear();
        if (c.user_width) {
            window.results_view->_column_widths["Country"] = *c.user_width;
        }
        user.show_rows(c.rows);
        EXPECT_EQ(user.table()->isColumnHidden(country), c.hidden);
        if (!c.hidden) {
            // Checks that a column shown again after being hidden has a usable width.
            EXPECT_GE(header->sectionSize(country), window::COLUMN_MIN_WIDTH);
        }
        if (!c.hidden && c.user_width) {
            EXPECT_EQ(header->sectionSize(country), *c.user_width);
        }
        // Hiding and showing the column is no width the user chose.
        EXPECT_EQ(window.results_view->_column_widths.contains("Country"),
                  c.user_width.has_value());
    }
}

TEST_F(WindowTable, TooltipOfACutCellShowsItsTextAsWritten) {
    // Entities in the page give event names that look like markup; all are too long for the
    // "Event" column at any width the window gives it.
    const std::string tail = " for the whole of the coming quarter, seasonally adjusted";
    // The page's HTML is decoded once: `&lt;b&gt;` becomes `<b>`, while `&amp;lt;` becomes the
    // literal text `&lt;`, which must not be decoded a second time.
    under_test.service.set_widget_page(widget_page({
        {"", "10:00", "Japan", "JPY", "&lt;b&gt;Bold&lt;/b&gt; retail sales" + tail, "", "", ""},
        {"", "11:00", "Japan", "JPY", "&amp;lt;Prelim&amp;gt; machine tool orders" + tail, "", "",
         ""},
        {"", "12:00", "Japan", "JPY", "Plain machine tool orders" + tail, "", "", ""},
    }));
    under_test.fetch_and_wait();
    ASSERT_EQ(under_test.column("Event"), (Column{"<b>Bold</b> retail sales" + tail,
                                                  "&lt;Prelim&gt; machine tool orders" + tail,
                                                  "Plain machine tool orders" + tail}));
    window.show();
    // The cell positions and the tooltip need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int row = 0; row < 3; ++row) {
        const QModelIndex cell = user.table()->model()->index(row, window::table_column("Event"));
        const std::string text = cell.data().toString().toStdString();
        SCOPED_TRACE(text);
        QToolTip::hideText();
        const QPoint pos = user.table()->visualRect(cell).center();
        // A help event carries the position twice, relative to the viewport and on the screen. It
        // is sent to the viewport because that is the widget the cells are drawn on.
        QHelpEvent help(QEvent::ToolTip, pos, user.table()->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(user.table()->viewport(), &help);
        ASSERT_TRUE(QToolTip::isVisible());
        // Qt shows tooltip text that looks like markup as rich text, so `<b>` would vanish if it
        // were passed on unescaped. The three texts differ, so a tooltip left from the row before
        // fails here too.
        EXPECT_EQ(shown_tooltip_text(), text);
    }
}

} // namespace
} // namespace tidewell::test
