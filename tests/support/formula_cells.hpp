#pragma once

#include <string>
#include <vector>

namespace tidewell::test {

// A cell's text and the field every CSV writer of the program writes for it: what a
// spreadsheet would run as a formula gets a leading apostrophe; numbers as calendars and the
// value formatting write them, and placeholders made of punctuation only, stay byte for byte.
struct FormulaCell {
    std::string text;
    std::string field;
};

inline const std::vector<FormulaCell>& formula_cells() {
    static const std::vector<FormulaCell> cells = {
        // Formulas and what starts one.
        {"=HYPERLINK(\"http://x.test/\";\"Open\")",
         "\"'=HYPERLINK(\"\"http://x.test/\"\";\"\"Open\"\")\""},
        {"@SUM(1+1)", "'@SUM(1+1)"},
        {"+1+1", "'+1+1"},
        {"-2+3", "'-2+3"},
        {"=1", "'=1"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "\"'\rcmd\""},
        {"--5", "'--5"},
        {"-1.", "'-1."},
        {"-0.3%%", "'-0.3%%"},
        {"-4.11|", "'-4.11|"},
        {"-,5", "\"'-,5\""},
        {"-1e", "'-1e"},
        {"-e5", "'-e5"},
        {"-1e+", "'-1e+"},
        {"-1e5K", "'-1e5K"},
        {"-2e-05%", "'-2e-05%"},
        {"- ", "'- "},
        {"-\t", "'-\t"},
        {"-\u00e9", "'-\u00e9"},
        {"=-\u00b2", "'=-\u00b2"},
        {"\t-", "'\t-"},
        // Numbers as calendars write them.
        {"-0.3%", "-0.3%"},
        {"+1.2K", "+1.2K"},
        {"-15.7", "-15.7"},
        {"-1,234.5M", "\"-1,234.5M\""},
        {"-4.11|3.9", "-4.11|3.9"},
        {"+0.25", "+0.25"},
        {"-2B", "-2B"},
        {"-.5", "-.5"},
        // Numbers in exponent form, as value formatting writes them.
        {"-1e-05", "-1e-05"},
        {"-1.23457e+06", "-1.23457e+06"},
        {"+2.5E+07", "+2.5E+07"},
        {"-1e5", "-1e5"},
        // Placeholders for no value: dashes and other punctuation, no digit or letter.
        {"-", "-"},
        {"--", "--"},
        {"\u2014", "\u2014"},
        {"-\u2013-", "-\u2013-"},
        {"+", "+"},
        {"-.-", "-.-"},
        {"-,-", "\"-,-\""},
        // Signs and at-signs inside a cell start nothing.
        {"1+1", "1+1"},
        {"Fed=hawkish", "Fed=hawkish"},
        {"Q&A @ noon", "Q&A @ noon"},
        {"", ""},
    };
    return cells;
}

} // namespace tidewell::test
