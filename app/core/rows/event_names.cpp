#include "app/core/rows/event_names.hpp"

#include "base/text/text.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace tidewell {
namespace {

// Phrases the two calendars write differently for one indicator, each with the word that stands
// for it (in the spelling name_words makes: folded, punctuation dropped).
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> EQUIVALENTS = {{
    {"speech", "speaks"},
    {"ex fresh food", "core"},
    {"unemployment claims", "initialclaims"},
    {"initial jobless claims", "initialclaims"},
    {"nonfarm employment change", "nonfarmpayrolls"},
    {"nonfarm payrolls", "nonfarmpayrolls"},
    {"consumer price index", "cpi"},
    {"harmonized index of consumer prices", "cpi"},
    {"hicp", "cpi"},
    {"producer price index", "ppi"},
    {"gross domestic product", "gdp"},
    {"purchasing managers index", "pmi"},
    {"purchasing manager index", "pmi"},
    {"retail price index", "rpi"},
    {"federal funds rate", "fedrate"},
    {"fed interest rate decision", "fedrate"},
    {"main refinancing rate", "refirate"},
    {"main refinancing operations rate", "refirate"},
    {"official bank rate", "bankrate"},
    {"boe interest rate decision", "bankrate"},
    {"crude oil inventories", "crudestocks"},
    {"eia crude oil stocks change", "crudestocks"},
    {"natural gas storage", "gasstorage"},
    {"eia natural gas storage change", "gasstorage"},
}};

// Words that one calendar writes and the other often leaves out: the stage of an estimate, the
// seasonal adjustment, and the country that the other calendar shows in a column of its own.
constexpr std::array<std::string_view, 17> OPTIONAL_WORDS = {
    "final",   "flash",    "prelim",     "preliminary", "sa",       "nsa",
    "german",  "french",   "italian",    "spanish",     "japanese", "chinese",
    "british", "canadian", "australian", "swiss",       "eurozone"};

constexpr std::array<std::string_view, 3> PERIOD_WORDS = {"mom", "yoy", "qoq"};

constexpr double OPTIONAL_WEIGHT = 0.1;

// "m/m" and "MoM" are one word; so are "y/y" and "q/q" with theirs.
std::string_view period_alias(std::string_view word) {
    if (word == "m/m") {
        return "mom";
    }
    if (word == "y/y") {
        return "yoy";
    }
    if (word == "q/q") {
        return "qoq";
    }
    return {};
}

// The word without punctuation: ASCII letters and digits, and every byte of other scripts.
std::string bare_word(std::string_view word) {
    std::string bare;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || base::text::is_ascii_letter(c) || base::text::is_ascii_digit(c)) {
            bare += c;
        }
    }
    return bare;
}

// Typographic dashes separate words; typographic quotes are the plain ones.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> TYPOGRAPHIC = {{
    {"\u2013", " "},
    {"\u2014", " "},
    {"\u2018", "'"},
    {"\u2019", "'"},
    {"\u201c", "\""},
    {"\u201d", "\""},
}};

std::string plain_punctuation(std::string text) {
    for (const auto& [typographic, plain] : TYPOGRAPHIC) {
        for (auto at = text.find(typographic); at != std::string::npos;
             at = text.find(typographic, at + plain.size())) {
            text.replace(at, typographic.size(), plain);
        }
    }
    return text;
}

} // namespace

std::vector<std::string> name_spelling(std::string_view name) {
    std::vector<std::string> words;
    for (std::string& raw :
         base::text::split_words(plain_punctuation(base::text::case_fold(name)))) {
        std::erase_if(raw, [](char c) { return c == '(' || c == ')' || c == '[' || c == ']'; });
        // "ECB's President" is the "ECB President" of the other calendar.
        if (raw.size() > 2 && raw.ends_with("'s")) {
            raw.resize(raw.size() - 2);
        }
        const std::string_view period = period_alias(raw);
        std::string word = period.empty() ? bare_word(raw) : std::string(period);
        if (!word.empty()) {
            words.push_back(std::move(word));
        }
    }
    return words;
}

namespace {

// Whether `words` from `at` on start with the phrase's words.
bool starts_with_phrase(const std::vector<std::string>& words, std::size_t at,
                        const std::vector<std::string>& phrase) {
    if (words.size() - at < phrase.size()) {
        return false;
    }
    return std::equal(phrase.begin(), phrase.end(),
                      words.begin() + static_cast<std::ptrdiff_t>(at));
}

// The equivalent phrases split into words, longest first, so the longest phrase at a place wins.
const std::vector<std::pair<std::vector<std::string>, std::string_view>>& equivalent_phrases() {
    static const auto phrases = [] {
        std::vector<std::pair<std::vector<std::string>, std::string_view>> split;
        for (const auto& [phrase, word] : EQUIVALENTS) {
            split.emplace_back(name_spelling(phrase), word);
        }
        std::stable_sort(split.begin(), split.end(), [](const auto& a, const auto& b) {
            return a.first.size() > b.first.size();
        });
        return split;
    }();
    return phrases;
}

bool is_one_of(std::string_view word, std::span<const std::string_view> list) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

double weight(const NameWord& word) {
    return word.optional ? OPTIONAL_WEIGHT : 1.0;
}

std::vector<std::string_view> periods(const std::vector<NameWord>& words) {
    std::vector<std::string_view> found;
    for (const NameWord& word : words) {
        if (is_one_of(word.text, PERIOD_WORDS)) {
            found.push_back(word.text);
        }
    }
    return found;
}

} // namespace

std::vector<NameWord> name_words(std::string_view name) {
    const std::vector<std::string> words = name_spelling(name);
    std::vector<NameWord> result;
    for (std::size_t at = 0; at < words.size();) {
        const auto& phrases = equivalent_phrases();
        const auto phrase = std::find_if(phrases.begin(), phrases.end(), [&](const auto& entry) {
            return starts_with_phrase(words, at, entry.first);
        });
        if (phrase != phrases.end()) {
            result.push_back({std::string(phrase->second), false});
            at += phrase->first.size();
        } else {
            result.push_back({words[at], is_one_of(words[at], OPTIONAL_WORDS)});
            ++at;
        }
    }
    std::sort(result.begin(), result.end(),
              [](const NameWord& a, const NameWord& b) { return a.text < b.text; });
    return result;
}

double name_similarity(const std::vector<NameWord>& a, const std::vector<NameWord>& b) {
    if (const auto a_periods = periods(a), b_periods = periods(b);
        !a_periods.empty() && !b_periods.empty() && a_periods != b_periods) {
        return 0.0;
    }
    double total = 0.0;
    for (const NameWord& word : a) {
        total += weight(word);
    }
    for (const NameWord& word : b) {
        total += weight(word);
    }
    if (total == 0.0) {
        return 0.0;
    }
    // Both are sorted: walk them side by side, each word of one side matching one of the other.
    double shared = 0.0;
    for (auto left = a.begin(), right = b.begin(); left != a.end() && right != b.end();) {
        if (left->text < right->text) {
            ++left;
        } else if (right->text < left->text) {
            ++right;
        } else {
            shared += weight(*left);
            ++left;
            ++right;
        }
    }
    return 2.0 * shared / total;
}

double name_similarity(std::string_view a, std::string_view b) {
    return name_similarity(name_words(a), name_words(b));
}

} // namespace tidewell
