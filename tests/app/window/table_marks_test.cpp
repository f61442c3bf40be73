// The table at a glance: rows that are over are dimmed, a load scrolls to the rows to come, a
// refresh keeps the selection and marks the actuals it brought, and clock times are written in
// the chosen form. Run with TZ=UTC, so the pinned local clock and the instants agree.
#include "app/window/choice_keys.hpp"
#include "app/window/common/dark_style.hpp"
#include "app/window/table/day_bands.hpp"
#include "app/window/settings/display_choices.hpp"
#include "app/window/table/event_table_model.hpp"
#include "app/window/common/prompts.hpp"
#include "app/window/alerts/refresh_scheduler.hpp"
#include "app/window/table/results_view.hpp"
#include "app/window/table/table_columns.hpp"
#include "base/clock.hpp"
#include "restartable_window.hpp"
#include "window_fixture.hpp"

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace tidewell::test {
namespace {

// The day before the one the clock is pinned to, so its rows are over whatever their time.
constexpr CalendarDate MARCH_9{year{2026}, month{3}, day{9}};

// The time text stays "00:00:00"; it is the flag that says the row has no time. The date is set
// both as a value and as text, so that the two agree.
EventRow untimed_on(CalendarDate date, std::string event) {
    EventRow row = zoned("00:00:00", std::move(event));
    row._date = date;
    row.date = iso_text(date);
    row.untimed = true;
    return row;
}

// Opens a window for each test and reads the table through its model, by event name and column
// title, so the helpers work in whatever order the rows are shown.
class TableAtAGlance : public RememberedView {
protected:
    // Opened while the fixture is built, and declared before the driver that is made from it. A
    // test that opens the app again goes on with the reference that call returns.
    TidewellApp& window = app.open();
    WindowDriver user{window};

    // Searches the rows as shown and takes the first match, so event names must differ within a
    // test. The index names a position: look it up again after a load, sort or search. A missing
    // event fails the test and gives an invalid index, whose data is empty.
    QModelIndex cell(const std::string& event, const char* column) const {
        const auto* model = user.table()->model();
        const int event_column = window::table_column("Event");
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, event_column).data().toString().toStdString() == event) {
                return model->index(row, window::table_column(column));
            }
        }
        ADD_FAILURE() << "no row " << event;
        return {};
    }

    // Judged by the Event cell, as the Time cell of an untimed row has a colour of its own. A cell
    // without a foreground counts as not dimmed.
    bool dimmed(const std::string& event) const {
        const QVariant colour = cell(event, "Event").data(Qt::ForegroundRole);
        return colour.isValid() && colour.value<QBrush>().color() == window::PAST_ROW_COLOUR;
    }

    // Looks at the Actual cell alone. No background at all counts as not marked.
    bool actual_marked(const std::string& event) const {
        const QVariant background = cell(event, "Actual").data(Qt::BackgroundRole);
        return background.isValid() &&
               background.value<QColor>() == window::ARRIVED_ACTUAL_BACKGROUND;
    }

    std::vector<std::string> selected_events() const {
        std::vector<std::string> names;
        for (const QModelIndex& index :
             user.table()->selectionModel()->selectedRows(window::table_column("Event"))) {
            names.push_back(index.data().toString().toStdString());
        }
        return names;
    }

    // The scheduler is set to automatic before the rows arrive, which makes them count as a
    // refresh. Calling finish_fetch without this stands for a fetch the user started.
    void refresh_with(std::vector<EventRow> rows) {
        window.scheduler->set_automatic(true);
        user.finish_fetch(std::move(rows));
    }
};

TEST_F(TableAtAGlance, RowsThatAreOverAreDimmedAndMoreFollowAsTimePasses) {
    // Pinned at 10:42 on 10 March (UTC).
    EventRow unknown_zone_yesterday = untimed_on(MARCH_9, "Unknown zone yesterday");
    // Turns the untimed row into one with a time but no zone. Its instant cannot be worked out, so
    // its date has to decide.
    unknown_zone_yesterday.untimed = false;
    unknown_zone_yesterday.time = "09:00:00";
    unknown_zone_yesterday.time_zone.clear();
    // Has neither a date nor a time, so there is nothing to call it over by, and it stays undimmed
    // at both moments.
    EventRow undated = zoned("", "Undated");
    undated._date.reset();
    undated.date.clear();
    user.show_rows({
        zoned("08:30:00", "Released this morning"),
        zoned("10:42:00", "Released this minute"),
        zoned("11:00:00", "Released at eleven"),
        untimed_on(MARCH_9, "Untimed yesterday"),
        untimed_on(MARCH_10, "Untimed today"),
        unknown_zone_yesterday,
        zoned("09:00:00", "Unknown zone today", {}, ""),
        undated,
    });
    // The two flags are the dimming expected at 10:42 and at 11:00:01.
    struct Case {
        const char* event;
        bool before_eleven;
        bool after_eleven;
    };
    // A row at the clock's own minute is not over yet, while the one at 11:00:00 is over a second
    // later. Without a time or zone the whole day has to pass: "Unknown zone today" stays bright
    // at 10:42 although its text says 09:00.
    const std::vector<Case> cases = {
        {"Released this morning", true, true}, {"Released this minute", false, true},
        {"Released at eleven", false, true},   {"Untimed yesterday", true, true},
        {"Untimed today", false, false},       {"Unknown zone yesterday", true, true},
        {"Unknown zone today", false, false},  {"Undated", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dimmed(c.event), c.before_eleven) << c.event;
    }
    // The Time of an untimed row keeps its own colour.
    EXPECT_EQ(cell("Untimed yesterday", "Time").data(Qt::ForegroundRole).value<QBrush>().color(),
              window::NO_TIME_COLOUR);

    // The pinned clock does not run by itself. The test moves it and then calls tick(), which
    // makes the window look at the time again.
    pin(at(11, 0, 1));
    window.scheduler->tick();
    for (const Case& c : cases) {
        EXPECT_EQ(dimmed(c.event), c.after_eleven) << c.event;
    }
}

TEST_F(TableAtAGlance, ALoadScrollsToTheFirstRowToComeAndLeavesTheSelectionAlone) {
    window.resize(1180, 700);
    window.show();
    std::vector<EventRow> rows;
    // Makes 72 rows, one every 20 minutes, which is far more than the window can show, so the
    // table has to scroll.
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute : {0, 20, 40}) {
            char time[16];
            std::snprintf(time, sizeof time, "%02d:%02d:00", hour, minute);
            rows.push_back(zoned(time, std::string("At ") + time));
        }
    }
    // The table needs its real height before the rows are loaded, since the scroll is worked out
    // from it.
    ASSERT_TRUE(wait_until([&] { return user.table()->viewport()->height() > 100; }));
    user.show_rows(rows);
    // 10:42 is past; 11:00 is the first row to come.
    const int top = user.table()->rowAt(0);
    EXPECT_EQ(user.table()
                  ->model()
                  ->index(top, window::table_column("Event"))
                  .data()
                  .toString()
                  .toStdString(),
              "At 11:00:00");
    // The scroll must not go by way of selecting the row it scrolls to.
    EXPECT_TRUE(user.table()->selectionModel()->selectedRows().isEmpty());

    // The search still shows what it found, from the top.
    window.search_entry->setText("At 09:");
    // 09:00, 09:20 and 09:40 match. All three are over at 10:42, so there is no row to come to
    // scroll to.
    EXPECT_EQ(user.table()->model()->rowCount(), 3);
    EXPECT_EQ(user.table()->indexAt(QPoint(4, 4)).row(), 0);
}

TEST_F(TableAtAGlance, ARefreshKeepsTheSelectedEventAndMarksTheActualsItBroughtForAWhile) {
    user.show_rows({zoned("08:30:00", "CPI"), zoned("09:00:00", "PMI", "51.2"),
                    zoned("10:00:00", "Retail Sales"), zoned("11:00:00", "GDP")});
    // Selects row 2. After the refresh Early Speech stands first and Retail Sales is row 3, so a
    // selection kept by row number would land on PMI.
    user.table()->selectRow(cell("Retail Sales", "Event").row());
    ASSERT_EQ(selected_events(), (std::vector<std::string>{"Retail Sales"}));

    // The refresh lists a new event before it and brings CPI's actual and Retail Sales'.
    refresh_with({zoned("08:00:00", "Early Speech"), zoned("08:30:00", "CPI", "0.3"),
                  zoned("09:00:00", "PMI", "51.2"), zoned("10:00:00", "Retail Sales", "1.1"),
                  zoned("11:00:00", "GDP")});
    EXPECT_EQ(selected_events(), (std::vector<std::string>{"Retail Sales"}));
    // The current cell, from which the keyboard moves on, has to follow the event as well as the
    // selection.
    EXPECT_EQ(user.table()->currentIndex().row(), cell("Retail Sales", "Event").row());
    struct Case {
        const char* event;
        bool marked;
    };
    // A mark needs an actual that was not there before. PMI had 51.2 already, and Early Speech and
    // GDP still have none.
    for (const Case& c : {Case{"CPI", true}, Case{"Retail Sales", true}, Case{"PMI", false},
                          Case{"Early Speech", false}, Case{"GDP", false}}) {
        EXPECT_EQ(actual_marked(c.event), c.marked) << c.event;
    }
    EXPECT_FALSE(cell("CPI", "Event").data(Qt::BackgroundRole).isValid()) << "only the Actual";

    // A search in the meantime keeps the marks; they go once their time is up.
    window.search_entry->setText("CPI");
    // Narrowing the rows changes their positions, so the mark has to belong to the event and not
    // to a row number.
    EXPECT_TRUE(actual_marked("CPI"));
    window.search_entry->setText("");
    // The marks are still there 3 seconds after the refresh and gone after 60, and the tick after
    // each move of the clock is what lets them end.
    pin(at(10, 42, 3));
    window.scheduler->tick();
    EXPECT_TRUE(actual_marked("CPI"));
    pin(at(10, 43));
    window.scheduler->tick();
    EXPECT_FALSE(actual_marked("CPI"));
    EXPECT_FALSE(actual_marked("Retail Sales"));

    // A fetch the user starts marks nothing.
    user.finish_fetch({zoned("08:30:00", "CPI", "0.4")});
    EXPECT_FALSE(actual_marked("CPI"));
}

// The label is the menu's text; the key is what the preferences file holds and what the test's
// name is built from.
struct ClockCase {
    const char* label;
    const char* key;
    // In the order of the events in the test: Claims, Payrolls, Holiday, Untimed. The second is
    // used again after the restart.
    std::vector<std::string> times;
};

// Takes WithParamInterface and not TestWithParam, because TableAtAGlance is a test fixture already
// and a second Test base would clash with it.
class ClockTimes : public TableAtAGlance, public ::testing::WithParamInterface<ClockCase> {};

// Follows one choice from the menu to the cells, the preferences file, the search, the export and
// a second window. The form must change what is drawn and leave the rows' own texts alone.
TEST_P(ClockTimes, TheChoiceWritesTheTimesShownAndIsRememberedButTheRowsStayAsFetched) {
    const ClockCase& c = GetParam();
    user.show_rows({zoned("8:30am", "Claims"), zoned("14:30:00", "Payrolls"),
                    zoned("All Day", "Holiday"), untimed_on(MARCH_10, "Untimed")});
    // From another choice, so that choosing this one is a change.
    pick(window.display->clock_format_menu,
         c.label == std::string("24-hour") ? "12-hour" : "24-hour");
    pick(window.display->clock_format_menu, c.label);
    const std::vector<std::string> events = {"Claims", "Payrolls", "Holiday", "Untimed"};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(cell(events[i], "Time").data().toString().toStdString(), c.times[i]) << events[i];
    }
    // Read while the window is still open, so the choice has to be saved when it is made and not
    // at closing.
    EXPECT_NE(read_text(app.preferences_path).find(std::string("clock_format=") + c.key),
              std::string::npos);

    // Search, sort and export read the times as fetched.
    window.search_entry->setText("14:30:00");
    // Found in all three forms, even where the cell reads "2:30pm".
    EXPECT_EQ(app.events(), (std::vector<std::string>{"Payrolls"}));
    window.search_entry->setText("");
    const auto path = app.folder.path() / "times.csv";
    // The answer has to be waiting before the click, because the export asks for its path during
    // it.
    window::prompts::set_next_save_answer(QString::fromStdString(path.string()));
    window.export_button->click();
    const std::string csv = read_text(path);
    // The row is written with "8:30am" even when the table shows "08:30".
    EXPECT_NE(csv.find("2026-03-10,8:30am,Claims"), std::string::npos) << csv;
    EXPECT_NE(csv.find("2026-03-10,14:30:00,Payrolls"), std::string::npos) << csv;

    window.close();
    TidewellApp& again = app.open();
    EXPECT_EQ(again.display->clock_format_menu->currentText().toStdString(), c.label);
    drive(again).show_rows({zoned("14:30:00", "Payrolls")});
    EXPECT_EQ(app.events().size(), 1u);
    // The new window was given no choice by hand, so the form it shows comes from the preferences.
    EXPECT_EQ(
        drive(again).table()->model()->index(0, window::table_column("Time")).data().toString(),
        QString::fromStdString(c.times[1]));
}

// Texts that hold a clock time are rewritten: "8:30am" becomes "08:30" and "14:30:00" becomes
// "2:30pm". "All Day" has none and stays, and so does the "00:00:00" of the untimed row, though it
// looks like midnight.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockTimes,
    ::testing::Values(
        // The widget's "14:30:00" is written without its seconds even as published.
        ClockCase{"As published", "published", {"8:30am", "14:30", "All Day", "00:00:00"}},
        ClockCase{"24-hour", "24h", {"08:30", "14:30", "All Day", "00:00:00"}},
        ClockCase{"12-hour", "12h", {"8:30am", "2:30pm", "All Day", "00:00:00"}}),
    [](const auto& test) {
        // Test names allow letters, digits and underscores, so other characters of a key are
        // replaced. The cast is needed because std::isalnum is undefined for negative char values.
        std::string name;
        for (const char ch : std::string(test.param.key)) {
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return "Clock" + name;
    });

// The file is changed between closing one window and opening the next, as the choice is read at
// opening. An unknown value must neither stop the start nor go unnoticed.
TEST_F(TableAtAGlance, AnUnknownClockFormatReadsAsPublishedWithAWarning) {
    window.close();
    write_text(app.preferences_path, "[display]\nclock_format=13h\n");
    TidewellApp& again = app.open();
    EXPECT_EQ(again.display->clock_format_menu->currentText().toStdString(), "As published");
    // The warning names the setting as section and key, so the reader can find the line in the
    // file.
    EXPECT_NE(status_text(again).find("display/clock_format"), std::string::npos)
        << status_text(again);
}

// The table as drawn, bands and line included, and the place of a row's top in it.
class DrawnTable : public TableAtAGlance {
protected:
    // The size is fixed and the window exposed before the grab, so that the rows are laid out when
    // the pixels are read.
    QImage drawn() {
        window.resize(1180, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return user.table()->grab().toImage();
    }
    // The image covers the whole table with its headings, while row positions count from the
    // viewport, so the viewport's offset is added. The sum fits the image at a device pixel ratio
    // of 1.
    int row_top(int row) const {
        return user.table()->viewport()->y() + user.table()->rowViewportPosition(row);
    }
    int left() const { return user.table()->viewport()->x() + 4; }

    std::vector<std::size_t> heading_rows() const {
        std::vector<std::size_t> rows;
        for (const auto& heading : window.results_view->day_bands->headings()) {
            rows.push_back(heading.row);
        }
        return rows;
    }
};

TEST_F(DrawnTable, EachDayHasAHeadingBandAboveItsFirstRowWhileSortedByDate) {
    EventRow next_day = zoned("09:00:00", "Tomorrow's PMI");
    next_day._date = CalendarDate{year{2026}, month{3}, day{11}};
    next_day.date = "2026-03-11";
    user.show_rows({zoned("12:00:00", "Noon"), next_day, untimed_on(MARCH_9, "Yesterday"),
                    zoned("08:30:00", "Morning"), untimed_on(MARCH_9, "Yesterday too")});
    // Sorting by date keeps the fetched order within a day, which is why Noon stays before
    // Morning.
    ASSERT_EQ(app.events(), (std::vector<std::string>{"Yesterday", "Yesterday too", "Noon",
                                                      "Morning", "Tomorrow's PMI"}));
    // Two rows on the 9th, two on the 10th and one on the 11th put the headings at rows 0, 2 and
    // 4.
    EXPECT_EQ(window.results_view->day_bands->headings(),
              (std::vector<DayHeading>{
                  {0, "Monday 9 March"}, {2, "Tuesday 10 March"}, {4, "Wednesday 11 March"}}));
    // The rows stay the rows: the count and the model know nothing of the headings.
    EXPECT_EQ(user.table()->model()->rowCount(), 5);
    EXPECT_EQ(drive(window).count(), "Showing 5 of 5 events");

    const QImage image = drawn();
    const int plain = user.table()->verticalHeader()->defaultSectionSize();
    for (int row = 0; row < 5; ++row) {
        const bool heading = row == 0 || row == 2 || row == 4;
        SCOPED_TRACE(row);
        // The band is made by making its row taller, not by adding a row.
        EXPECT_EQ(user.table()->rowHeight(row),
                  plain + (heading ? window::DayBands::BAND_HEIGHT : 0));
        // Two pixels below the row's top lies inside the band where there is one, and inside the
        // cell where there is none.
        const QColor top = image.pixelColor(left(), row_top(row) + 2);
        EXPECT_EQ(top == window::DayBands::BAND_COLOUR, heading) << colour_name(top);
    }
    // The cells sit below their band: the Event text is not drawn over it.
    const QRect event_cell = user.table()->visualRect(cell("Noon", "Event"));
    EXPECT_EQ(image.pixelColor(user.table()->viewport()->x() + event_cell.center().x(),
                               row_top(2) + window::DayBands::BAND_HEIGHT / 2 - 3),
              window::DayBands::BAND_COLOUR);

    user.click_heading("Event");
    // In any other order the rows of a day need not stand together, so the bands go and the rows
    // return to their plain height.
    EXPECT_TRUE(window.results_view->day_bands->headings().empty());
    EXPECT_EQ(user.table()->rowHeight(0), plain);
    const QImage sorted = user.table()->grab().toImage();
    EXPECT_NE(sorted.pixelColor(left(), row_top(0) + 2), window::DayBands::BAND_COLOUR);
    user.click_heading("Date");
    EXPECT_EQ(heading_rows(), (std::vector<std::size_t>{0, 2, 4}));
    user.click_heading("Date"); // newest first: the days in the other order
    // The day with one row now comes first, then the two days with two, so the headings move to
    // rows 0, 1 and 3.
    EXPECT_EQ(heading_rows(), (std::vector<std::size_t>{0, 1, 3}));
    EXPECT_EQ(window.results_view->day_bands->headings().front().text, "Wednesday 11 March");
}

TEST_F(DrawnTable, TheNowLineSitsBetweenTheRowsOverAndToComeAndMovesWithTheClock) {
    // Pinned at 10:42.
    user.show_rows({zoned("08:30:00", "CPI"), zoned("10:00:00", "PMI"), zoned("11:00:00", "GDP"),
                    zoned("12:00:00", "Speech")});
    // The number of the first row still to come, on whose top edge the line is drawn. CPI and PMI
    // are over at 10:42, so it is GDP's row.
    EXPECT_EQ(window.results_view->day_bands->now_row(), 2u);
    QImage image = drawn();
    const auto line_at = [&](const QImage& on, int row) {
        return on.pixelColor(left() + 40, row_top(row)) == window::DayBands::NOW_LINE_COLOUR;
    };
    EXPECT_TRUE(line_at(image, 2));
    EXPECT_FALSE(line_at(image, 3));

    pin(at(11, 0, 1));
    window.scheduler->tick();
    EXPECT_EQ(window.results_view->day_bands->now_row(), 3u);
    // Grabbed anew after the tick, since the earlier image still shows the old place of the line.
    image = user.table()->grab().toImage();
    EXPECT_FALSE(line_at(image, 2));
    EXPECT_TRUE(line_at(image, 3));

    pin(at(12, 30));
    window.scheduler->tick();
    // With no row to come there is no edge to draw on, so the result is empty and not one past the
    // last row.
    EXPECT_EQ(window.results_view->day_bands->now_row(), std::nullopt) << "every row is over";
}

// "Go to the next release" brings its row into view from wherever the table was scrolled.
TEST_F(DrawnTable, GoingToTheNextReleaseSelectsItAndScrollsItIntoView) {
    std::vector<EventRow> rows;
    for (int i = 0; i < 60; ++i) {
        char time[16];
        // Rows stand five minutes apart from 07:00. For row 45 that is 225 minutes, so 7 + 3 hours
        // and 45 minutes: 10:45. Row 44 at 10:40 is over already.
        std::snprintf(time, sizeof time, "%02d:%02d:00", 7 + i * 5 / 60, i * 5 % 60);
        rows.push_back(zoned(time, "Release " + std::to_string(i)));
    }
    user.show_rows(std::move(rows));
    drawn();
    // A load scrolls to the rows to come by itself, so the table is put back to the top and the
    // row is first shown to be out of sight.
    user.table()->scrollToTop();
    const QModelIndex next = user.table()->model()->index(45, window::table_column("Event"));
    ASSERT_EQ(next.data().toString().toStdString(), "Release 45"); // 10:45, after 10:42
    ASSERT_FALSE(user.table()->viewport()->rect().intersects(user.table()->visualRect(next)));

    ASSERT_TRUE(window::go_to_next_release(window));
    // The whole cell has to be visible; a part of it at the edge would not do.
    EXPECT_TRUE(user.table()->viewport()->rect().contains(user.table()->visualRect(next)));
    EXPECT_EQ(selected_events(), std::vector<std::string>{"Release 45"});
}

// The message follows the chosen source and time frame before anything is fetched, and gives way
// as soon as there are rows.
TEST_F(TableAtAGlance, TheFirstScreenSaysWhatToDoAndNamesTheSource) {
    EXPECT_EQ(window.results_view->day_bands->empty_message().toStdString(),
              "Press Fetch events (F5) to load today's events.\nSource: FX Street");
    user.preset_source("Forex Factory");
    user.preset_time_frame("This week");
    EXPECT_EQ(window.results_view->day_bands->empty_message().toStdString(),
              "Press Fetch events (F5) to load this week's events.\nSource: Forex Factory");
    user.show_rows({zoned("08:30:00", "CPI")});
    EXPECT_EQ(window.results_view->day_bands->empty_message().toStdString(), "");
}

// From 10:42 there are 18 minutes left, told in minutes. From 10:55:25 there are 275 seconds, told
// as 4:35, and the last second reads 0:01 with its leading zero.
TEST_F(TableAtAGlance, TheCountdownShowsSecondsInTheLastTenMinutes) {
    user.show_rows({zoned("11:00:00", "CPI")});
    EXPECT_EQ(window.scheduler->next_release_label->text().toStdString(), "Next: USD CPI in 18 min");
    pin(at(10, 55, 25));
    window.scheduler->tick();
    EXPECT_EQ(window.scheduler->next_release_label->text().toStdString(), "Next: USD CPI in 4:35");
    pin(at(10, 59, 59));
    window.scheduler->tick();
    EXPECT_EQ(window.scheduler->next_release_label->text().toStdString(), "Next: USD CPI in 0:01");
}

} // namespace
} // namespace tidewell::test
