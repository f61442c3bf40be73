/*
 * Pins down how published value texts such as "215.25K" or "<0.1%" are read as numbers and how
 * they sort. One test feeds single texts to value_number; the other compares every pair of a
 * sorted list with value_text_less.
 */
#include "app/core/rows/value_order.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tidewell {
namespace {

TEST(ValueOrder, NumberOfAValueText) {
    struct Case {
        std::string text;
        std::optional<double> number;
    };
    // A suffix scales the number, "12k" as well as "12K", while a percent sign does not: "0.3%" is
    // 0.3. A leading "<" or ">" is dropped, and "4.11|3.9" counts as its first part.
    const std::vector<Case> cases = {
        {"215K", 215e3},
        {"215.25K", 215.25e3},
        {"1.1M", 1.1e6},
        {"-1.2B", -1.2e9},
        {"3T", 3e12},
        {"12k", 12e3},
        {"0.3%", 0.3},
        {"-0.3%", -0.3},
        {"+1.2K", 1.2e3},
        {"<0.1%", 0.1},
        {">5", 5.0},
        {"1,234.5M", 1234.5e6},
        {"4.11|3.9", 4.11},
        {"-1e-05", -1e-05},
        {"1.23457e+06", 1.23457e6},
        {".5", 0.5},
        {"0", 0.0},
        {" 47.5 ", 47.5},
        {"\u2212"
         "2.5%",
         -2.5},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"n/a", std::nullopt},
        {"K", std::nullopt},
        {"%", std::nullopt},
        {"1,2", std::nullopt},
        {",5", std::nullopt},
        {"5%%", std::nullopt},
        {"5KM", std::nullopt},
        {"--5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"Tentative", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value_number(c.text), c.number) << "\"" << c.text << "\"";
    }
}

// Every text of the list sorts before every later one: empty text first, then numbers by
// their value (equal values by text), then texts that are not numbers, by code point.
TEST(ValueOrder, AscendingOrder) {
    // "0" and "0.0%" are both zero and "215000" equals "215K", so their text decides.
    const std::vector<std::string> ascending = {
        "",      "-1.5M", "-2K",  "-0.3%", "-1e-05", "0",         "0.0%", "1e-05",
        "<0.1%", "0.3%",  "2.0%", "9.1%",  "10.5%",  "215000",    "215K", "215.25K",
        "900K",  "1.1M",  "2B",   "-",     "N/A",    "Tentative", "n/a"};
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        // No text sorts before itself and no pair sorts both ways, as std::sort requires of its
        // comparison.
        EXPECT_FALSE(value_text_less(ascending[i], ascending[i])) << ascending[i];
        for (std::size_t j = i + 1; j < ascending.size(); ++j) {
            EXPECT_TRUE(value_text_less(ascending[i], ascending[j]))
                << ascending[i] << " < " << ascending[j];
            EXPECT_FALSE(value_text_less(ascending[j], ascending[i]))
                << ascending[j] << " !< " << ascending[i];
        }
    }
}

} // namespace
} // namespace tidewell
