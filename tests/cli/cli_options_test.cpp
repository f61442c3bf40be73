// The command line's impact and currency lists, and the JSON keys beyond the display columns.
#include "cli/cli_options.hpp"
#include "cli/events_json.hpp"

#include <gtest/gtest.h>

namespace tidewell::cli {
namespace {

struct FilterArgumentsCase {
    std::vector<std::string> arguments;
    // No value means the option was not given, which differs from a set that holds the level none.
    std::optional<ImpactSet> impacts;
    std::optional<FacetSet> currencies;
    std::string error; // empty: the arguments are good
};

TEST(CliFilterArguments, ImpactLevelsAndCurrencyCodes) {
    // Case and surrounding spaces do not matter, and currency codes come out in upper case. The
    // text after the last comma counts as a level, so "high," is refused for an empty one, while a
    // currency list with nothing but a comma and spaces has no codes at all.
    const std::vector<FilterArgumentsCase> cases = {
        {{}, std::nullopt, std::nullopt, ""},
        {{"--impact", "high"}, ImpactSet{Impact::high}, std::nullopt, ""},
        {{"--impact=High,NONE, low "},
         ImpactSet{Impact::high, Impact::none, Impact::low},
         std::nullopt,
         ""},
        {{"--impact", "Non-Economic,medium"},
         ImpactSet{Impact::non_economic, Impact::medium},
         std::nullopt,
         ""},
        {{"--currency", "usd, EUR"}, std::nullopt, FacetSet{"USD", "EUR"}, ""},
        {{"--impact", "none", "--currency", "JPY"}, ImpactSet{Impact::none}, FacetSet{"JPY"}, ""},
        {{"--impact", "severe"},
         {},
         {},
         "unknown impact level \"severe\" (use high, medium, low, non-economic or none, "
         "separated by commas)"},
        {{"--impact", "high,"}, {}, {}, "unknown impact level \"\""},
        {{"--impact", "not rated"}, {}, {}, "unknown impact level \"not rated\""},
        {{"--currency", " , "}, {}, {}, "--currency needs currency codes"},
        {{"--impact"}, {}, {}, "missing value for --impact"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) {
            shown += argument + " ";
        }
        // Adds the joined arguments to each failure in this round, since the cases have no names.
        SCOPED_TRACE(shown);
        const CliArguments parsed = parse_cli_arguments(c.arguments);
        if (!c.error.empty()) {
            const auto* error = std::get_if<UsageError>(&parsed);
            ASSERT_NE(error, nullptr);
            // Compares the beginning, so a case may give just the part of the message that matters
            // to it; the "severe" case spells out the list of levels too.
            EXPECT_TRUE(error->message.starts_with(c.error)) << error->message;
            // A refused command line has no options to compare.
            continue;
        }
        const auto* options = std::get_if<CliOptions>(&parsed);
        ASSERT_NE(options, nullptr);
        // Compares the optionals as a whole, so a filter set without its option being given fails
        // as well.
        EXPECT_EQ(options->filter.impacts, c.impacts);
        EXPECT_EQ(options->filter.currencies, c.currencies);
    }
}

TEST(CliWidgetTimeZone, AWindowsNameOrAnIanaZoneNamesTheWidgetsZone) {
    struct Case {
        std::vector<std::string> arguments;
        std::string windows_name; // empty: refused
        std::string error = {};
    };
    // The parsed option holds a Windows name whichever form was given: Asia/Kolkata becomes India
    // Standard Time, and a lower-case Windows name gets its usual spelling. Without the option it
    // is Eastern Standard Time.
    const Case cases[] = {
        {{}, "Eastern Standard Time"},
        {{"--widget-time-zone", "India Standard Time"}, "India Standard Time"},
        {{"--widget-time-zone=tokyo standard time"}, "Tokyo Standard Time"},
        {{"--widget-time-zone", "Asia/Kolkata"}, "India Standard Time"},
        {{"--widget-time-zone", "Europe/London"}, "GMT Standard Time"},
        {{"--widget-time-zone", "Nowhere Standard Time"},
         "",
         "unknown FX Street time zone \"Nowhere Standard Time\" (use a Windows zone name such "
         "as \"India Standard Time\" or an IANA zone such as Asia/Kolkata)"},
        {{"--widget-time-zone", "Etc/Unknown"}, "", "unknown FX Street time zone \"Etc/Unknown\""},
        {{"--widget-time-zone", ""}, "", "unknown FX Street time zone \"\""},
        {{"--widget-time-zone"}, "", "missing value for --widget-time-zone"},
    };
    for (const Case& c : cases) {
        // The last argument tells the cases apart; the first case has none, and back() on an empty
        // vector is undefined.
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.back());
        const CliArguments parsed = parse_cli_arguments(c.arguments);
        // An empty expected name marks a refusal, so error is read in that branch alone and can
        // stay out of the other cases.
        if (c.windows_name.empty()) {
            const auto* error = std::get_if<UsageError>(&parsed);
            ASSERT_NE(error, nullptr);
            EXPECT_TRUE(error->message.starts_with(c.error)) << error->message;
            continue;
        }
        const auto* options = std::get_if<CliOptions>(&parsed);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->widget_time_zone, c.windows_name);
    }
}

// The expected text is compared exactly, including the order of the keys, the indent of two spaces
// and the line break at the end.
TEST(CliJson, ImpactOutcomePublishedTextsAndZoneFollowTheDisplayKeys) {
    EventRow rated;
    rated.date = "2026-03-10";
    rated.event = "Rate";
    rated.currency = "USD";
    rated.consensus = "4.25";
    rated.previous = "4";
    rated.actual = "4.5";
    rated.impact = Impact::high;
    rated.outcome = Outcome::better;
    // The published texts differ from the displayed ones, 4.25% against 4.25, so a mix-up of the
    // two sets would show.
    rated.published_consensus = "4.25%";
    rated.published_previous = "4.00%";
    rated.published_actual = "4.50%";
    // Rounded to two decimals in the output: 2.4371 becomes 2.44.
    rated.surprise = 2.4371;
    // Has nothing but a name, to show that empty fields keep their keys with an empty text, while
    // a missing surprise is written as null.
    EventRow plain;
    plain.event = "Speech";
    EXPECT_EQ(events_json({rated, plain}), R"([
  {
    "Date": "2026-03-10",
    "Time": "",
    "Event": "Rate",
    "Country": "",
    "Currency": "USD",
    "Consensus": "4.25",
    "Previous": "4",
    "Actual": "4.5",
    "Impact": "High",
    "Outcome": "better",
    "Published": {
      "Consensus": "4.25%",
      "Previous": "4.00%",
      "Actual": "4.50%"
    },
    "Time zone": "",
    "Surprise": 2.44
  },
  {
    "Date": "",
    "Time": "",
    "Event": "Speech",
    "Country": "",
    "Currency": "",
    "Consensus": "",
    "Previous": "",
    "Actual": "",
    "Impact": "",
    "Outcome": "",
    "Published": {
      "Consensus": "",
      "Previous": "",
      "Actual": ""
    },
    "Time zone": "",
    "Surprise": null
  }
]
)");
}

} // namespace
} // namespace tidewell::cli
