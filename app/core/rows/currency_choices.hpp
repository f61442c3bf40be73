#pragma once

#include "app/core/rows/event_facets.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

// Listed whether or not a calendar has shown them yet, so that they can be set before a fetch.
inline constexpr std::array<std::string_view, 8> MAJOR_CURRENCIES = {"AUD", "CAD", "CHF", "EUR",
                                                                     "GBP", "JPY", "NZD", "USD"};

// Whether a currency seen for the first time comes in ticked once the user has narrowed the
// list. While every currency is ticked a new one always comes in ticked.
enum class NewCurrencies { shown, hidden };

// The currency list of the filters: every currency the user has kept or seen, and which of them
// are switched off. Codes are as currency_facet writes them.
struct CurrencyChoices {
    FacetSet known; // the majors are always among them
    FacetSet off;

    CurrencyChoices();
    CurrencyChoices(const std::vector<std::string>& known, const std::vector<std::string>& off);

    bool narrowed() const { return !off.empty(); }

    // Lists the currencies of loaded rows. One not known before comes in switched off when the
    // list is narrowed and `policy` hides new ones. Returns the codes that were new.
    std::vector<std::string> see(const std::vector<std::string>& currencies, NewCurrencies policy);
};

} // namespace tidewell
