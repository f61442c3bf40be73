#pragma once

#include <optional>
#include <string_view>

// The country an event belongs to, as each calendar tells it: the widget in a column of its own
// ("Germany", "European Monetary Union"), the calendar site in the name ("German ZEW Economic
// Sentiment") or not at all, when the event is of the currency's own country or area.
namespace tidewell {

// A country as a two-letter code ("DE", "US", "GB"); "EU" is the euro area.
using CountryCode = std::string_view;

// The country that a country column names: its name ("Germany", "United States", "European
// Monetary Union") or its code ("DE", "UK", "EMU"), in any letter case. None for an empty or
// unknown text.
std::optional<CountryCode> country_named(std::string_view country);

// The country of an event from its name and currency: the first country word of the name
// ("German", "French", "Eurozone", "EU", "UK", "US", ...), otherwise the country of the
// currency (EUR: the euro area). None when the name has no country word and the currency is
// not one of a known country.
std::optional<CountryCode> country_of_event(std::string_view event_name, std::string_view currency);

} // namespace tidewell
