/*
 * Gathers an indicator's newest releases and surprise sums through an archive opened for this call
 * alone. Each step needs the one before it, so a missing archive or an unknown indicator returns
 * the slice as it stands.
 */
#include "app/core/history/history_slice.hpp"

namespace tidewell::history {

IndicatorSlice read_indicator_slice(const std::filesystem::path& file, std::string_view source,
                                    const EventRow& row, std::size_t count) {
    IndicatorSlice slice;
    OpenedArchive opened = Archive::open_for_reading(file);
    if (!opened.archive) {
        return slice;
    }
    slice.indicator = opened.archive->indicator_of(source, row, Archive::ReleaseCount::skipped);
    if (!slice.indicator) {
        return slice;
    }
    slice.surprises = opened.archive->surprise_sums(slice.indicator->id);
    // One more than asked tells whether there are older ones.
    slice.releases =
        opened.archive->releases(slice.indicator->id, ReleaseOrder::newest_first, count + 1);
    // With a count of 500, a 501st release read is the oldest: it is dropped and only sets the
    // flag.
    if (slice.releases.size() > count) {
        slice.releases.pop_back();
        slice.older = true;
    }
    return slice;
}

} // namespace tidewell::history
