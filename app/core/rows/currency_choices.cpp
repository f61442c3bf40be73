/*
 * Keeps the set of known currencies and the set of those switched off. Each code goes through
 * currency_facet before it is stored or compared, and a code enters `off` only along with `known`.
 */
#include "app/core/rows/currency_choices.hpp"

namespace tidewell {

CurrencyChoices::CurrencyChoices()
    : known(MAJOR_CURRENCIES.begin(), MAJOR_CURRENCIES.end()) {}

CurrencyChoices::CurrencyChoices(const std::vector<std::string>& kept,
                                 const std::vector<std::string>& switched_off)
    : CurrencyChoices() {
    for (const auto& list : {&kept, &switched_off}) {
        for (const std::string& code : *list) {
            // A code that currency_facet turns into an empty key is skipped.
            if (std::string key = currency_facet(code); !key.empty()) {
                // Codes from both lists become known, so a switched-off currency still appears in
                // the list.
                known.insert(key);
                if (list == &switched_off) {
                    off.insert(std::move(key));
                }
            }
        }
    }
}

std::vector<std::string> CurrencyChoices::see(const std::vector<std::string>& currencies,
                                              NewCurrencies policy) {
    // Decided once for the whole list: the first new code must not make the next ones hidden.
    const bool hide = narrowed() && policy == NewCurrencies::hidden;
    std::vector<std::string> added;
    for (const std::string& code : currencies) {
        std::string key = currency_facet(code);
        if (key.empty() || known.contains(key)) {
            continue;
        }
        // Added at once, so a code that occurs twice in `currencies` is returned once.
        known.insert(key);
        if (hide) {
            off.insert(key);
        }
        added.push_back(std::move(key));
    }
    return added;
}

} // namespace tidewell
