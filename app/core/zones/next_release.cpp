/*
 * Finds the release coming up next and words the line that announces it. The three searches differ
 * only in where moments come from and which rows are looked at; they share one comparison that
 * keeps the best row so far. The wording then switches between a rounded duration and a running
 * countdown, depending on how near the release is.
 */
#include "app/core/zones/next_release.hpp"

#include "app/core/zones/release_moment.hpp"

#include <algorithm>

namespace tidewell {

namespace {

// A moment equal to `now` no longer counts as ahead. Comparing indices on a tie makes the result
// independent of the order in which candidates arrive.
void consider(std::optional<NextRelease>& next, std::optional<std::chrono::sys_seconds> moment,
              std::size_t index, std::chrono::sys_seconds now) {
    if (moment && *moment > now &&
        (!next || *moment < next->moment || (*moment == next->moment && index < next->index))) {
        next = NextRelease{index, *moment};
    }
}

} // namespace

std::optional<NextRelease> next_release(const std::vector<EventRow>& rows,
                                        std::chrono::sys_seconds now) {
    std::optional<NextRelease> next;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        consider(next, release_moment(rows[i]), i, now);
    }
    return next;
}

std::optional<NextRelease> next_release(const std::vector<EventRow>& rows,
                                        std::span<const std::uint32_t> candidates,
                                        std::chrono::sys_seconds now) {
    std::optional<NextRelease> next;
    for (const std::uint32_t index : candidates) {
        // An index beyond the rows is skipped, so a candidate list longer-lived than its rows is
        // not read out of range.
        if (index < rows.size()) {
            consider(next, release_moment(rows[index]), index, now);
        }
    }
    return next;
}

std::optional<NextRelease> next_release(std::span<const RowTiming> timings,
                                        std::span<const std::uint32_t> candidates,
                                        std::chrono::sys_seconds now) {
    std::optional<NextRelease> next;
    for (const std::uint32_t index : candidates) {
        if (index < timings.size()) {
            consider(next, timings[index].release, index, now);
        }
    }
    return next;
}

std::string time_until_text(std::chrono::seconds ahead) {
    using namespace std::chrono;
    // Rounding up turns 61 seconds into 2 minutes. The floor of 1 also covers zero and negative
    // spans, so at least one part below is printed and the text is never empty.
    const long long total = std::max<long long>(1, ceil<minutes>(ahead).count());
    const long long days_part = total / (24 * 60);
    const long long hours_part = total / 60 % 24;
    const long long minutes_part = total % 60;
    std::string text;
    auto add = [&text](long long amount, const char* unit) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(amount) + ' ' + unit;
    };
    if (days_part > 0) {
        add(days_part, "d");
        if (hours_part > 0) {
            add(hours_part, "h");
        }
        // Minutes are dropped once days are shown: 1501 minutes read "1 d 1 h", and 24 hours 5
        // minutes read just "1 d".
        return text;
    }
    if (hours_part > 0) {
        add(hours_part, "h");
    }
    if (minutes_part > 0) {
        add(minutes_part, "min");
    }
    return text;
}

std::string countdown_text(std::chrono::seconds ahead) {
    // A moment already passed shows "0:00" instead of a negative count.
    const long long total = std::max<long long>(0, ahead.count());
    const long long seconds_part = total % 60;
    // Minutes are not split into hours, and seconds are padded to two digits: 275 gives "4:35" and
    // 245 gives "4:05".
    return std::to_string(total / 60) + (seconds_part < 10 ? ":0" : ":") +
           std::to_string(seconds_part);
}

std::string next_release_text(const EventRow& row, std::chrono::seconds ahead) {
    std::string name = row.currency;
    // The space goes in only when both parts exist, so a row lacking either one gets no stray gap.
    if (!name.empty() && !row.event.empty()) {
        name += ' ';
    }
    name += row.event;
    // The limit itself belongs to the rounded form: 600 seconds read "10 min" and 599 read "9:59".
    return "Next: " + name + " in " +
           (ahead < COUNTDOWN_IN_SECONDS ? countdown_text(ahead) : time_until_text(ahead));
}

} // namespace tidewell
