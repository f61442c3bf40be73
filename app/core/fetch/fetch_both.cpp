#include "app/core/zones/day_window.hpp"
#include "app/core/fetch/event_merge.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/fetch/fetch_error.hpp"
#include "app/core/fetch/fetch_events.hpp"
#include "app/core/fetch/source_rows.hpp"
#include "orrery/forex_factory.hpp"
#include "orrery/scraper/request_abort.hpp"
#include "quillon/quillon.hpp"

#include <exception>
#include <thread>
#include <utility>

namespace tidewell {
namespace {

// One calendar's part of the fetch: its rows, or what stopped it.
struct Side {
    std::vector<EventRow> rows;
    std::exception_ptr failure;
};

// What stopped one side; anything that is no FetchError is unexpected.
FetchFailure failure_of(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const FetchError& error) {
        return error.failure();
    } catch (const std::exception& error) {
        return {FailureKind::unexpected, error.what(), std::nullopt};
    } catch (...) {
        return {FailureKind::unexpected, "unknown failure", std::nullopt};
    }
}

// The zone the calendar site's rows are written in: the first its rows name; none when the
// site gave no rows or its page states no zone.
std::optional<std::string> site_zone(const std::vector<EventRow>& rows) {
    for (const EventRow& row : rows) {
        if (!row.time_zone.empty()) {
            return row.time_zone;
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<EventRow> _fetch_both(const orrery::ForexFactory& site_client,
                                  const quillon::Quillon& widget_client, Timeframe timeframe,
                                  CalendarDate today, DayWindow window,
                                  const std::optional<std::string>& zone,
                                  const FetchContext& context) {
    const std::string widget_zone = _widget_zone(widget_client);
    const DayWindow widget_days = _widget_days_covering(
        window, zone ? std::optional<std::string_view>(*zone) : std::nullopt, widget_zone);
    Side site;
    Side widget;
    {
        // Each side has a client of its own, since a client keeps the failure of its last call.
        const std::jthread widget_thread([&] {
            quillon::Quillon client = widget_client;
            try {
                const orrery::scraper::AbortOn abort(context.stop);
                widget.rows = _fetch_widget_rows(client, Timeframe::specific, widget_days.first,
                                                 widget_days.last);
            } catch (...) {
                widget.failure = std::current_exception();
            }
        });
        orrery::ForexFactory client = site_client;
        try {
            const orrery::scraper::AbortOn abort(context.stop);
            site.rows = zone ? _fetch_site_days(client, _site_days_covering(window, *zone), context)
                             : _fetch_site_rows(client, timeframe, today, window.first, window.last,
                                                context);
        } catch (...) {
            site.failure = std::current_exception();
        }
    }
    if (context.stop.stop_requested()) {
        throw FetchCancelled();
    }
    // Without a chosen zone the window holds the calendar site's days; when its zone is not
    // known, the widget's own days are the best reading left.
    const std::string window_zone = zone.value_or(site_zone(site.rows).value_or(widget_zone));
    site.rows = rows_within(std::move(site.rows), window, window_zone);
    widget.rows = rows_within(std::move(widget.rows), window, window_zone);

    if (site.failure && widget.failure) {
        const FetchFailure site_failure = failure_of(site.failure);
        const FetchFailure widget_failure = failure_of(widget.failure);
        // The kind and status of the side the service answered, the calendar site's first.
        const FetchFailure& told =
            site_failure.status || !widget_failure.status ? site_failure : widget_failure;
        throw FetchError({told.kind,
                          std::string(SITE_SOURCE_NAME) + ": " + site_failure.message + "; " +
                              std::string(WIDGET_SOURCE_NAME) + ": " + widget_failure.message,
                          told.status});
    }
    if (context.both != nullptr) {
        *context.both = {site.rows, widget.rows, std::nullopt};
        if (site.failure) {
            context.both->failure = {std::string(SITE_SOURCE_NAME),
                                     failure_of(site.failure).message};
        } else if (widget.failure) {
            context.both->failure = {std::string(WIDGET_SOURCE_NAME),
                                     failure_of(widget.failure).message};
        }
    }
    return merge_sources(std::move(site.rows), std::move(widget.rows));
}

} // namespace tidewell
