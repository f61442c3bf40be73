#include "app/window/table_columns.hpp"

#include <algorithm>
#include <numeric>

namespace tidewell::window {

int table_column(std::string_view title) {
    const auto found = std::find(TABLE_COLUMNS.begin(), TABLE_COLUMNS.end(), title);
    return found == TABLE_COLUMNS.end()
               ? -1
               : static_cast<int>(std::distance(TABLE_COLUMNS.begin(), found));
}

std::array<int, 9> column_widths(int available) {
    std::array<int, 9> widths = COLUMN_WIDTHS;
    const int stretching =
        static_cast<int>(std::count(COLUMN_STRETCHES.begin(), COLUMN_STRETCHES.end(), true));
    int difference = available - std::accumulate(widths.begin(), widths.end(), 0);
    // Hand out the difference one share at a time so that a column that reaches its minimum
    // leaves the rest of the shrinking to the other one.
    int open = stretching;
    while (difference != 0 && open > 0) {
        const int share = difference / open;
        const int step = share != 0 ? share : (difference > 0 ? 1 : -1);
        open = 0;
        for (std::size_t i = 0; i < widths.size() && difference != 0; ++i) {
            if (!COLUMN_STRETCHES[i]) {
                continue;
            }
            const int wanted = std::max(COLUMN_MIN_WIDTH, widths[i] + step);
            difference -= wanted - widths[i];
            widths[i] = wanted;
            if (wanted > COLUMN_MIN_WIDTH) {
                ++open;
            }
        }
    }
    return widths;
}

} // namespace tidewell::window
