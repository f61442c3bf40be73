/*
 * Checks how a list of calendar records becomes the caller's result and, on request, a CSV file.
 * The tests pass hand-made records to save_and_return and compare the table or list that comes
 * back, the files left in a scratch working directory, and the caller's own list, which filling
 * changes in place. The CSV rules are also tested on RecordTable directly, and the comparison of
 * records by value on same_values.
 */
#include "orrery/calendar_output.hpp"
#include "orrery/forex_factory.hpp"
#include "scoped_work_dir.hpp"
#include "support/fixtures.hpp"
#include "support/formula_cells.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

namespace orrery {
namespace {

using tidewell::test::ScopedWorkDir;

// False selects the table form, where result.table is set and result.records stays empty; true
// selects the records form, where it is the other way round.
ForexFactory client(bool use_json) {
    return ForexFactory("unused-key", 0, use_json, base::Endpoints{});
}

// Between them the rows hold a comma, double quotes, a line break, an empty date, a time without
// value, and number columns that mix integers with doubles.
std::vector<CalendarRecord> sample_records() {
    return {
        {"Mon Jan 6", "8:30am", "USD", "Rate, \"core\" y/y", 0.3, 0LL, 215.0, "", "", {}},
        {"", std::nullopt, "EUR", "Line\nbreak", 0LL, 0LL, 0LL, "", "", {}},
        {"Tue Jan 7", "All Day", "JPY", "Bank Holiday", -1.2, 0LL, 1e16, "", "", {}},
    };
}

// Actual mixes 0LL with doubles, so its zero is written as 0.0, while Forecast holds integers
// alone and keeps 0. The empty date and the time without value both give an empty field.
constexpr const char* sample_csv = "Date,Time,Currency,Name,Actual,Forecast,Previous\n"
                                   "Mon Jan 6,8:30am,USD,\"Rate, \"\"core\"\" y/y\",0.3,0,215.0\n"
                                   ",,EUR,\"Line\nbreak\",0.0,0,0.0\n"
                                   "Tue Jan 7,All Day,JPY,Bank Holiday,-1.2,0,1e+16\n";

// With the last two arguments left out nothing is filled, so the second row keeps its empty date
// in the CSV text.
TEST(RecordOutput, TableFormWritesTheCsvForm) {
    auto records = sample_records();
    const CalendarResult result = client(false).save_and_return(records, "Weekly");
    ASSERT_TRUE(result.table.has_value());
    EXPECT_TRUE(result.records.empty());
    EXPECT_EQ(result.table->columns(),
              (std::vector<std::string>{"Date", "Time", "Currency", "Name", "Actual", "Forecast",
                                        "Previous"}));
    EXPECT_EQ(result.table->row_count(), 3u);
    EXPECT_EQ(result.table->to_csv(), sample_csv);
}

// A carriage return alone is enough to force quotes; blanks, semicolons, single quotes and
// non-ASCII text are not. A monostate cell becomes an empty field.
TEST(RecordOutput, CsvQuotesOnlyFieldsThatNeedIt) {
    RecordTable table({"Text", "Number"});
    table.add_row({std::string("plain text; with 'quotes' and spaces "), 1LL});
    table.add_row({std::string("a\rb"), 2LL});
    table.add_row({std::string("Zürich €"), std::monostate{}});
    EXPECT_EQ(table.to_csv(), "Text,Number\n"
                              "plain text; with 'quotes' and spaces ,1\n"
                              "\"a\rb\",2\n"
                              "Zürich €,\n");
    // A row must bring one value for each column; one value for two columns is refused.
    EXPECT_THROW(table.add_row({std::string("one value")}), std::invalid_argument);
    // Even a table without columns writes the line end of its header row.
    EXPECT_EQ(RecordTable().to_csv(), "\n");
}

// The same rule as the window's export: a text that would run as a formula gets an
// apostrophe, numbers (text or number cells) stay as they are.
TEST(RecordOutput, CsvNeutralizesFormulaTextsAndKeepsNumbers) {
    // Each cell brings the text to store and the CSV field expected for it. The -15LL below it
    // comes out as -15.0 because -0.3 makes Actual a column of doubles.
    for (const auto& cell : tidewell::test::formula_cells()) {
        SCOPED_TRACE("cell: " + cell.text);
        RecordTable table({"Name", "Actual"});
        table.add_row({cell.text, -0.3});
        table.add_row({std::string("CPI m/m"), -15LL});
        EXPECT_EQ(table.to_csv(), "Name,Actual\n" + cell.field + ",-0.3\nCPI m/m,-15.0\n");
    }
    // Column names follow the same rule as cells.
    RecordTable headed({"=cmd", "-Name"});
    EXPECT_EQ(headed.to_csv(), "'=cmd,'-Name\n");
}

// The name is built as "<date of the first record> - <data type> Orrery Data.csv", relative to the
// working directory, so the scoped directory must be set up before the save.
TEST(RecordOutput, SavesTheTableUnderTheFirstDateAndDataType) {
    ScopedWorkDir dir;
    auto records = sample_records();
    // An earlier file of that name is replaced.
    { std::ofstream("Mon Jan 6 - Weekly Orrery Data.csv") << "old content that is longer"; }

    // The third argument asks for filling and the fourth for the file. Filling stays off here, so
    // the file must equal the unfilled sample_csv.
    const auto result = client(false).save_and_return(records, "Weekly", false, true);

    // Comparing the whole listing also shows that no second file is left beside the result.
    EXPECT_EQ(dir.file_names(), std::vector<std::string>{"Mon Jan 6 - Weekly Orrery Data.csv"});
    EXPECT_EQ(tidewell::test::read_file(dir.path() / "Mon Jan 6 - Weekly Orrery Data.csv"),
              sample_csv);
    ASSERT_TRUE(result.table.has_value());
    EXPECT_EQ(result.table->to_csv(), sample_csv);
}

// An empty date is not replaced by anything, so the name starts with the blank of the " - "
// separator.
TEST(RecordOutput, FirstRecordWithoutDateNamesTheFileWithALeadingBlank) {
    ScopedWorkDir dir;
    std::vector<CalendarRecord> records = {{"", "1:00am", "USD", "A", 0LL, 0LL, 0LL, "", "", {}}};
    client(false).save_and_return(records, "Weekly", false, true);
    EXPECT_EQ(dir.file_names(), std::vector<std::string>{" - Weekly Orrery Data.csv"});
    EXPECT_EQ(tidewell::test::read_file(dir.path() / " - Weekly Orrery Data.csv"),
              "Date,Time,Currency,Name,Actual,Forecast,Previous\n,1:00am,USD,A,0,0,0\n");
}

TEST(RecordOutput, WritesNoFileUnlessAskedAndFailsForAnEmptyList) {
    ScopedWorkDir dir;
    auto records = sample_records();
    client(false).save_and_return(records, "Daily", true, false);
    EXPECT_TRUE(dir.file_names().empty());

    std::vector<CalendarRecord> none;
    // The file name needs a first record, so an empty list throws before anything is written.
    EXPECT_THROW(client(false).save_and_return(none, "Daily", false, true), std::out_of_range);
    EXPECT_TRUE(dir.file_names().empty());

    // The records form never writes a file.
    client(true).save_and_return(records, "Daily", false, true);
    EXPECT_TRUE(dir.file_names().empty());
}

// The slashes in the date make the file name a path into folders that do not exist, so the file
// cannot be created.
TEST(RecordOutput, SaveFailureReachesTheCaller) {
    ScopedWorkDir dir;
    std::vector<CalendarRecord> records = {
        {"no/such/folder", "1:00am", "USD", "A", 0LL, 0LL, 0LL, "", "", {}}};
    EXPECT_THROW(client(false).save_and_return(records, "Daily", false, true), std::runtime_error);
}

TEST(RecordOutput, RecordsFormReturnsTheListUnchangedWithoutFilling) {
    auto records = sample_records();
    const auto result = client(true).save_and_return(records, "Monthly");
    EXPECT_FALSE(result.table.has_value());
    // The expected list is built anew because the call receives records itself and could have
    // changed it.
    EXPECT_EQ(result.records, sample_records());
    EXPECT_EQ(records, sample_records());
}

// One filling run: the name is printed when the case fails, and expected has as many records as
// the input, since filling drops none.
struct FillCase {
    const char* name;
    std::vector<CalendarRecord> records;
    std::vector<CalendarRecord> expected;
};

// Currency, name and the other fields are the same in each record made here, so whether two of
// them are equal depends on date, time and actual alone.
CalendarRecord dated(std::string date, std::optional<std::string> time, RecordNumber actual = 0LL) {
    return CalendarRecord{
        std::move(date), std::move(time), "USD", "Event", actual, 0LL, 0LL, "", "", {}};
}

// Filling runs in list order and in place, which the second case shows: the last empty time gets
// no value from the third record. Had the second record still been empty, it would have been found
// as the first equal one, and the last would have taken its 9:00am.
TEST(RecordOutput, FillsEmptyDatesAndTimesFromTheRecordBefore) {
    const FillCase cases[] = {
        {"a filled date passes on to the next empty one",
         {dated("Mon Jan 6", "1:00am"), dated("", "2:00am"), dated("", "3:00am")},
         {dated("Mon Jan 6", "1:00am"), dated("Mon Jan 6", "2:00am"),
          dated("Mon Jan 6", "3:00am")}},
        {"empty times are filled, a time without value stays without",
         {dated("Mon Jan 6", "9:00am"), dated("Mon Jan 6", ""), dated("Mon Jan 6", std::nullopt),
          dated("Mon Jan 6", "")},
         {dated("Mon Jan 6", "9:00am"), dated("Mon Jan 6", "9:00am"),
          dated("Mon Jan 6", std::nullopt), dated("Mon Jan 6", std::nullopt)}},
        {"the first record takes the values of the last one",
         {dated("", ""), dated("Tue Jan 7", "1:00am"), dated("Wed Jan 8", "4:00pm")},
         {dated("Wed Jan 8", "4:00pm"), dated("Tue Jan 7", "1:00am"),
          dated("Wed Jan 8", "4:00pm")}},
        {"the record before is found by value: 0 equals 0.0",
         {dated("", "1:00am", 0LL), dated("Wed Jan 8", "2:00am"), dated("", "1:00am", 0.0)},
         // The third record equals the first, so the last record (itself) is "before" it.
         {dated("", "1:00am", 0LL), dated("Wed Jan 8", "2:00am"), dated("", "1:00am", 0.0)}},
        {"a different number is a different record",
         {dated("", "1:00am", 0LL), dated("Wed Jan 8", "2:00am"), dated("", "1:00am", 0.5)},
         {dated("", "1:00am", 0LL), dated("Wed Jan 8", "2:00am"),
          dated("Wed Jan 8", "1:00am", 0.5)}},
    };
    for (const auto& [name, input, expected] : cases) {
        // The call fills the list it is given, so each case works on a copy; both that list and
        // the returned one must show the filled values.
        auto records = input;
        const auto result = client(true).save_and_return(records, "Weekly", true);
        EXPECT_EQ(records, expected) << name;
        EXPECT_EQ(result.records, expected) << name;
    }
}

// The integer 0 equals 0.0, but there is no tolerance: 1e-300 already differs. An empty time and a
// time without value are different too, which filling depends on, as it replaces just the empty
// one.
TEST(RecordOutput, SameValuesComparesNumbersByValue) {
    EXPECT_TRUE(calendar_output::same_values(dated("A", "1"), dated("A", "1", 0.0)));
    EXPECT_FALSE(calendar_output::same_values(dated("A", "1"), dated("A", "1", 1e-300)));
    EXPECT_FALSE(calendar_output::same_values(dated("A", "1"), dated("A", std::nullopt)));
    EXPECT_FALSE(calendar_output::same_values(dated("A", ""), dated("A", std::nullopt)));
}

} // namespace
} // namespace orrery
