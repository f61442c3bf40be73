// The small text readers: typed dates, year-less calendar dates, numbers and times of the
// calendar site, and both normalizers. The first byte picks the reader.
#include "app/core/rows/date_parsing.hpp"
#include "app/core/fetch/normalize.hpp"
#include "orrery/forex_factory.hpp"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The selector byte has to exist before data[0] is read. With a size of 0, size - 1 would also
    // wrap round to a huge length.
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Byte 8 gives 8 % 6 = 2, the number reader; the text starts at the second byte.
    switch (data[0] % 6) {
    case 0:
        (void)tidewell::parse_date(text);
        break;
    case 1:
        // The same selector byte also supplies the last argument, from 0 to 13: byte 79 gives 79 %
        // 6 = 1 and 79 / 6 = 13.
        for (int year : {1, 1900, 2024, 2026, 9999}) {
            (void)tidewell::_orrery_date(text, year, (data[0] / 6) % 14);
        }
        break;
    case 2:
        (void)tidewell::_format_orrery_value(
            orrery::RecordNumber{orrery::ForexFactory::convert_to_float(text)});
        break;
    case 3:
        (void)orrery::ForexFactory::convert_to_datetime(text);
        break;
    case 4: {
        // One text fills several fields, so a single input reaches the handling of each.
        orrery::CalendarRecord record;
        record.date = text;
        record.time = text;
        record.name = text;
        record.currency = text;
        record.actual = orrery::ForexFactory::convert_to_float(text);
        (void)tidewell::_normalize_orrery_event(record, {.year = 2026, .month_hint = 2});
        break;
    }
    default: {
        quillon::WidgetRecord record;
        record.date = text;
        record.event = text;
        (void)tidewell::_normalize_quillon_event(record);
    }
    }
    return 0;
}
