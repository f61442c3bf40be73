#include "app/core/csv_export.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tidewell {
namespace {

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
    plain._date = std::chrono::year{2026} / 1 / 5;

    EventRow awkward;
    awkward.event = "Fed Chair \"Powell\" Speaks, Q&A";
    awkward.country = "Line\nbreak";
    awkward.currency = "Carriage\rreturn";
    awkward.consensus = "'single'";
    awkward.previous = " blank ";

    const std::string expected = bom + header +
                                 "2026-01-05,8:30am,CPI m/m,,USD,0.3%,,0.4%\r\n"
                                 ",,\"Fed Chair \"\"Powell\"\" Speaks, Q&A\",\"Line\nbreak\","
                                 "\"Carriage\rreturn\",'single', blank ,\r\n";
    EXPECT_EQ(events_csv({plain, awkward}), expected);

    std::ostringstream stream;
    write_events_csv(stream, {plain, awkward});
    EXPECT_EQ(stream.str(), expected);
}

TEST(EventsCsv, NonAsciiTextPassesThroughAsUtf8) {
    EventRow r;
    r.event = "Índice de Preços – Straße";
    EXPECT_EQ(events_csv({r}), bom + header + ",,Índice de Preços – Straße,,,,,\r\n");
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
    const std::vector<std::string> expected = {"d", "t", "e", "c", "cu", "co", "p", "a"};
    for (std::size_t i = 0; i < DISPLAY_COLUMNS.size(); ++i) {
        ASSERT_NE(r.field(DISPLAY_COLUMNS[i]), nullptr);
        EXPECT_EQ(*r.field(DISPLAY_COLUMNS[i]), expected[i]);
    }
    EXPECT_EQ(r.field("_date"), nullptr);
    EXPECT_EQ(r.field("date"), nullptr);
}

TEST(IsoText, PadsMonthDayAndYear) {
    EXPECT_EQ(iso_text(std::chrono::year{2026} / 3 / 7), "2026-03-07");
    EXPECT_EQ(iso_text(std::chrono::year{987} / 12 / 31), "0987-12-31");
}

} // namespace
} // namespace tidewell
