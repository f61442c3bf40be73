/*
 * Builds one HTML calendar page from generated sample events. The events of the requested days are
 * fetched once and used twice: the state script in the head carries them all, while the table in
 * the body draws them day by day and may leave later rows blank. The cell helpers each return one
 * finished table cell, and event_row joins them in column order. Rows and state entries are tied
 * together by the event's place in the list, counted from 1.
 */
#include "sample_pages/calendar_site_page.hpp"

#include "sample_pages/calendar_site_state.hpp"
#include "sample_pages/markup_text.hpp"
#include "sample_pages/page_zone.hpp"

#include <algorithm>
#include <optional>

namespace tidewell::sample {

namespace {

using namespace std::chrono;

std::string date_markup(year_month_day day) {
    return calendar_date_markup(day);
}

std::string time_text(const Release& release) {
    return calendar_time_text(release);
}

// Browsers draw the first rows of a long view and leave blank rows for the others.
constexpr std::size_t drawn_rows_of_long_views = 20;

// Carries neither an event id nor a date text, so a reader of the page can learn about such an
// event only from the state script.
const char* const placeholder_row =
    "<tr class=\"calendar__row\"><td class=\"calendar__cell calendar__date\"><!----></td> <td "
    "colspan=\"10\" class=\"calendar__cell calendar__cell--blank\">&nbsp;</td></tr>\n";

// Without a value the cell stays empty, which means the time of the row above still holds. A colon
// marks a clock time such as "8:30am", which gets its own span; words such as "All Day" stand
// directly in the cell.
std::string time_cell(const std::optional<std::string>& shown) {
    std::string cell = R"(<td class="calendar__cell calendar__time">)";
    if (shown && shown->find(':') != std::string::npos) {
        cell += "<div><!----> <!----><span>" + *shown + "</span></div>";
    } else if (shown) {
        cell += *shown;
    }
    return cell + "</td>";
}

// The site writes the impact span with a title and, on some rows, without one.
std::string impact_cell(Impact impact, bool with_title) {
    struct Look {
        std::string_view title;
        std::string_view icon;
    };
    // Holiday leaves the switch and takes the return below it, which also covers a value outside
    // the enumeration.
    const Look look = [impact]() -> Look {
        switch (impact) {
        case Impact::high:
            return {"High Impact Expected", "red"};
        case Impact::medium:
            return {"Medium Impact Expected", "ora"};
        case Impact::low:
            return {"Low Impact Expected", "yel"};
        case Impact::holiday:
            break;
        }
        return {"Non-Economic", "gra"};
    }();
    // The text ends with a space, which keeps the title apart from the class attribute that
    // follows it.
    const std::string title =
        with_title ? R"(title=")" + std::string(look.title) + R"(" )" : std::string();
    return R"(<td class="calendar__cell calendar__impact"><span )" + title +
           R"(class="icon icon--ff-impact-)" + std::string(look.icon) + R"("></span></td>)";
}

// An event without an actual value gets an empty cell with no span. An outcome that is neither
// better nor worse still gets a span, with an empty class.
std::string actual_cell(const SampleEvent& event) {
    std::string cell = R"(<td class="calendar__cell calendar__actual">)";
    if (!event.actual.empty()) {
        const std::string_view look = event.outcome == Outcome::better  ? "better"
                                      : event.outcome == Outcome::worse ? "worse"
                                                                        : "";
        cell += "<!----><span class=\"" + std::string(look) + "\">" + escape_html(event.actual) +
                "</span><!---->";
    }
    return cell + "</td>";
}

// For a revised value the cell shows `previous`, the new figure, and the title names the old one:
// with `revised_from` "1.1%" and `previous` "1.2%" the row reads 1.2% under the title "Revised
// from 1.1%".
std::string previous_cell(const SampleEvent& event) {
    std::string cell = R"(<td class="calendar__cell calendar__previous">)";
    if (event.revised_from) {
        cell += R"(<span title="Revised from )" + escape_html(*event.revised_from) +
                R"(" class="revised">)" + escape_html(event.previous) +
                R"(<img src="images/calendar/revised.svg" width="5" height="7" alt=""></span>)";
    } else {
        cell += "<span>" + escape_html(event.previous) + "</span>";
    }
    return cell + "</td>";
}

// `day_rows` is the number of rows of the day on its first row, and 0 on the others.
std::string event_row(const SampleEvent& event, std::size_t event_number, std::size_t day_rows,
                      const std::optional<std::string>& shown_time) {
    // The pointer is followed unchecked, so each event must refer to a release that is still
    // alive.
    const Release& release = *event.release;
    std::string row = "<tr data-event-id=\"" + std::to_string(event_number) +
                      "\" class=\"calendar__row" + (day_rows > 0 ? " calendar__row--new-day" : "") +
                      "\">";
    // `day_rows` serves both as the mark of a day's first row and as the height of its date cell:
    // with 3 events the first row gets rowspan 3 and the other two have no date cell.
    if (day_rows > 0) {
        row += R"(<td class="calendar__cell calendar__date" rowspan=")" + std::to_string(day_rows) +
               R"("><span class="date">)" + date_markup(event.day) + "</span></td>";
    }
    row += time_cell(shown_time);
    row += R"(<td class="calendar__cell calendar__currency"><abbr title=")" +
           escape_html(release.currency_name) + R"("><span translate="no" class="">)" +
           escape_html(release.currency) + "</span></abbr></td>";
    // Rows 3, 6, 9 and so on lose the title, so a page with three or more drawn rows has both
    // forms of the impact span.
    row += impact_cell(release.impact, event_number % 3 != 0);
    row += R"(<td colspan="1" class="calendar__cell calendar__event event">)"
           R"(<div class="calendar__event-wrapper"><span class="calendar__event-title">)" +
           escape_html(release.title) + "</span></div></td>";
    row += R"(<td class="calendar__cell calendar__detail"><a title="Open Detail" )"
           R"(class="calendar__detail-link"></a></td>)";
    row += actual_cell(event);
    row += R"(<td class="calendar__cell calendar__forecast"><span>)" + escape_html(event.forecast) +
           "</span></td>";
    row += previous_cell(event);
    row += R"(<td class="calendar__cell calendar__graph"><!----></td>)";
    return row + "</tr>\n";
}

} // namespace

std::string calendar_site_page(DaySpan days, year_month_day today,
                               std::span<const OneOffRelease> one_off) {
    const auto events = sample_events(days, today, one_off);
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<title>Forex Factory | Forex Calendar</title>\n" +
                       calendar_zone_script(sample_zone, days.first) +
                       calendar_state_script(events) + "</head>\n<body>\n" +
                       calendar_zone_print_header(sample_zone, days.first) +
                       "\n"
                       "<section class=\"sidebar\"><div class=\"sidebar__module\">"
                       "<h3>Calendar</h3><p>Sample calendar for development.</p></div>"
                       "</section>\n<section class=\"content calendar\">\n"
                       "<table class=\"calendar__table\">\n<thead><tr class=\"calendar__header\">"
                       "<th>Date</th><th>Time</th><th>Cur.</th><th>Impact</th><th>Event</th>"
                       "<th></th><th>Actual</th><th>Forecast</th><th>Previous</th><th>Graph</th>"
                       "</tr></thead>\n";
    std::size_t index = 0;
    // Each pass writes one day as its own table body. With 3 events on the first day and 2 on the
    // second, `index` goes 0, 3, 5. This relies on the events of a day standing next to each
    // other; a day split in two would get two bodies.
    while (index < events.size()) {
        const auto day = events[index].day;
        const auto day_end = static_cast<std::size_t>(
            std::find_if(events.begin() + static_cast<std::ptrdiff_t>(index), events.end(),
                         [day](const SampleEvent& event) { return event.day != day; }) -
            events.begin());
        page += "<tbody>\n<tr class=\"calendar__row calendar__row--day-breaker\">"
                "<td colspan=\"10\" class=\"calendar__cell\">" +
                date_markup(day) + "</td></tr>\n";
        // Starts empty for each day, so a day's first row shows its time even when the day before
        // ended on the same one.
        std::optional<std::string> previous_time;
        for (std::size_t row = index; row < day_end; ++row) {
            const std::string this_time = time_text(*events[row].release);
            // Times 8:30am, 8:30am, 10:00am are shown as 8:30am, nothing, 10:00am.
            const std::optional<std::string> shown =
                this_time == previous_time ? std::nullopt : std::optional{this_time};
            const std::size_t day_rows = row == index ? day_end - index : 0;
            const bool long_view = days.first != days.last;
            // `row` counts through the whole page, not within a day: the 20th event (row 19) is
            // drawn and the 21st is blank. A day that starts after that point has its date in the
            // day-breaker row alone. Pages of a single day are drawn in full.
            if (long_view && row >= drawn_rows_of_long_views) {
                page += placeholder_row;
            } else {
                // `row + 1` must stay equal to the id that calendar_state_script gives the same
                // event.
                page += event_row(events[row], row + 1, day_rows, shown);
            }
            previous_time = this_time;
        }
        page += "</tbody>\n";
        index = day_end;
    }
    page += "</table>\n</section>\n</body>\n</html>\n";
    return page;
}

} // namespace tidewell::sample
