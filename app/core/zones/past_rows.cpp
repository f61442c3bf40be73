#include "app/core/zones/past_rows.hpp"

namespace tidewell {

bool row_is_past(const EventRow& row, const RowTiming& timing, std::chrono::sys_seconds now,
                 CalendarDate today) {
    if (timing.release) {
        return *timing.release < now;
    }
    return row._date && std::chrono::sys_days{*row._date} < std::chrono::sys_days{today};
}

const std::vector<bool>& PastFlags::at(std::uint64_t rows_version,
                                       const std::vector<EventRow>& rows,
                                       const std::vector<RowTiming>& timings,
                                       std::chrono::sys_seconds now, CalendarDate today) {
    // A row turns past once `now` is after its moment; until the earliest moment still to come
    // is passed no flag changes, and rows without a moment change only with the day.
    const bool kept =
        version_ == rows_version && today_ == today && now >= since_ && (!until_ || now <= *until_);
    if (kept) {
        return flags_;
    }
    version_ = rows_version;
    today_ = today;
    since_ = now;
    until_.reset();
    flags_.assign(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        flags_[i] = row_is_past(rows[i], timings[i], now, today);
        const auto& release = timings[i].release;
        if (release && !flags_[i] && (!until_ || *release < *until_)) {
            until_ = *release;
        }
    }
    return flags_;
}

} // namespace tidewell
