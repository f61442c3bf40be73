// The surprise figures in the window: read off the window's thread from a small archive of
// hand-computed misses, the "Surprise" column switched on from the headings' menu and kept
// over a restart, sorted by its figure, the "Surprises only" filter, and an answer for rows
// replaced since that never reaches the table.
#include "app/core/history/history_archive.hpp"
#include "app/window/common/prompts.hpp"
#include "restartable_window.hpp"
#include "support/published_figures.hpp"

#include <QHeaderView>

namespace tidewell::test {
namespace {

// A release of the payrolls (indicator 1001) or jobless claims (2002) in the
// week `week` after 2 January 2026, with its texts as published ("184K") and its values.
EventRow release(int week, const std::string& actual, const std::string& consensus,
                 const std::string& indicator = "1001") {
    EventRow row;
    row._date = year_month_day{sys_days{2026y / 1 / 2} + weeks{week}};
    row.date = iso_text(*row._date);
    row.time = "8:30am";
    row.time_zone = "America/New_York";
    row.event = indicator == "1001" ? "Non-Farm Employment Change" : "Unemployment Claims";
    row.currency = "USD";
    row.indicator_id = indicator;
    row.impact = Impact::high;
    test::set_published_figures(row, actual, consensus);
    return row;
}

// Payrolls that missed by +10K and -10K in turn, eight times: a standard deviation of 10K.
// Claims that did the same seven times: too short a history for a figure.
void write_history(const std::filesystem::path& file) {
    std::vector<EventRow> rows;
    for (int week = 0; week < 8; ++week) {
        rows.push_back(release(week, week % 2 == 0 ? "170K" : "150K", "160K"));
    }
    for (int week = 0; week < 7; ++week) {
        rows.push_back(release(week, week % 2 == 0 ? "230K" : "210K", "220K", "2002"));
    }
    history::OpenedArchive opened = history::Archive::open(file);
    ASSERT_TRUE(opened.archive.has_value());
    opened.archive->write_fetch("FX Street", rows);
}

// Against a spread of 10K: 184K over 160K is +2.4, 145K is -1.5, 165K is +0.5.
std::vector<EventRow> loaded_rows() {
    return {release(10, "184K", "160K"), release(11, "145K", "160K"), release(12, "165K", "160K"),
            release(12, "260K", "220K", "2002"), release(13, "", "160K")};
}

class SurpriseFigures : public ::testing::Test {
protected:
    SurpriseFigures() {
        window::prompts::clear_record();
        write_history(app.folder.path() / history::HISTORY_FILE_NAME);
    }

    // A run of the window on the rows kept from a fetch of FX Street today, once their
    // surprises are read.
    void open() {
        window::write_fetch_cache(
            app.cache_path, CachedFetch{{"FX Street", "Today", {}, {}}, utc(10, 0), loaded_rows()});
        app.open();
        EXPECT_TRUE(ui().wait_for_surprises());
    }

    WindowDriver ui() const { return drive(*app.window); }

    base::clock::ScopedFixedTime pinned{at(10, 42)};
    Restartable app;
};

TEST_F(SurpriseFigures, TheColumnIsOffUntilTheHeadingsMenuShowsItAndARestartKeepsIt) {
    open();
    EXPECT_FALSE(ui().column_shown("Surprise"));
    using Entries = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(ui().heading_menu(), (Entries{{"Surprise", false}}));
    EXPECT_EQ(ui().table()->horizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);

    ui().click_heading_menu("Surprise");
    EXPECT_TRUE(ui().column_shown("Surprise"));
    EXPECT_EQ(ui().heading_menu(), (Entries{{"Surprise", true}}));
    const std::vector<std::string> figures = {"+2.4σ", "-1.5σ", "+0.5σ", "", ""};
    EXPECT_EQ(ui().column("Surprise"), figures);
    EXPECT_EQ(ui().count(), "Showing 5 of 5 events");

    open();
    EXPECT_TRUE(ui().column_shown("Surprise"));
    EXPECT_EQ(ui().heading_menu(), (Entries{{"Surprise", true}}));
    EXPECT_EQ(ui().column("Surprise"), figures);

    ui().click_heading_menu("Surprise");
    EXPECT_FALSE(ui().column_shown("Surprise"));
    open();
    EXPECT_FALSE(ui().column_shown("Surprise"));
}

TEST_F(SurpriseFigures, SortByTheFigureWithRowsWithoutOneLastEitherWay) {
    open();
    ui().click_heading("Surprise");
    EXPECT_EQ(ui().column("Surprise"),
              (std::vector<std::string>{"-1.5σ", "+0.5σ", "+2.4σ", "", ""}));
    // Equal (missing) figures keep their fetch order: the claims before the coming payrolls.
    EXPECT_EQ(ui().column("Actual"),
              (std::vector<std::string>{"145K", "165K", "184K", "260K", ""}));
    ui().click_heading("Surprise");
    EXPECT_EQ(ui().column("Surprise"),
              (std::vector<std::string>{"+2.4σ", "+0.5σ", "-1.5σ", "", ""}));
    EXPECT_EQ(ui().column("Actual"),
              (std::vector<std::string>{"184K", "165K", "145K", "260K", ""}));
}

TEST_F(SurpriseFigures, SurprisesOnlyKeepsTheFiguresThatReachTheThresholdAndIsKept) {
    open();
    struct Case {
        double threshold;
        std::vector<std::string> actuals;
        std::string count;
    };
    ui().set_surprises_only(true);
    for (const Case& c : {
             Case{1.0, {"184K", "145K"}, "Showing 2 of 5 events"},
             Case{0.5, {"184K", "145K", "165K"}, "Showing 3 of 5 events"},
             Case{2.5, {}, "Showing 0 of 5 events"},
             Case{1.5, {"184K", "145K"}, "Showing 2 of 5 events"},
         }) {
        SCOPED_TRACE(c.threshold);
        ui().set_surprise_threshold(c.threshold);
        EXPECT_EQ(ui().column("Actual"), c.actuals);
        EXPECT_EQ(ui().count(), c.count);
    }
    // The search still narrows what the filter keeps.
    ui().type_search("claims");
    EXPECT_EQ(ui().count(), "Showing 0 of 5 events");
    ui().type_search("");

    open();
    EXPECT_EQ(ui().column("Actual"), (std::vector<std::string>{"184K", "145K"}));
    ui().set_surprises_only(false);
    EXPECT_EQ(ui().count(), "Showing 5 of 5 events");
}

TEST_F(SurpriseFigures, TheDefaultThresholdIsOneDeviation) {
    open();
    ui().set_surprises_only(true);
    EXPECT_EQ(ui().column("Actual"), (std::vector<std::string>{"184K", "145K"}));
}

TEST_F(SurpriseFigures, AnAnswerForRowsReplacedSinceNeverReachesTheTable) {
    open();
    ui().click_heading_menu("Surprise");
    // The first rows' look-up answers while the second rows are loaded: as many rows, each
    // without history enough, so that the first rows' figures would fit them.
    std::vector<EventRow> unmeasured;
    for (int week = 20; week < 25; ++week) {
        unmeasured.push_back(release(week, "250K", "220K", "2002"));
    }
    std::vector<std::vector<std::string>> after_each_answer;
    ui().on_surprise_answer([&] { after_each_answer.push_back(ui().column("Surprise")); });
    ui().show_rows(loaded_rows());
    ui().show_rows(unmeasured);
    ASSERT_TRUE(ui().wait_for_surprises());
    EXPECT_EQ(after_each_answer,
              std::vector<std::vector<std::string>>(2, std::vector<std::string>(5, "")));
    // The rows loaded last get theirs.
    ui().show_rows(loaded_rows());
    ASSERT_TRUE(ui().wait_for_surprises());
    EXPECT_EQ(ui().column("Surprise"),
              (std::vector<std::string>{"+2.4σ", "-1.5σ", "+0.5σ", "", ""}));
}

TEST_F(SurpriseFigures, NoArchiveOrADamagedOneGivesNoFiguresAndNoWord) {
    const std::filesystem::path file = app.folder.path() / history::HISTORY_FILE_NAME;
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        std::filesystem::remove(file);
        if (damaged) {
            write_text(file, "not a database at all, only text");
        }
        open();
        ui().click_heading_menu("Surprise");
        EXPECT_EQ(ui().column("Surprise"), std::vector<std::string>(5, ""));
        EXPECT_EQ(ui().count(), "Showing 5 of 5 events");
        EXPECT_TRUE(window::prompts::shown_messages().empty());
        ui().click_heading_menu("Surprise");
    }
}

} // namespace
} // namespace tidewell::test
