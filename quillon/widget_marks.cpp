/*
 * Reads two marks from one table row of the widget: how strong the event's impact is, and whether
 * its actual counts as better or worse. Impact comes from the volatility cell's digits, or failing
 * those an attribute, and both go through the same level table. Outcome folds the class words of
 * the actual cell and its spans into one Mark and turns to the row's attribute only when that
 * finds none. Mark::both keeps contradicting marks apart from absent ones until the result becomes
 * text.
 */
#include "quillon/widget_marks.hpp"

#include "base/text/text.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

namespace quillon {
namespace {

using base::html::Element;

std::string_view level_name(std::string_view level) {
    if (level == "3") {
        return "High";
    }
    if (level == "2") {
        return "Medium";
    }
    if (level == "1") {
        return "Low";
    }
    return {};
}

// Joins the digits wherever they stand: "Level 3" gives "3", but "2 / 3" gives "23", for which
// level_name has no name.
std::string digits_of(std::string_view text) {
    std::string digits;
    std::ranges::copy_if(text, std::back_inserter(digits), base::text::is_ascii_digit);
    return digits;
}

enum class Mark { none, better, worse, both };

// `none` is neutral and `both` absorbs: better with worse gives both, and nothing folded in later
// undoes that.
Mark combined(Mark a, Mark b) {
    if (a == Mark::none) {
        return b;
    }
    if (b == Mark::none || a == b) {
        return a;
    }
    return Mark::both;
}

// The outcome one word names: "better"/"positive" or "worse"/"negative" inside it, any case.
Mark mark_of_word(std::string_view word) {
    const std::string lowered = base::text::to_lower(word);
    const bool better = lowered.find("better") != std::string::npos ||
                        lowered.find("positive") != std::string::npos;
    const bool worse =
        lowered.find("worse") != std::string::npos || lowered.find("negative") != std::string::npos;
    return better && worse ? Mark::both : better ? Mark::better : worse ? Mark::worse : Mark::none;
}

Mark mark_of_classes(const Element& element) {
    const std::optional<std::string_view> classes = element.attribute("class");
    if (!classes) {
        return Mark::none;
    }
    // HTML splits the class attribute at ASCII white space only.
    constexpr std::string_view separators = " \t\n\f\r";
    Mark mark = Mark::none;
    std::size_t pos = 0;
    while ((pos = classes->find_first_not_of(separators, pos)) != std::string_view::npos) {
        // The last word has no separator after it, so npos is clamped to the size; the next search
        // then starts at the end and stops the loop.
        const std::size_t end = std::min(classes->find_first_of(separators, pos), classes->size());
        mark = combined(mark, mark_of_word(classes->substr(pos, end - pos)));
        pos = end;
    }
    return mark;
}

std::string_view outcome_name(Mark mark) {
    return mark == Mark::better ? "better" : mark == Mark::worse ? "worse" : std::string_view();
}

} // namespace

std::string widget_impact(const Element& row) {
    const std::optional<Element> cell = row.first_descendant("td", "fxst-td-vol");
    if (!cell) {
        return {};
    }
    // Digits settle the matter even when they name no level: "4" gives empty text without a look
    // at the attribute.
    if (const std::string digits = digits_of(cell->stripped_text()); !digits.empty()) {
        return std::string(level_name(digits));
    }
    const std::optional<Element> marker = cell->first_descendant("span", "fxst-i-vol");
    const std::string level = (marker ? *marker : *cell).attribute_or("data-volatility", "");
    return std::string(level_name(base::text::trim(level)));
}

std::string widget_outcome(const Element& row) {
    if (const std::optional<Element> actual = row.first_descendant("td", "fxst-td-act")) {
        Mark mark = mark_of_classes(*actual);
        for (const Element& inner : actual->descendants("span")) {
            mark = combined(mark, mark_of_classes(inner));
        }
        // Contradicting classes also return here, as empty text, so the row's attribute cannot
        // override them.
        if (mark != Mark::none) {
            return std::string(outcome_name(mark));
        }
    }
    return std::string(outcome_name(mark_of_word(row.attribute_or("data-outcome", ""))));
}

} // namespace quillon
