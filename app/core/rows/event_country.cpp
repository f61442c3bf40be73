#include "app/core/rows/event_country.hpp"

#include "app/core/rows/event_names.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tidewell {
namespace {

struct Country {
    CountryCode code;
    // What a country column writes for it, in the spelling of name_spelling, words joined by
    // one blank; the texts separated by "|".
    std::string_view names;
    // The words (or two-word phrases) that mark an event name as the country's, likewise.
    std::string_view name_words;
    // The currency whose events are the country's unless their name says otherwise.
    std::string_view currency = {};
};

// Two-letter codes that are also English words ("it", "no", "be") are accepted in a country
// column, where they stand alone, but never taken as a country word of an event name.
const std::array<Country, 22> COUNTRIES = {{
    {"US", "united states|united states of america|usa|us", "us|usa|american|united states", "USD"},
    {"GB", "united kingdom|great britain|britain|uk|gb", "uk|british|britain|united kingdom",
     "GBP"},
    {"EU", "european monetary union|european union|euro area|euro zone|eurozone|emu|eu|ez",
     "eurozone|euro area|euro zone|eu|emu|ez", "EUR"},
    {"DE", "germany|de", "german|germany"},
    {"FR", "france|fr", "french|france"},
    {"IT", "italy|it", "italian|italy"},
    {"ES", "spain|es", "spanish|spain"},
    {"NL", "netherlands|the netherlands|nl", "dutch|netherlands"},
    {"BE", "belgium|be", "belgian|belgium"},
    {"AT", "austria|at", "austrian|austria"},
    {"IE", "ireland|ie", "irish|ireland"},
    {"PT", "portugal|pt", "portuguese|portugal"},
    {"GR", "greece|gr", "greek|greece"},
    {"FI", "finland|fi", "finnish|finland"},
    {"JP", "japan|jp", "japanese|japan", "JPY"},
    {"CN", "china|cn", "chinese|china", "CNY"},
    {"CA", "canada|ca", "canadian|canada", "CAD"},
    {"AU", "australia|au", "australian|australia", "AUD"},
    {"NZ", "new zealand|nz", "nz|new zealand", "NZD"},
    {"CH", "switzerland|ch", "swiss|switzerland", "CHF"},
    {"SE", "sweden|se", "swedish|sweden", "SEK"},
    {"NO", "norway|no", "norwegian|norway", "NOK"},
}};

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) {
            text += ' ';
        }
        text += word;
    }
    return text;
}

// Whether `text` is one of the "|"-separated texts of `list`.
bool contains(std::string_view list, std::string_view text) {
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find('|', start), list.size());
        if (list.substr(start, end - start) == text) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::optional<CountryCode> country_of_word(std::string_view word) {
    for (const Country& country : COUNTRIES) {
        if (contains(country.name_words, word)) {
            return country.code;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<CountryCode> country_named(std::string_view country) {
    const std::string name = joined(name_spelling(country));
    if (name.empty()) {
        return std::nullopt;
    }
    for (const Country& known : COUNTRIES) {
        if (contains(known.names, name)) {
            return known.code;
        }
    }
    return std::nullopt;
}

std::optional<CountryCode> country_of_event(std::string_view event_name,
                                            std::string_view currency) {
    const std::vector<std::string> words = name_spelling(event_name);
    for (std::size_t at = 0; at < words.size(); ++at) {
        // A two-word phrase ("euro area") before its first word alone.
        if (at + 1 < words.size()) {
            if (const auto code = country_of_word(words[at] + ' ' + words[at + 1])) {
                return code;
            }
        }
        if (const auto code = country_of_word(words[at])) {
            return code;
        }
    }
    for (const Country& country : COUNTRIES) {
        if (!country.currency.empty() && country.currency == currency) {
            return country.code;
        }
    }
    return std::nullopt;
}

} // namespace tidewell
