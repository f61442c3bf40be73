#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reading and writing floating-point numbers the way the calendar tables show and save them.
namespace orrery::calendar_numbers {

// A decimal number: optional sign, digits with an optional point and an optional exponent
// ("1", "-2.", ".5", "3e-4"), Unicode white space around it ignored. Anything else, including
// "inf" and "nan" spellings, has no value. Magnitudes beyond the double range read as an
// infinity or zero, as float parsers do.
std::optional<double> read_decimal(std::string_view text);

// The shortest text that reads back as the same double, in the usual dynamic-language float
// form: fixed notation with at least one fractional digit for decimal exponents -4..15
// ("0.3", "215.0", "0.0001"), scientific otherwise ("1e+16", "1.5e-05"); "inf", "-inf", "nan".
std::string float_repr(double value);

} // namespace orrery::calendar_numbers
