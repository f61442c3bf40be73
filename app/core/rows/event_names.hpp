#pragma once

#include <string>
#include <string_view>
#include <vector>

// Event names as two calendars write them: "CPI m/m" on one, "Consumer Price Index (MoM)" on
// the other. Names are compared by their words once both are brought to one spelling.
namespace tidewell {

// One word of a name in the shared spelling.
struct NameWord {
    std::string text;
    // A word one calendar often leaves out ("Final", "Flash", "German", "s.a."): it weighs
    // little when names are compared.
    bool optional = false;

    friend bool operator==(const NameWord&, const NameWord&) = default;
};

// The words of a name in the shared spelling, in the order written: case-folded, punctuation
// dropped, "m/m" and its kin as "mom", "yoy" and "qoq". Equivalent phrases are not joined.
std::vector<std::string> name_spelling(std::string_view name);

// The words of a name, sorted by text: case-folded, punctuation dropped ("Non-Farm" is
// "nonfarm"), "m/m", "MoM" and "(MoM)" one word ("mom"; likewise "yoy" and "qoq"), and known
// equivalent phrases ("Consumer Price Index" and "CPI") one word.
std::vector<NameWord> name_words(std::string_view name);

// How alike two names are, from 0 (no word in common) to 1 (the same words): Dice's
// coefficient on their words, optional words weighing a tenth of the others. Names that state
// different periods ("m/m" against "y/y") score 0.
double name_similarity(const std::vector<NameWord>& a, const std::vector<NameWord>& b);
double name_similarity(std::string_view a, std::string_view b);

} // namespace tidewell
