/*
 * Turns a request for a calendar, a time frame and perhaps dates into rows. The text form of
 * fetch_events resolves the labels and hands over to the typed form, which checks the arguments,
 * borrows or makes clients and picks a path by source and zone. A path calls a client, ends the
 * fetch if the client kept a failure, and normalizes the records, stamping each row with its zone.
 * With a chosen zone more days are asked for than wanted, and the surplus rows are dropped once
 * their zone is known.
 */
#include "app/core/fetch/fetch_events.hpp"

#include "app/core/fetch/fetch_error.hpp"
#include "app/core/fetch/normalize.hpp"
#include "app/core/fetch/source_rows.hpp"
#include "app/core/rows/date_parsing.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/day_window.hpp"
#include "app/core/zones/zone_rules.hpp"
#include "base/clock.hpp"
#include "base/text/text.hpp"
#include "orrery/forex_factory.hpp"
#include "orrery/scraper/request_abort.hpp"
#include "quillon/quillon.hpp"
#include "quillon/widget_zone.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>

namespace tidewell {
namespace {

// The clients keep their own contract (console line, empty result), but a fetch that lost a
// request must not be reported as an empty calendar: the kept failure text and status end the
// fetch, unless the request was abandoned on purpose.
template <typename Client>
void throw_if_failed(const Client& client) {
    // Only the failure of the last call is kept, so this must run after each call and before the
    // client is used again.
    if (!client.last_failure().empty()) {
        if (orrery::scraper::abort_token().stop_requested()) {
            // FetchCancelled is itself a FetchError, so a handler that treats cancelling apart
            // must catch it first.
            throw FetchCancelled();
        }
        throw FetchError(page_failure(client.last_failure_trouble(), client.last_failure(),
                                      client.last_failure_status()));
    }
}

// Ends a request before a client is called, hence no status. Being noreturn, it lets callers read
// an optional right after refusing an empty one.
[[noreturn]] void refuse(std::string message) {
    throw FetchError({FailureKind::invalid_request, std::move(message), std::nullopt});
}

// A request's checked arguments: the trimmed key, the zone its days are read in, today there,
// and the window of a "specific" request (today alone otherwise).
struct CheckedRequest {
    std::string api_key;
    // None when no zone was chosen, and also when the chosen one is not known.
    std::optional<std::string> zone;
    CalendarDate today;
    // Both days are inclusive, and start is never after end.
    CalendarDate start;
    CalendarDate end;
};

CheckedRequest checked_request(Timeframe timeframe, std::optional<CalendarDate> start_date,
                               std::optional<CalendarDate> end_date, const FetchContext& context) {
    std::string api_key = base::text::trim(context.api_key);
    if (api_key.empty()) {
        refuse("An API key is required. Add it in the Settings tab.");
    }
    // Days of the zone the user reads, when one is chosen and known.
    std::optional<std::string> zone = context.days_zone;
    // An unknown zone does not refuse the request: it goes on as if none were chosen, with the
    // computer's own today.
    if (zone && !is_known_zone(*zone)) {
        zone.reset();
    }
    const CalendarDate today = zone ? today_in_zone(*zone).value_or(base::clock::local_today())
                                    : base::clock::local_today();
    CalendarDate start = today;
    CalendarDate end = today;
    if (timeframe == Timeframe::specific) {
        // A missing start is today and a missing end is the start, so a start alone asks for one
        // day. An end alone that lies before today is refused, because the start has become today.
        start = start_date.value_or(today);
        end = end_date.value_or(start);
        if (end < start) {
            refuse("End date must be on or after start date.");
        }
    }
    return {std::move(api_key), std::move(zone), today, start, end};
}

// Both ends count as inside; a row without a date is outside whatever the window.
bool within(const EventRow& row, CalendarDate start, CalendarDate end) {
    return row._date && start <= *row._date && *row._date <= end;
}

// The calendar site's pages for today, this week and this month carry no year: take the
// reading nearest to today among last year, this year and next year (the earlier on a tie).
EventRow normalize_with_nearest_year(orrery::CalendarRecord&& record, CalendarDate today) {
    const int this_year = static_cast<int>(today.year());
    int resolved = this_year;
    // The value -1 means no reading has been found yet; real distances are 0 or more.
    long long best_distance = -1;
    // Example: with today 2 January 2026, "31 December" lies 2 days away in 2025, 363 in 2026 and
    // 728 in 2027, so 2025 is taken.
    for (const int year : {this_year - 1, this_year, this_year + 1}) {
        const auto candidate = _orrery_date(record.date, year);
        // A year that gives no date is passed over. If none gives one, the current year stands.
        if (!candidate) {
            continue;
        }
        const long long distance = std::llabs(days_between(today, *candidate));
        if (best_distance < 0 || distance < best_distance) {
            best_distance = distance;
            resolved = year;
        }
    }
    // The record is given away only here, after the loop has finished reading its date.
    return _normalize_orrery_event(std::move(record), {.year = resolved});
}

// The rows of one month page that fall on `days`. Each month has a client of its own, since a
// client keeps the failure text of its last call and months are fetched side by side.
std::vector<EventRow> fetch_site_month(const orrery::ForexFactory& client, int year, int month,
                                       DayWindow days) {
    orrery::ForexFactory month_client = client;
    orrery::CalendarResult result = month_client.get_specific_month(month, year);
    // Throws before the records are looked at, so a month that could not be loaded is not mistaken
    // for one without events.
    throw_if_failed(month_client);
    std::vector<EventRow> rows;
    for (auto& record : result.records) {
        EventRow row =
            _normalize_orrery_event(std::move(record), {.year = year, .month_hint = month});
        row.time_zone = result.time_zone;
        // A month page holds more than was asked for: for 30 January to 2 February, the January
        // page gives only its last two days.
        if (within(row, days.first, days.last)) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

} // namespace

// One fetch for each month the days touch, run through fetch_months with the caller's stop token
// and progress. The client passed in is only copied from, so its own kept failure says nothing
// about these calls.
std::vector<EventRow> _fetch_site_days(const orrery::ForexFactory& client, DayWindow days,
                                       const FetchContext& context) {
    const auto months = _months_between(days.first, days.last);
    return fetch_months(
        months.size(),
        [&](std::size_t index) {
            return fetch_site_month(client, months[index].first, months[index].second, days);
        },
        context.stop, context.month_progress);
}

// Typed dates go through the month pages and use only start and end; the other time frames use
// only today, to settle the year. Those rows are returned as the page lists them, not cut to a
// window.
std::vector<EventRow> _fetch_site_rows(orrery::ForexFactory& client, Timeframe timeframe,
                                       CalendarDate today, CalendarDate start, CalendarDate end,
                                       const FetchContext& context) {
    if (timeframe == Timeframe::specific) {
        return _fetch_site_days(client, {start, end}, context);
    }
    orrery::CalendarResult result = timeframe == Timeframe::today  ? client.get_today()
                                    : timeframe == Timeframe::week ? client.get_week()
                                                                   : client.get_month();
    // Needed before the result is read, as a failed call gives an empty result that would pass for
    // a quiet calendar.
    throw_if_failed(client);
    std::vector<EventRow> rows;
    rows.reserve(result.records.size());
    for (auto& record : result.records) {
        rows.push_back(normalize_with_nearest_year(std::move(record), today));
        rows.back().time_zone = result.time_zone;
    }
    return rows;
}

// Used both to work out which days to ask the widget for and to stamp its rows, so the two agree
// on the zone.
std::string _widget_zone(const quillon::Quillon& client) {
    return quillon::iana_zone_for_windows_name(client.timezone());
}

// The dates matter only for Timeframe::specific; otherwise the client picks the days itself. The
// rows are not cut to the window here, which is left to the caller.
std::vector<EventRow> _fetch_widget_rows(quillon::Quillon& client, Timeframe timeframe,
                                         CalendarDate start, CalendarDate end) {
    using quillon::compact_date;
    std::vector<quillon::WidgetRecord> records;
    switch (timeframe) {
    case Timeframe::today:
        records = client.today();
        break;
    case Timeframe::week:
        records = client.week();
        break;
    case Timeframe::month:
        records = client.month();
        break;
    case Timeframe::specific:
        records = client.range(compact_date(start), compact_date(end));
        break;
    }
    throw_if_failed(client);
    // The widget writes its times in the zone the address asked for.
    const std::string zone = _widget_zone(client);
    std::vector<EventRow> rows;
    rows.reserve(records.size());
    for (const auto& record : records) {
        rows.push_back(_normalize_quillon_event(record));
        rows.back().time_zone = zone;
    }
    return rows;
}

// One day of a zone can reach into the day before and the day after elsewhere, so the result may
// be wider than the days given. The caller must cut the rows back to its window.
DayWindow _site_days_covering(DayWindow days, std::string_view zone) {
    // The site states its zone only on the pages themselves: ask for what covers the days
    // whatever that zone is.
    const auto instants = instants_of(days, zone);
    // Without instants for these days the days themselves are asked for, unwidened.
    return instants ? days_in_any_zone(*instants) : days;
}

// Unlike the site's, the widget's zone is known beforehand, so the days are worked out for that
// zone alone. Example: 10 March in UTC runs from 19:00 on 9 March to 19:00 on 10 March at five
// hours behind, so 9 and 10 March are asked for.
DayWindow _widget_days_covering(DayWindow days, std::optional<std::string_view> zone,
                                std::string_view widget_zone) {
    // With no chosen zone, the days could be meant in whichever zone the site uses, so the
    // instants of all of them are covered.
    const std::optional<InstantWindow> instants =
        zone ? instants_of(days, *zone) : instants_in_any_zone(days);
    if (!instants) {
        return days;
    }
    return days_of(*instants, widget_zone).value_or(days);
}

// Both end months are included: 30 November 2025 to 2 January 2026 gives (2025, 11), (2025, 12)
// and (2026, 1). An end in an earlier month than the start gives an empty list.
std::vector<std::pair<int, int>> _months_between(CalendarDate start, CalendarDate end) {
    std::vector<std::pair<int, int>> months;
    int year = static_cast<int>(start.year());
    int month = static_cast<int>(static_cast<unsigned>(start.month()));
    const int last_year = static_cast<int>(end.year());
    const int last_month = static_cast<int>(static_cast<unsigned>(end.month()));
    // Pairs compare by year first, then month, so December 2025 comes before January 2026.
    while (std::pair(year, month) <= std::pair(last_year, last_month)) {
        months.emplace_back(year, month);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return months;
}

// The time frame is resolved before the source, because checking the key and dates depends on it.
std::vector<EventRow> fetch_events(std::string_view source, std::string_view timeframe,
                                   std::optional<CalendarDate> start_date,
                                   std::optional<CalendarDate> end_date,
                                   const FetchContext& context) {
    const std::optional<Timeframe> frame = timeframe_keyed(timeframe);
    if (!frame) {
        refuse("Unsupported timeframe: " + std::string(timeframe));
    }
    const std::optional<Source> chosen = source_named(source);
    if (!chosen) {
        // The key and the dates are told about first.
        (void)checked_request(*frame, start_date, end_date, context);
        refuse("Unknown event source: " + std::string(source));
    }
    return fetch_events(*chosen, *frame, start_date, end_date, context);
}

std::vector<EventRow> fetch_events(Source chosen, Timeframe timeframe,
                                   std::optional<CalendarDate> start_date,
                                   std::optional<CalendarDate> end_date,
                                   const FetchContext& context) {
    // Comes before a client is made or given the key, so a refused request leaves the context's
    // clients untouched.
    const CheckedRequest checked = checked_request(timeframe, start_date, end_date, context);
    const std::string& api_key = checked.api_key;
    const std::optional<std::string>& zone = checked.zone;
    const CalendarDate today = checked.today;
    const CalendarDate start = checked.start;
    const CalendarDate end = checked.end;
    // The context's clients, or ones made for this call.
    std::unique_ptr<orrery::ForexFactory> own_site_client;
    // These own the clients made here, so the references handed out below last until the function
    // returns.
    std::unique_ptr<quillon::Quillon> own_widget_client;
    // Called only on the paths that need this client, and once per fetch: with no client in the
    // context, a second call would replace the first and leave its reference dangling. A client
    // lent by the context stays the caller's but keeps the key set here.
    const auto site_client = [&]() -> orrery::ForexFactory& {
        orrery::ForexFactory* client = context.orrery_client;
        if (client == nullptr) {
            own_site_client =
                std::make_unique<orrery::ForexFactory>(api_key, 0, true, context.endpoints);
            client = own_site_client.get();
        }
        client->api_key(api_key);
        return *client;
    };
    // Works like site_client; a widget client made here starts in the default zone, whereas a lent
    // one keeps its own.
    const auto widget_client = [&]() -> quillon::Quillon& {
        quillon::Quillon* client = context.quillon_client;
        if (client == nullptr) {
            own_widget_client = std::make_unique<quillon::Quillon>(
                api_key, std::string(quillon::DEFAULT_TIMEZONE), context.endpoints);
            client = own_widget_client.get();
        }
        client->api_key(api_key);
        return *client;
    };

    std::vector<EventRow> rows;
    const DayWindow window = timeframe_days(timeframe, today, start, end);
    if (chosen == Source::both) {
        // No abort scope is opened here, since _fetch_both opens one in each of the two threads it
        // fetches on.
        rows = _fetch_both(site_client(), widget_client(), timeframe, today, window, zone, context);
    } else if (zone) {
        // Must be in place before the first request and lasts to the end of the branch, so that a
        // stop reaches requests under way.
        const orrery::scraper::AbortOn abort(context.stop);
        if (chosen == Source::calendar_site) {
            rows = _fetch_site_days(site_client(), _site_days_covering(window, *zone), context);
        } else {
            quillon::Quillon& client = widget_client();
            const DayWindow asked = _widget_days_covering(window, *zone, _widget_zone(client));
            // Asked for as a range of dates even for today or this week, whose days are those of
            // the chosen zone and not of the widget's.
            rows = _fetch_widget_rows(client, Timeframe::specific, asked.first, asked.last);
        }
    } else if (chosen == Source::calendar_site) {
        const orrery::scraper::AbortOn abort(context.stop);
        rows = _fetch_site_rows(site_client(), timeframe, today, start, end, context);
    } else {
        const orrery::scraper::AbortOn abort(context.stop);
        rows = _fetch_widget_rows(widget_client(), timeframe, start, end);
    }

    // A stop can arrive after the last request has succeeded, when no failure is left to tell of
    // it; the rows are then dropped as well.
    if (context.stop.stop_requested()) {
        throw FetchCancelled();
    }
    // _fetch_both has already cut its rows to the window. A relative time frame without a chosen
    // zone passes both branches and keeps the rows as the calendar gave them.
    if (zone && chosen != Source::both) {
        rows = rows_within(std::move(rows), window, *zone);
    } else if (timeframe == Timeframe::specific && chosen != Source::both) {
        // Compares the dates as written, with no zone involved; rows without a date go too.
        std::erase_if(rows, [&](const EventRow& row) { return !within(row, start, end); });
    }
    return rows;
}

} // namespace tidewell
