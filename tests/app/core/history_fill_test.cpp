// The days "Fill history" fetches: whole months before the current one, and this month up to
// today.
#include "app/core/history/history_fill.hpp"

#include <gtest/gtest.h>

namespace tidewell::history {
namespace {

using namespace std::chrono;

struct FillCase {
    const char* name;
    year_month_day today;
    int months;
    FillRange expected;
};

class HistoryFillRange : public ::testing::TestWithParam<FillCase> {};

TEST_P(HistoryFillRange, CoversWholePastMonthsAndThisMonthUpToToday) {
    const FillCase& c = GetParam();
    EXPECT_EQ(fill_range(c.today, c.months), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryFillRange,
    ::testing::Values(
        FillCase{"AYear", 2026y / March / 10d, 12, {2025y / March / 1d, 2026y / March / 10d}},
        FillCase{"OneMonthOverTheTurnOfTheYear",
                 2026y / January / 31d,
                 1,
                 {2025y / December / 1d, 2026y / January / 31d}},
        FillCase{
            "LeapFebruary", 2024y / March / 1d, 1, {2024y / February / 1d, 2024y / March / 1d}},
        FillCase{"ThirteenMonthsBackIntoTheYearBefore",
                 2026y / January / 2d,
                 13,
                 {2024y / December / 1d, 2026y / January / 2d}},
        // The weekly releases of this month before today are in: December 3 and 10 on the
        // 17th.
        FillCase{"MidDecember",
                 2026y / December / 17d,
                 1,
                 {2026y / November / 1d, 2026y / December / 17d}},
        FillCase{"NoneMeansOne", 2026y / July / 4d, 0, {2026y / June / 1d, 2026y / July / 4d}}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tidewell::history
