// Impact markers, better/worse colours, published value texts, and the impact and currency
// filters of the sidebar.
#include "app/window/table/day_bands.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/table/filter_panel.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/clock.hpp"
#include "support/fixtures.hpp"
#include "window_fixture.hpp"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

using Column = std::vector<std::string>;

// One event as short texts, which make_row turns into an EventRow. An empty string stands for a
// field the event does not have, so a row can lack a currency, an impact, an outcome or a
// published text, and the filter and colour tests count on such rows.
struct RowSpec {
    const char* event;
    const char* currency;
    const char* impact;
    const char* outcome;
    const char* actual;
    const char* published_actual;
};

// Fills in what the rows have in common, the day, time and country, so that sorting and filtering
// can tell them apart just by the fields in the spec. The day is held twice, as text and as a
// calendar date, and the two must stay the same day.
EventRow make_row(const RowSpec& wanted) {
    EventRow row;
    row.date = "2026-03-10";
    row._date = std::chrono::year{2026} / 3 / 10;
    row.time = "14:30:00";
    row.event = wanted.event;
    row.country = "Somewhere";
    row.currency = wanted.currency;
    // The labels go through the lookup functions, so the specs can use the words a user sees; the
    // empty label stands for no level and no outcome.
    row.impact = impact_labelled(wanted.impact);
    row.outcome = outcome_labelled(wanted.outcome);
    row.actual = wanted.actual;
    row.published_actual = wanted.published_actual;
    return row;
}

// Fetch order; all on one date, so the first order is this one.
std::vector<EventRow> sample_rows() {
    std::vector<EventRow> rows;
    // The mix is chosen for the tests below: two High rows and two Low rows to show how ties are
    // ordered, Speech without a level, Trade without a currency, and PMI with a value but no
    // published text. A changed row shifts the expected lists, the counts out of 7 and the
    // exported file.
    for (const RowSpec& wanted : {
             RowSpec{"Rate decision", "USD", "High", "better", "4.5", "4.50%"},
             RowSpec{"CPI", "EUR", "Medium", "worse", "0.3", "0.3%"},
             RowSpec{"PMI", "GBP", "Low", "", "51.2", ""},
             RowSpec{"Bank holiday", "JPY", "Non-Economic", "", "", ""},
             RowSpec{"Speech", "USD", "", "", "", ""},
             RowSpec{"Payrolls", "USD", "High", "worse", "215", "215K"},
             RowSpec{"Trade", "", "Low", "better", "1.25", "1.25B"},
         }) {
        rows.push_back(make_row(wanted));
    }
    // Rate decision alone gets a consensus and a previous value. The numeric and published forms
    // differ on purpose, "4" against "4.00%", so a test can tell which of the two a cell, a
    // tooltip or the export used.
    rows[0].consensus = "4.25";
    rows[0].published_consensus = "4.25%";
    rows[0].previous = "4";
    rows[0].published_previous = "4.00%";
    return rows;
}

// Luminance as the WCAG contrast formula defines it, from 0 for black to 1 for white: the three
// weights add up to 1.
double relative_luminance(const QColor& colour) {
    auto linear = [](double channel) {
        // Undoes the sRGB encoding of one channel given as 0 to 1. Very dark values lie on a
        // straight line, the others on a power curve; 1.0 gives (1.055 / 1.055) to the power 2.4,
        // which is 1.
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// Runs from 1 for equal colours to 21 for black on white, (1 + 0.05) / (0 + 0.05). The lighter
// colour is put on top, so the order of the arguments does not matter.
double contrast_ratio(const QColor& a, const QColor& b) {
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Adds up the differences of the three channels, from 0 for equal colours to 765 between black and
// white; alpha is left out. It is good enough to say which of two colours a pixel is nearer to.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// Gives each test a window that already holds the seven sample rows, handed over as the result of
// a fetch without asking the service for a page. The helpers find a cell by event name and column
// heading, then look at it in three ways: its pixels, its accessible name and its tooltip.
class WindowFacets : public ::testing::Test {
protected:
    void SetUp() override { drive(window).finish_fetch(sample_rows()); }

    // Searches the model the table shows, so the row found is the row on screen after sorting and
    // filtering. Fetch the index again after either of them, because an index taken earlier may
    // then point to another event.
    QModelIndex cell(const std::string& event, const char* column) const {
        const auto* model = drive(window).table()->model();
        const int event_column = window::table_column("Event");
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, event_column).data().toString().toStdString() == event) {
                return model->index(row, window::table_column(column));
            }
        }
        // Marks the test as failed without ending it. The invalid index returned yields empty
        // data, so the checks that follow fail too instead of crashing.
        ADD_FAILURE() << "no row " << event;
        return {};
    }

    // The table as drawn, and the place of a cell in it.
    QImage drawn_table() {
        // The table has to be on screen before its pixels and cell positions mean anything. The
        // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        // Grabbing the viewport keeps the image in the same coordinates as place().
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return drive(window).table()->viewport()->grab().toImage();
    }
    // The cell's own part, below the heading band of a row that starts a day.
    QRect place(const QModelIndex& index) const {
        // visualRect covers the whole row height, heading band included. Without moving the top
        // edge down, the centre of a cell in the first row of a day would lie half a band too high
        // and miss the marker.
        return drive(window).table()->visualRect(index).adjusted(
            0, window.results_view->day_bands->band_above(index.row()), 0, 0);
    }

    // The name assistive technology reads for a cell.
    std::string accessible_name(const QModelIndex& index) const {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(drive(window).table());
        if (table == nullptr || table->tableInterface() == nullptr) {
            // Both failure paths answer "?" and not an empty string, since an empty name is the
            // right answer for an event without a level and would hide the failure.
            ADD_FAILURE() << "the table has no accessible table interface";
            return "?";
        }
        QAccessibleInterface* cell = table->tableInterface()->cellAt(index.row(), index.column());
        return cell == nullptr ? "?" : cell->text(QAccessible::Name).toStdString();
    }

    // Shows the tooltip of a cell as hovering does, and returns its text ("" when none shows).
    std::string hover(const QModelIndex& index) {
        // A tooltip left over from the cell before would still count as visible at the end and
        // give its text for this cell, so it has to be gone before the new event is sent.
        QToolTip::hideText();
        EXPECT_TRUE(wait_until([] { return !QToolTip::isVisible(); }));
        const QPoint pos = place(index).center();
        // The help event carries the position twice, in the viewport for finding the cell and on
        // the screen for placing the tooltip. sendEvent returns after the event is handled, so the
        // tooltip can be looked at right away.
        QHelpEvent help(QEvent::ToolTip, pos, drive(window).table()->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(drive(window).table()->viewport(), &help);
        return QToolTip::isVisible() ? shown_tooltip_text() : std::string();
    }

    // The day before the rows: none of them is over, so only their own colours show.
    base::clock::ScopedFixedTime pinned{std::chrono::year{2026} / 3 / 9};
    // Declared after the pinned time, because members are built in order and the window should
    // already start on the fixed day. For the same reason the reference to the window comes last.
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
};

// Checks the level along each way it reaches a user: cell data, accessible name, tooltip and drawn
// pixels. The cell text itself must be empty, so colour is not the sole carrier of the level.
TEST_F(WindowFacets, ImpactCellsShowAColouredMarkerWithTheLevelAsTooltipAndAccessibleText) {
    struct Case {
        const char* event;
        const char* level; // "" for none
        const char* colour;
    };
    // Drawn once before the loop, so the tooltips shown later cannot get into the picture. Speech
    // has no level, so the centre of its cell shows the bare background that the other cells are
    // compared with.
    const QImage table = drawn_table();
    const QRect blank = place(cell("Speech", "Impact"));
    const QColor background = table.pixelColor(blank.center());
    for (const Case& c :
         {Case{"Rate decision", "High", "#e5484d"}, Case{"CPI", "Medium", "#f0883e"},
          Case{"PMI", "Low", "#e8c547"}, Case{"Bank holiday", "Non-Economic", "#8b9099"},
          Case{"Speech", "", ""}}) {
        SCOPED_TRACE(c.event);
        const QModelIndex index = cell(c.event, "Impact");
        EXPECT_EQ(index.data(Qt::DisplayRole).toString().toStdString(), "");
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString().toStdString(), c.level);
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString().toStdString(), c.level);
        EXPECT_EQ(accessible_name(index), c.level);
        EXPECT_EQ(hover(index), c.level);
        const QColor centre = table.pixelColor(place(index).center());
        // Without a level there must be no decoration at all, not a marker in a neutral colour:
        // the centre is plain background.
        if (*c.level == '\0') {
            EXPECT_FALSE(index.data(Qt::DecorationRole).isValid());
            EXPECT_EQ(colour_name(centre), colour_name(background));
        } else {
            // The colour is checked in the data and then at the centre of the cell, which shows
            // that the drawing uses what the model gives.
            EXPECT_EQ(colour_name(index.data(Qt::DecorationRole).value<QColor>()), c.colour);
            EXPECT_EQ(colour_name(centre), c.colour);
            // A marker, not a filled cell.
            EXPECT_EQ(colour_name(table.pixelColor(place(index).topLeft() + QPoint(2, 2))),
                      colour_name(background));
        }
    }
    // The column is a plain 2 here, not a lookup by name, so this also fixes the place of Impact
    // among the columns.
    EXPECT_EQ(
        drive(window).table()->model()->headerData(2, Qt::Horizontal).toString().toStdString(),
        "Impact");
}

// Heading clicks from the first order, judged by the event names.
struct ImpactSortCase {
    // The name becomes part of the test's name, so it may hold just letters, digits and
    // underscores. The clicks are column headings in the order pressed.
    const char* name;
    std::vector<const char*> clicks;
    Column expected;
};

class WindowImpactSort : public WindowFacets,
                         public ::testing::WithParamInterface<ImpactSortCase> {};

// Compares the complete list of names, so it checks the order of the levels and the order within a
// level together.
TEST_P(WindowImpactSort, HeadingSortsByRankKeepingFetchOrderForEqualLevels) {
    for (const char* title : GetParam().clicks) {
        // Sends the header's own click signal instead of a mouse press, so the result does not
        // depend on where the heading lies or whether the window is shown.
        emit drive(window).table()->horizontalHeader()->sectionClicked(window::table_column(title));
    }
    EXPECT_EQ(under_test.column("Event"), GetParam().expected);
}

// Rate decision comes before Payrolls, and PMI before Trade, in both directions: the second click
// turns the levels round but not the ties. In the third case a sort by Event comes in between,
// where Payrolls would stand before Rate decision; the expected order shows that ties go back to
// fetch order and not to the sort before.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowImpactSort,
    ::testing::Values(ImpactSortCase{"FirstClickHighFirst",
                                     {"Impact"},
                                     {"Rate decision", "Payrolls", "CPI", "PMI", "Trade",
                                      "Bank holiday", "Speech"}},
                      ImpactSortCase{"SecondClickNoneFirst",
                                     {"Impact", "Impact"},
                                     {"Speech", "Bank holiday", "PMI", "Trade", "CPI",
                                      "Rate decision", "Payrolls"}},
                      ImpactSortCase{"AfterAnotherHeadingStartsAscending",
                                     {"Impact", "Impact", "Event", "Impact"},
                                     {"Rate decision", "Payrolls", "CPI", "PMI", "Trade",
                                      "Bank holiday", "Speech"}}),
    [](const auto& test) { return std::string(test.param.name); });

// One click means ascending, and by the sort cases above ascending puts High at the top. The arrow
// and the rows have to agree on that.
TEST_F(WindowFacets, ImpactHeadingShowsTheSortArrow) {
    drive(window).click_heading("Impact");
    EXPECT_EQ(drive(window).table()->horizontalHeader()->sortIndicatorSection(),
              window::table_column("Impact"));
    EXPECT_EQ(drive(window).table()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

// Compares three things for each cell: the colour the model asks for, its contrast with the
// background as drawn, and the colour that ends up on screen.
TEST_F(WindowFacets, BetterAndWorseActualValuesAreGreenAndRedAndReadable) {
    const QImage table = drawn_table();
    const QColor plain_text = drive(window).table()->palette().color(QPalette::Text);
    struct Case {
        const char* event;
        std::optional<const char*> colour; // nothing: the table's own text colour
    };
    for (const Case& c :
         {Case{"Rate decision", "#4cd07d"}, Case{"CPI", "#ff6b6b"}, Case{"PMI", std::nullopt}}) {
        SCOPED_TRACE(c.event);
        const QModelIndex index = cell(c.event, "Actual");
        const QRect area = place(index);
        // Two pixels in from the corner lies clear of the text and the grid line, so it gives the
        // background colour.
        const QColor background = table.pixelColor(area.topLeft() + QPoint(2, 2));
        // The most prominent pixel of the cell belongs to the text.
        QColor ink = background;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // Letters have softened edges that blend into the background. The pixel furthest
                // from the background is the one least blended, so it comes closest to the true
                // text colour.
                if (distance(table.pixelColor(x, y), background) > distance(ink, background)) {
                    ink = table.pixelColor(x, y);
                }
            }
        }
        const QVariant foreground = index.data(Qt::ForegroundRole);
        // PMI has neither outcome, so the model must give no colour and leave the choice to the
        // table; the pixel checks do not apply to it.
        if (!c.colour) {
            EXPECT_FALSE(foreground.isValid());
            continue;
        }
        const QColor colour = foreground.value<QBrush>().color();
        EXPECT_EQ(colour_name(colour), *c.colour);
        // 4.5 is the contrast WCAG asks for with text of normal size.
        EXPECT_GE(contrast_ratio(colour, background), 4.5) << colour_name(background);
        // Thin strokes may not reach the full colour anywhere, so the test does not ask for an
        // equal pixel, just for one nearer to the outcome colour than to ordinary text.
        EXPECT_LT(distance(ink, colour), distance(ink, plain_text)) << colour_name(ink);
    }
}

TEST_F(WindowFacets, PublishedTextsShowWithTheValueAsTooltip) {
    // hover() needs the real positions of the cells, which are settled once the window is on
    // screen.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Case {
        const char* event;
        const char* column;
        const char* shown;
        const char* tooltip; // "" when the cell shows no tooltip
    };
    // Where a published text exists the cell shows it and the tooltip gives the number, as with
    // "215K" over "215". PMI has no published text, so the cell falls back to the value and has no
    // tooltip to add.
    for (const Case& c :
         {Case{"Rate decision", "Actual", "4.50%", "4.5"},
          Case{"Rate decision", "Consensus", "4.25%", "4.25"},
          Case{"Rate decision", "Previous", "4.00%", "4"},
          Case{"Payrolls", "Actual", "215K", "215"}, Case{"PMI", "Actual", "51.2", ""}}) {
        SCOPED_TRACE(std::string(c.event) + " " + c.column);
        const QModelIndex index = cell(c.event, c.column);
        EXPECT_EQ(index.data().toString().toStdString(), c.shown);
        EXPECT_EQ(hover(index), c.tooltip);
    }
}

// Filter and search steps from the first state, and what the table then shows.
struct FilterCase {
    // An empty list or string leaves that step out. Every box starts ticked, so a click on a
    // listed impact or currency switches it off.
    const char* name;
    std::vector<const char*> unticked_impacts;
    std::vector<const char*> unticked_currencies;
    const char* button; // "All", "None" or ""; pressed after the boxes
    const char* search;
    Column events;
};

class WindowFilter : public WindowFacets, public ::testing::WithParamInterface<FilterCase> {
protected:
    // Works through the real boxes, buttons and search entry in a fixed order: impacts,
    // currencies, button, search. An ASSERT in here ends this helper but not the test that called
    // it, so the checks after it still run and may report more failures.
    void apply(const FilterCase& c) {
        window::FilterPanel& panel = *window.results_view->filter_panel;
        for (const char* level : c.unticked_impacts) {
            ASSERT_NE(panel.impact_box(level), nullptr) << level;
            panel.impact_box(level)->click();
        }
        for (const char* currency : c.unticked_currencies) {
            ASSERT_TRUE(panel.click_currency(currency)) << currency;
        }
        // Pressed after the single currencies, so "All" has something to undo: USD and JPY are off
        // by then and must come back.
        if (std::string_view(c.button) == "All") {
            panel.all_currencies_button->click();
        } else if (std::string_view(c.button) == "None") {
            panel.no_currencies_button->click();
        }
        window.search_entry->setText(c.search);
    }
};

// Nothing is waited for between the steps and the checks, so the table and the count must follow
// each change directly. The last two checks make sure that filtering works on the rows already
// held and asks the service for nothing.
TEST_P(WindowFilter, ShowsAndCountsThePassingRowsAtOnce) {
    const FilterCase& c = GetParam();
    apply(c);
    EXPECT_EQ(under_test.column("Event"), c.events);
    EXPECT_EQ(drive(window).count(), "Showing " + std::to_string(c.events.size()) + " of 7 events");
    EXPECT_FALSE(drive(window).fetching());
    EXPECT_TRUE(under_test.service.requested_pages().empty());
}

// Unticking EUR drops CPI and also Trade, which has no currency and shows just while the list is
// not narrowed: 7 rows less 2 leaves 5. The combined case loses Speech by its level and those two
// by currency, then "usd" keeps Rate decision and Payrolls. "215k" and "5b" match "215K" and
// "1.25B", so the search reads the published texts and ignores case.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFilter,
    ::testing::Values(
        FilterCase{"AllOnAtFirst",
                   {},
                   {},
                   "",
                   "",
                   {"Rate decision", "CPI", "PMI", "Bank holiday", "Speech", "Payrolls", "Trade"}},
        FilterCase{"HighOnly",
                   {"Medium", "Low", "Non-Economic", "Not rated"},
                   {},
                   "",
                   "",
                   {"Rate decision", "Payrolls"}},
        FilterCase{"NotRatedOff",
                   {"Not rated"},
                   {},
                   "",
                   "",
                   {"Rate decision", "CPI", "PMI", "Bank holiday", "Payrolls", "Trade"}},
        FilterCase{"OneCurrencyOffDropsRowsWithoutOne",
                   {},
                   {"EUR"},
                   "",
                   "",
                   {"Rate decision", "PMI", "Bank holiday", "Speech", "Payrolls"}},
        FilterCase{"NoneShowsNothing", {}, {}, "None", "", {}},
        FilterCase{"AllAfterUntickingShowsEverything",
                   {},
                   {"USD", "JPY"},
                   "All",
                   "",
                   {"Rate decision", "CPI", "PMI", "Bank holiday", "Speech", "Payrolls", "Trade"}},
        FilterCase{
            "CombinedWithSearch", {"Not rated"}, {"EUR"}, "", "usd", {"Rate decision", "Payrolls"}},
        FilterCase{"SearchFindsPublishedTexts", {}, {}, "", "215k", {"Payrolls"}},
        FilterCase{"SearchFindsPublishedLetters", {}, {}, "", "5b", {"Trade"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Listed even when no row has them: the sample rows bring no AUD, CAD, CHF or NZD. The order is
// alphabetical, and the test below inserts by position.
const std::vector<std::string> MAJORS = {"AUD", "CAD", "CHF", "EUR", "GBP", "JPY", "NZD", "USD"};

TEST_F(WindowFacets, CurrencyListKeepsEveryCurrencySeenWithItsTick) {
    window::FilterPanel& panel = *window.results_view->filter_panel;
    EXPECT_EQ(panel.listed_currencies(), MAJORS);
    for (const auto& code : panel.listed_currencies()) {
        EXPECT_EQ(panel.currency_ticked(code), true) << code;
    }
    // Switching off one currency narrows the list, which decides how a currency not seen before
    // comes in.
    ASSERT_TRUE(panel.click_currency("JPY"));
    panel.impact_box("Low")->click();

    // EUR leaves the rows, CNY is new and comes in unticked: the list is narrowed.
    std::vector<EventRow> next = sample_rows();
    next[1].currency = "CNY";
    // The small letters must count as the JPY that is already listed and switched off, not as a
    // new currency beside it.
    next[3].currency = "jpy";
    drive(window).finish_fetch(next);
    std::vector<std::string> listed = MAJORS;
    // Position 3 lies between CHF and EUR, where CNY belongs in the alphabet.
    listed.insert(listed.begin() + 3, "CNY");
    EXPECT_EQ(panel.listed_currencies(), listed);
    EXPECT_EQ(panel.currency_ticked("CNY"), false);
    EXPECT_EQ(panel.currency_ticked("EUR"), true);
    EXPECT_EQ(panel.currency_ticked("JPY"), false);
    EXPECT_FALSE(panel.impact_box("Low")->isChecked());
    // CNY is unticked, jpy follows JPY, and PMI and Trade go with the Low level, so three of the
    // seven rows remain. The ticks set before the fetch have survived the new rows.
    EXPECT_EQ(under_test.column("Event"), (Column{"Rate decision", "Speech", "Payrolls"}));
}

// Picks an entry as a user would. Qt sends activated for a user's choice but not for
// setCurrentIndex, so the signal is sent by hand; otherwise code listening for it would not hear
// of the pick.
void pick(QComboBox* menu, const QString& entry) {
    const int index = menu->findText(entry);
    ASSERT_GE(index, 0);
    menu->setCurrentIndex(index);
    emit menu->activated(index);
}

// The morning filter: JPY switched off before anything is loaded stays off once its rows come,
// and the list with its ticks and the new-currency choice outlive the window.
TEST(CurrencyFilter, CanBeSetBeforeAFetchAndIsKeptAcrossRuns) {
    const base::clock::ScopedFixedTime pinned{std::chrono::year{2026} / 3 / 9};
    // Builds its own window instead of using the fixture, which would already have loaded rows
    // before the first click.
    WindowUnderTest under_test{"key-1"};
    TidewellApp& window = *under_test.window;
    window::FilterPanel& panel = *window.results_view->filter_panel;
    ASSERT_EQ(panel.currency_ticked("JPY"), true);
    ASSERT_TRUE(panel.click_currency("JPY"));
    drive(window).finish_fetch(sample_rows());
    // Bank holiday goes with JPY, and Trade goes because it has no currency and the list is
    // narrowed.
    EXPECT_EQ(under_test.column("Event"),
              (Column{"Rate decision", "CPI", "PMI", "Speech", "Payrolls"}));

    EXPECT_EQ(window.display->new_currencies_menu->currentText().toStdString(), "hidden");
    pick(window.display->new_currencies_menu, "shown");
    std::vector<EventRow> next = sample_rows();
    // BRL replaces the GBP of PMI. With new currencies shown it comes in ticked although JPY is
    // off, so PMI stays in the table.
    next[2].currency = "BRL";
    drive(window).finish_fetch(next);
    EXPECT_EQ(panel.currency_ticked("BRL"), true) << "new currencies are shown";
    EXPECT_EQ(under_test.column("Event"),
              (Column{"Rate decision", "CPI", "PMI", "Speech", "Payrolls"}));
    // Leaves BRL off and the choice back at hidden, so the second window has a currency outside
    // the first list and a setting to bring back.
    ASSERT_TRUE(panel.click_currency("BRL"));
    pick(window.display->new_currencies_menu, "hidden");

    // A second window on the same settings and preferences files stands for the next run. The
    // first one is still alive, so the choices must have been written when they were made and not
    // when the window closes.
    TidewellApp restarted("", WindowSetup{under_test.service.endpoints(), under_test.settings_path,
                                          under_test.preferences_path});
    window::FilterPanel& kept = *restarted.results_view->filter_panel;
    EXPECT_EQ(kept.currency_ticked("BRL"), false);
    EXPECT_EQ(kept.currency_ticked("JPY"), false);
    EXPECT_EQ(kept.currency_ticked("USD"), true);
    EXPECT_EQ(restarted.display->new_currencies_menu->currentText().toStdString(), "hidden");
    // MXN is new to the second window, so this tests that the restored choice takes effect and is
    // not just shown in the menu.
    kept.show_currencies({"MXN", "USD"});
    EXPECT_EQ(kept.currency_ticked("MXN"), false);
}

TEST_F(WindowFacets, ExportWritesTheRowsThatPassTheSearchAndFiltersInFetchOrder) {
    // Sorting puts Payrolls above Bank holiday on screen, while the file must keep Bank holiday
    // first, as fetched. Without this click both orders would be the same and the test would prove
    // nothing about it.
    drive(window).click_heading("Impact");
    window.results_view->filter_panel->impact_box("Medium")->click();
    ASSERT_TRUE(window.results_view->filter_panel->click_currency("GBP"));
    // Each step removes something of its own: Medium takes CPI, GBP takes PMI and with it Trade,
    // which has no currency, and the letter "a" takes Speech. Three rows are left.
    window.search_entry->setText("a");
    ASSERT_EQ(under_test.column("Event"), (Column{"Rate decision", "Payrolls", "Bank holiday"}));
    const auto path = under_test.folder.path() / "events.csv";
    // The answer must be set before the click, because the export asks for the path while the
    // click is being handled.
    window::prompts::set_next_save_answer(QString::fromStdString(path.string()));
    window.export_button->click();
    // Values in their numeric form, as the file format has them.
    EXPECT_EQ(read_file(path), "\xEF\xBB\xBF"
                               "Date,Time,Event,Country,Currency,Consensus,Previous,Actual\r\n"
                               "2026-03-10,14:30:00,Rate decision,Somewhere,USD,4.25,4,4.5\r\n"
                               "2026-03-10,14:30:00,Bank holiday,Somewhere,JPY,,,\r\n"
                               "2026-03-10,14:30:00,Payrolls,Somewhere,USD,,,215\r\n");
    // The three counts events; the heading line of the file is not among them.
    EXPECT_EQ(status_text(window), "Exported 3 events to " + path.string());
}

TEST_F(WindowFacets, ExportOfFilteredOutRowsSaysThereIsNothingToExport) {
    // With no currency ticked no row passes, not even one without a currency, so the seven loaded
    // rows leave nothing to export.
    window.results_view->filter_panel->no_currencies_button->click();
    drive(window).export_csv();
    const auto shown = window::prompts::shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.toStdString(), "There are no visible events to export.");
    // The message must come instead of the save dialog, not after it.
    EXPECT_TRUE(window::prompts::save_requests().empty());
}

TEST_F(WindowFacets, AtTheFirstWindowSizeCountryNamesShowWhole) {
    std::vector<EventRow> rows;
    for (const char* country : {"United States", "New Zealand", "Switzerland", "United Kingdom",
                                "Euro Zone", "Republic of the Long Country Name"}) {
        // The rows differ in country alone, on one day and at one time, so they keep this order
        // and the long name stays at row 5.
        EventRow row = make_row({"Rate decision", "USD", "High", "", "", ""});
        row.country = country;
        rows.push_back(row);
    }
    drive(window).finish_fetch(rows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The widths of the columns depend on the size of the window, so the result holds for this
    // size; if the first size changes, the test stops here and not at a puzzling tooltip.
    ASSERT_EQ(window.size(), QSize(1180, 700));
    // Runs the event loop for a moment, so that layout work still waiting is done before the cells
    // are measured.
    QTest::qWait(20);
    const int country = window::table_column("Country");
    for (int row = 0; row < 6; ++row) {
        const QModelIndex index = drive(window).table()->model()->index(row, country);
        const std::string name = index.data().toString().toStdString();
        // A cut cell shows its whole text as tooltip; the last name is too long for any width.
        EXPECT_EQ(hover(index), row == 5 ? name : "") << name;
    }
}

} // namespace
} // namespace tidewell::test
