/*
 * Pins down the CSV export byte by byte, along with the column lookup, file name and ISO date text
 * that go with it. Most tests fill EventRow objects, build the expected text by hand from the
 * shared mark and header, and compare it with the whole output. That way a change in quoting,
 * column order or line ends shows up at once. The eight display fields are reached through a
 * helper that returns pointers in column order, so its order has to agree with DISPLAY_COLUMNS.
 */
#include "app/core/rows/csv_export.hpp"
#include "support/formula_cells.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tidewell {
namespace {

// The UTF-8 byte order mark, expected once at the very start of the output and not before each
// row.
const std::string bom = "\xEF\xBB\xBF";
const std::string header = "Date,Time,Event,Country,Currency,Consensus,Previous,Actual\r\n";

TEST(EventsCsv, NoRowsGivesMarkAndHeaderOnly) {
    EXPECT_EQ(events_csv({}), bom + header);
}

TEST(EventsCsv, QuotesOnlyFieldsThatNeedIt) {
    EventRow plain;
    plain.date = "2026-01-05";
    plain.time = "8:30am";
    plain.event = "CPI m/m";
    plain.currency = "USD";
    plain.consensus = "0.3%";
    plain.previous = "";
    plain.actual = "0.4%";
    // The parsed date is set too, yet the expected line carries just the text in date.
    plain._date = std::chrono::year{2026} / 1 / 5;

    // Date, time and actual stay empty, so the expected line opens with two bare commas and ends
    // with one.
    EventRow awkward;
    awkward.event = "Fed Chair \"Powell\" Speaks, Q&A";
    awkward.country = "Line\nbreak";
    awkward.currency = "Carriage\rreturn";
    awkward.consensus = "'single'";
    awkward.previous = " blank ";

    // A comma, double quote, line feed or carriage return puts a field in quotes, and inner double
    // quotes are doubled. Single quotes and outer blanks do not: they are written as they stand.
    const std::string expected = bom + header +
                                 "2026-01-05,8:30am,CPI m/m,,USD,0.3%,,0.4%\r\n"
                                 ",,\"Fed Chair \"\"Powell\"\" Speaks, Q&A\",\"Line\nbreak\","
                                 "\"Carriage\rreturn\",'single', blank ,\r\n";
    EXPECT_EQ(events_csv({plain, awkward}), expected);

    // The stream version has to give the same bytes as the one that returns a string.
    std::ostringstream stream;
    write_events_csv(stream, {plain, awkward});
    EXPECT_EQ(stream.str(), expected);
}

TEST(EventsCsv, NonAsciiTextPassesThroughAsUtf8) {
    EventRow r;
    r.event = "Índice de Preços – Straße";
    EXPECT_EQ(events_csv({r}), bom + header + ",,Índice de Preços – Straße,,,,,\r\n");
}

// The eight display fields of a row, in column order.
std::vector<std::string*> fields_of(EventRow& row) {
    // The pointers lead into the caller's row, so they hold only while that row stays alive and in
    // place.
    return {&row.date,     &row.time,      &row.event,    &row.country,
            &row.currency, &row.consensus, &row.previous, &row.actual};
}

TEST(EventsCsv, FormulaCellsGetAnApostropheInEveryColumnNumbersStay) {
    // Each cell pairs the raw text with the form expected in the file. Putting the same text in
    // all the columns shows that none of them is treated differently.
    for (const auto& cell : test::formula_cells()) {
        SCOPED_TRACE("cell: " + cell.text);
        EventRow row;
        for (std::string* field : fields_of(row)) {
            *field = cell.text;
        }
        std::string line;
        for (std::size_t i = 0; i < DISPLAY_COLUMNS.size(); ++i) {
            line += (i > 0 ? "," : "") + cell.field;
        }
        EXPECT_EQ(events_csv({row}), bom + header + line + "\r\n");
    }
}

// Rows shaped like the calendar site's and the widget's: nothing in them changes.
TEST(EventsCsv, CalendarRowsAreWrittenAsTheyAre) {
    // Several values begin with a plus or minus sign, such as -47.3, +1.2K and -0.3%. They are
    // figures, so they must come out without an apostrophe, and the expected line is a plain join
    // with commas.
    const std::vector<std::vector<std::string>> rows = {
        {"2026-09-02", "4:30am", "Final Manufacturing PMI", "", "GBP", "47.5", "-47.3", "47.0"},
        {"2026-09-02", "All Day", "Bank Holiday", "", "CAD", "", "", ""},
        {"2026-09-02", "Tentative", "German 10-y Bond Auction", "", "EUR", "", "2.69|1.9", ""},
        {"2026-09-02", "10:00am", "JOLTS Job Openings", "United States", "USD", "7.38M", "7.44M",
         "-0.3%"},
        {"2026-09-02", "9th-14th", "FOMC Member Waller Speaks", "", "USD", "+1.2K", "-15.7",
         "215K"},
    };
    std::string expected = bom + header;
    std::vector<EventRow> events;
    for (const auto& values : rows) {
        EventRow row;
        const auto fields = fields_of(row);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            *fields[i] = values[i];
            expected += (i > 0 ? "," : "") + values[i];
        }
        expected += "\r\n";
        // The row is copied after its fields are filled; the pointers in fields still lead to the
        // local one and end with this pass.
        events.push_back(row);
    }
    EXPECT_EQ(events_csv(events), expected);
}

TEST(EventRowField, LooksUpDisplayColumnsOnly) {
    EventRow r;
    r.date = "d";
    r.time = "t";
    r.event = "e";
    r.country = "c";
    r.currency = "cu";
    r.consensus = "co";
    r.previous = "p";
    r.actual = "a";
    // Listed in the order of DISPLAY_COLUMNS, with a different text per field so that two swapped
    // columns would be noticed.
    const std::vector<std::string> expected = {"d", "t", "e", "c", "cu", "co", "p", "a"};
    for (std::size_t i = 0; i < DISPLAY_COLUMNS.size(); ++i) {
        // ASSERT leaves the test on a null pointer, before the next line would dereference it.
        ASSERT_NE(r.field(DISPLAY_COLUMNS[i]), nullptr);
        EXPECT_EQ(*r.field(DISPLAY_COLUMNS[i]), expected[i]);
    }
    // Member names are not column names: neither the parsed date nor the lower-case spelling finds
    // a field.
    EXPECT_EQ(r.field("_date"), nullptr);
    EXPECT_EQ(r.field("date"), nullptr);
}

TEST(ExportFileName, NamesTheSourceInLowerCaseWithHyphensAndTheDay) {
    struct Case {
        const char* source;
        const char* name;
    };
    const std::chrono::year_month_day day{std::chrono::year{2026}, std::chrono::month{12},
                                          std::chrono::day{5}};
    // Blanks in the source name become hyphens, and day 5 is padded to 05 so that the date part
    // keeps a fixed width.
    for (const Case& c : {Case{"Forex Factory", "tidewell-forex-factory-2026-12-05.csv"},
                          Case{"FX Street", "tidewell-fx-street-2026-12-05.csv"},
                          Case{"Both", "tidewell-both-2026-12-05.csv"}}) {
        EXPECT_EQ(export_file_name(c.source, day), c.name);
    }
}

TEST(IsoText, PadsMonthDayAndYear) {
    EXPECT_EQ(iso_text(std::chrono::year{2026} / 3 / 7), "2026-03-07");
    EXPECT_EQ(iso_text(std::chrono::year{987} / 12 / 31), "0987-12-31");
}

} // namespace
} // namespace tidewell
