/*
 * Fetches the same days from the calendar site and the widget at once, the widget on a second
 * thread, and merges the rows. Each side fills only its own Side, and the thread is joined before
 * either is read, so no lock is needed. A stop request is checked first; after that, one failed
 * side still leaves the other's rows to merge, while two failed sides become one FetchError.
 */
#include "app/core/event_merge.hpp"
#include "app/core/fetch_choices.hpp"
#include "app/core/fetch_error.hpp"
#include "app/core/fetch_events.hpp"
#include "app/core/source_rows.hpp"
#include "orrery/forex_factory.hpp"
#include "orrery/scraper/request_abort.hpp"
#include "quillon/quillon.hpp"

#include <chrono>
#include <exception>
#include <thread>
#include <utility>

namespace tidewell {
namespace {

// One calendar's part of the fetch: its rows, or what stopped it.
struct Side {
    std::vector<EventRow> rows;
    // Null when the side succeeded. When set, `rows` is still empty, since the call that threw
    // never reached its assignment.
    std::exception_ptr failure;
};

struct FailureText {
    std::string message;
    std::optional<int> http_status;
};

// `failure` must not be null, as rethrow_exception requires. FetchError is caught ahead of its
// base std::exception, or its HTTP status would be lost.
FailureText failure_text(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const FetchError& error) {
        return {error.what(), error.http_status};
    } catch (const std::exception& error) {
        return {error.what(), std::nullopt};
    } catch (...) {
        return {"unknown failure", std::nullopt};
    }
}

// The days the widget is asked for so that it covers what the calendar site gives.
struct WidgetDays {
    std::string_view timeframe;
    CalendarDate start;
    CalendarDate end;
};

WidgetDays widget_days(std::string_view timeframe, CalendarDate today, CalendarDate start,
                       CalendarDate end) {
    using namespace std::chrono;
    // On Wednesday the 15th c_encoding() is 3, so the week is the 12th to the 18th; a Sunday gives
    // 0 and starts its own week.
    if (timeframe == "week") {
        // The site's week page runs from Sunday to Saturday.
        const sys_days sunday = sys_days{today} - days{weekday{sys_days{today}}.c_encoding()};
        return {SPECIFIC_KEY, CalendarDate{sunday}, CalendarDate{sunday + days{6}}};
    }
    if (timeframe == "month") {
        return {SPECIFIC_KEY, today.year() / today.month() / 1,
                CalendarDate{today.year() / today.month() / last}};
    }
    return {timeframe, start, end};
}

} // namespace

std::vector<EventRow> _fetch_both(const orrery::ForexFactory& site_client,
                                  const quillon::Quillon& widget_client, std::string_view timeframe,
                                  CalendarDate today, CalendarDate start, CalendarDate end,
                                  const FetchContext& context) {
    const WidgetDays days = widget_days(timeframe, today, start, end);
    Side site;
    Side widget;
    {
        // Each side has a client of its own, since a client keeps the failure of its last call.
        const std::jthread widget_thread([&] {
            quillon::Quillon client = widget_client;
            try {
                const orrery::scraper::AbortOn abort(context.stop);
                widget.rows = _fetch_widget_rows(client, days.timeframe, days.start, days.end);
            } catch (...) {
                // An exception leaving the thread's function would end the process through
                // std::terminate, so it is carried over to the calling thread.
                widget.failure = std::current_exception();
            }
        });
        orrery::ForexFactory client = site_client;
        try {
            const orrery::scraper::AbortOn abort(context.stop);
            site.rows = _fetch_site_rows(client, timeframe, today, start, end, context);
        } catch (...) {
            site.failure = std::current_exception();
        }
    }
    // Tested before the failures, so that a side cut short by the stop is not reported as a failed
    // fetch.
    if (context.stop.stop_requested()) {
        throw FetchCancelled();
    }
    // Both end days are kept; a row without a date cannot be placed in the range and is dropped.
    if (days.timeframe == SPECIFIC_KEY) {
        std::erase_if(widget.rows, [&](const EventRow& row) {
            return !row._date || *row._date < days.start || days.end < *row._date;
        });
    }

    if (site.failure && widget.failure) {
        const FailureText site_text = failure_text(site.failure);
        const FailureText widget_text = failure_text(widget.failure);
        throw FetchError(std::string(SITE_SOURCE_NAME) + ": " + site_text.message + "; " +
                             std::string(WIDGET_SOURCE_NAME) + ": " + widget_text.message,
                         site_text.http_status ? site_text.http_status : widget_text.http_status);
    }
    // The rows are copied here, before the merge below moves them away.
    if (context.both != nullptr) {
        *context.both = {site.rows, widget.rows, std::nullopt};
        if (site.failure) {
            context.both->failure = {std::string(SITE_SOURCE_NAME),
                                     failure_text(site.failure).message};
        } else if (widget.failure) {
            context.both->failure = {std::string(WIDGET_SOURCE_NAME),
                                     failure_text(widget.failure).message};
        }
    }
    return merge_sources(std::move(site.rows), std::move(widget.rows));
}

} // namespace tidewell
