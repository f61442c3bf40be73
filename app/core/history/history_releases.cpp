/*
 * Stores the releases of a fetch in the releases table and reads them back in order of moment. A
 * row is reduced to a key, looked up under it, if need be matched to a release of the same date
 * under the other kind of key, and then inserted or updated in one statement. The writer remembers
 * across calls which ids it has written and added, and these decide later matches and results, so
 * one writer serves one fetch. Reading rebuilds the release and the row inside it from columns
 * taken by position.
 */
#include "app/core/history/history_releases.hpp"

#include "app/core/rows/date_parsing.hpp"
#include "app/core/rows/shown_values.hpp"
#include "app/core/rows/value_order.hpp"
#include "app/core/zones/release_moment.hpp"

#include <sqlite3.h>
#include <string>

namespace tidewell::history {
namespace {

using sqlite_db::Statement;

std::int64_t seconds(std::chrono::sys_seconds moment) {
    return moment.time_since_epoch().count();
}

std::chrono::sys_seconds moment_of(std::int64_t value) {
    return std::chrono::sys_seconds{std::chrono::seconds{value}};
}

// The number is parsed from the text as shown, not from the row's text. A missing published text
// becomes empty, which given and shown_value take as not published. The column must be one the row
// knows, as its field is dereferenced directly.
ArchivedValue value_of(const EventRow& row, std::string_view column) {
    ArchivedValue value;
    value.text = *row.field(column);
    value.published = std::string(published_value(row, column).value_or(""));
    value.number = value_number(shown_value(row, column));
    return value;
}

// Decides parameters 24 to 26 of the upsert: a value with neither text leaves the archived one in
// place.
bool given(const ArchivedValue& value) {
    return !value.text.empty() || !value.published.empty();
}

// Where a release sorts among its indicator's.
std::int64_t sort_moment(const EventRow& row, const RowTiming& timing) {
    // A known instant sorts as itself. Otherwise the date and clock time are read as if in UTC: a
    // release at 08:30 sorts 30600 seconds after midnight, and one without a clock time at
    // midnight itself, ahead of the timed ones.
    if (timing.release) {
        return seconds(*timing.release);
    }
    std::chrono::sys_seconds moment{std::chrono::sys_days{*row._date}};
    if (timing.clock_time) {
        moment += timing.clock_time->since_midnight;
    }
    return seconds(moment);
}

// The result is stored in the moment column and compared by the unique index, so a change of
// format would make archived releases look new. The prefix keeps the two kinds apart.
std::string key_of_release(const EventRow& row, const RowTiming& timing) {
    if (timing.release) {
        return "utc " + std::to_string(seconds(*timing.release));
    }
    return "at " + row.date + ' ' + row.time;
}

// A value's three columns from parameter `first` on: text, published text (null when it is the
// text itself) and number.
void bind_value(Statement& statement, int first, const ArchivedValue& value) {
    statement.bind(first, value.text);
    // Two empty texts are equal too and store null. An empty published text beside a filled text
    // is stored as an empty string, so that read_value brings it back empty and not as a copy of
    // the text.
    if (value.published == value.text) {
        statement.bind(first + 1, std::nullopt);
    } else {
        statement.bind(first + 1, value.published);
    }
    statement.bind(first + 2, value.number);
}

// The reverse of bind_value: a null published text stands for the text itself. The three columns
// must follow each other in the query, in the order text, published text, number.
ArchivedValue read_value(const Statement& statement, int first) {
    ArchivedValue value;
    value.text = statement.text(first);
    value.published = statement.is_null(first + 1) ? value.text : statement.text(first + 1);
    value.number = statement.optional_real(first + 2);
    return value;
}

// A release fetched again takes the row's texts; the columns of a value that the row gives
// (?24 actual, ?25 consensus, ?26 previous) take the row's; the first previous value is set
// once, when it is first given. Its instant and place in order follow from its moment and stay.
// A release the fetch would leave as it is is not written at all (no page of the file touched,
// no trigger fired, its last fetch time kept), and then no id comes back.
constexpr const char* UPSERT = R"sql(
INSERT INTO releases (indicator, moment, date, time, time_zone, utc, untimed, event, country,
    currency, impact, outcome, actual, actual_published, actual_number, consensus,
    consensus_published, consensus_number, previous, previous_published, previous_number,
    first_previous, first_previous_published, first_previous_number, sort_at, first_fetched,
    last_fetched)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19,
    ?20, ?21, ?19, ?20, ?21, ?22, ?23, ?23)
ON CONFLICT (indicator, moment) DO UPDATE SET
    date = excluded.date, time = excluded.time, time_zone = excluded.time_zone,
    untimed = excluded.untimed, event = excluded.event, country = excluded.country,
    currency = excluded.currency, last_fetched = excluded.last_fetched,
    impact = iif(excluded.impact = '', impact, excluded.impact),
    outcome = iif(?24, excluded.outcome, outcome),
    actual = iif(?24, excluded.actual, actual),
    actual_published = iif(?24, excluded.actual_published, actual_published),
    actual_number = iif(?24, excluded.actual_number, actual_number),
    consensus = iif(?25, excluded.consensus, consensus),
    consensus_published = iif(?25, excluded.consensus_published, consensus_published),
    consensus_number = iif(?25, excluded.consensus_number, consensus_number),
    previous = iif(?26, excluded.previous, previous),
    previous_published = iif(?26, excluded.previous_published, previous_published),
    previous_number = iif(?26, excluded.previous_number, previous_number),
    first_previous = iif(?26 AND first_previous = '' AND coalesce(first_previous_published, '') = '',
        excluded.previous, first_previous),
    first_previous_published = iif(?26 AND first_previous = ''
        AND coalesce(first_previous_published, '') = '', excluded.previous_published,
        first_previous_published),
    first_previous_number = iif(?26 AND first_previous = ''
        AND coalesce(first_previous_published, '') = '', excluded.previous_number,
        first_previous_number)
WHERE (date, time, time_zone, untimed, event, country, currency)
        IS NOT (excluded.date, excluded.time, excluded.time_zone, excluded.untimed,
                excluded.event, excluded.country, excluded.currency)
    OR (excluded.impact <> '' AND impact IS NOT excluded.impact)
    OR (?24 AND (outcome, actual, actual_published, actual_number)
        IS NOT (excluded.outcome, excluded.actual, excluded.actual_published,
                excluded.actual_number))
    OR (?25 AND (consensus, consensus_published, consensus_number)
        IS NOT (excluded.consensus, excluded.consensus_published, excluded.consensus_number))
    OR (?26 AND ((previous, previous_published, previous_number)
        IS NOT (excluded.previous, excluded.previous_published, excluded.previous_number)
        OR (first_previous = '' AND coalesce(first_previous_published, '') = '')))
RETURNING id
)sql";

// The release of an indicator at a moment, through the unique index.
constexpr const char* EXISTING = "SELECT id FROM releases WHERE indicator = ?1 AND moment = ?2";

// The releases of an indicator on a date, found through the order index: whatever its zone, a
// release on date D sorts within a day of D's midnight in UTC.
constexpr const char* SAME_DAY = R"sql(
SELECT id, moment FROM releases
WHERE indicator = ?1 AND sort_at BETWEEN ?3 - 86400 AND ?3 + 172800 AND date = ?2
LIMIT 2
)sql";

// With OR IGNORE the release stays as it is when its indicator already has one at the new moment,
// where a plain update would fail on the unique index.
constexpr const char* REKEY = R"sql(
UPDATE OR IGNORE releases SET moment = ?2, utc = ?3, sort_at = ?4 WHERE id = ?1
)sql";

// Relies on the prefix that key_of_release gives to known instants.
bool timed_key(std::string_view key) {
    return key.starts_with("utc ");
}

} // namespace

// Shares key_of_release with the writer, so a key computed here equals the one stored for the same
// row.
std::string release_key(const EventRow& row) {
    return key_of_release(row, row_timing(row));
}

// Must be built before the fetch's first write, because the highest id is read here once. SQLite
// normally numbers a new row one past the highest: if that is 41, the first new release gets 42
// and counts as added, while a write to id 40 is an update. An empty table gives 0.
ReleaseWriter::ReleaseWriter(sqlite_db::Connection& db, std::int64_t now)
    : upsert_(db, UPSERT)
    , same_day_(db, SAME_DAY)
    , rekey_(db, REKEY)
    , existing_(db, EXISTING)
    , now_(now)
    , last_id_before_(db.integer_of("SELECT coalesce(max(id), 0) FROM releases")) {}

// The order of steps matters. The lookup decides whether another release may be taken over, and
// the take-over must come before the upsert, so that the insert then conflicts with the moved
// release and updates it. Whether the release was changed or not, its id ends up in written_,
// which keeps later rows of the fetch from taking it over.
ReleaseWrite ReleaseWriter::write(std::int64_t indicator, const EventRow& row) {
    const RowTiming timing = row_timing(row);
    const ArchivedValue actual = value_of(row, "Actual");
    const ArchivedValue consensus = value_of(row, "Consensus");
    const ArchivedValue previous = value_of(row, "Previous");
    const std::string key = key_of_release(row, timing);
    // A release the archive has by this moment is the row's: no other release takes it over.
    const std::optional<std::int64_t> existing = release_id(indicator, key);
    // Without this step, a release archived as "at 2024-03-05 Tentative" would get a second entry
    // once its instant is known.
    if (!existing) {
        take_over_other_kind(indicator, row, timing, key);
    }
    upsert_.bind(1, indicator)
        .bind(2, key)
        .bind(3, row.date)
        .bind(4, row.time)
        .bind(5, row.time_zone)
        .bind(6, timing.release ? std::optional(seconds(*timing.release)) : std::nullopt)
        .bind(7, row.untimed)
        .bind(8, row.event)
        .bind(9, row.country)
        .bind(10, row.currency)
        .bind(11, label_of(row.impact))
        .bind(12, label_of(row.outcome));
    // Each call fills three parameters: 13 to 15, 16 to 18 and 19 to 21. On insert the last three
    // also give the first previous value.
    bind_value(upsert_, 13, actual);
    bind_value(upsert_, 16, consensus);
    bind_value(upsert_, 19, previous);
    // On insert the fetch time fills both first_fetched and last_fetched; an update moves only
    // last_fetched.
    upsert_.bind(22, sort_moment(row, timing))
        .bind(23, now_)
        .bind(24, given(actual))
        .bind(25, given(consensus))
        .bind(26, given(previous));
    // No row comes back when the conflict clause found nothing to change. The id must then be
    // looked up, and again if the first lookup found none, since the take-over may have moved a
    // release to this key in between.
    if (!upsert_.step()) {
        upsert_.reset();
        const std::optional<std::int64_t> kept = existing ? existing : release_id(indicator, key);
        if (!kept) {
            throw sqlite_db::Error(SQLITE_ERROR, "a release was neither written nor found");
        }
        written_.insert(*kept);
        return ReleaseWrite::unchanged;
    }
    // Read before the reset, which ends the statement's current row.
    const std::int64_t id = upsert_.integer(0);
    upsert_.reset();
    written_.insert(id);
    // A release new to the archive has an id past those it had; the same release twice in
    // one fetch is new once.
    return id > last_id_before_ && added_.insert(id).second ? ReleaseWrite::added
                                                            : ReleaseWrite::updated;
}

// The reset comes before the return because SQLite refuses new bindings on a statement still in
// the middle of a read.
std::optional<std::int64_t> ReleaseWriter::release_id(std::int64_t indicator,
                                                      const std::string& key) {
    existing_.bind(1, indicator).bind(2, key);
    std::optional<std::int64_t> id;
    if (existing_.step()) {
        id = existing_.integer(0);
    }
    existing_.reset();
    return id;
}

// Moves an archived release to the row's key when only the kind of key differs. For example, "at
// 2024-03-05 Tentative" becomes "utc 1709645400" when the row now says 08:30 in New York, which is
// 13:30 UTC that day. It works the other way round as well, when the clock time is lost.
void ReleaseWriter::take_over_other_kind(std::int64_t indicator, const EventRow& row,
                                         const RowTiming& timing, const std::string& key) {
    // Without a parsed date there is no midnight to centre the search on.
    if (!row._date) {
        return;
    }
    same_day_.bind(1, indicator)
        .bind(2, row.date)
        .bind(3, seconds(std::chrono::sys_seconds{std::chrono::sys_days{*row._date}}));
    // The query returns at most two rows, enough to tell a single candidate from several. A second
    // row overwrites the first here, but then the count is 2 and the value goes unused.
    std::optional<std::pair<std::int64_t, std::string>> only;
    int found = 0;
    while (same_day_.step()) {
        ++found;
        only.emplace(same_day_.integer(0), same_day_.text(1));
    }
    same_day_.reset();
    // The count is tested first because nothing is held when no row was found. Two releases on the
    // date leave it open which one is meant; a key of the same kind names a different moment; and
    // an id already written belongs to another row of this fetch.
    if (found != 1 || timed_key(only->second) == timed_key(key) || written_.contains(only->first)) {
        return;
    }
    // The moment, instant and sort place change together. The upsert that follows leaves the last
    // two alone, so they have to be set here; the instant becomes null when the clock time is
    // lost.
    rekey_.bind(1, only->first)
        .bind(2, key)
        .bind(3, timing.release ? std::optional(seconds(*timing.release)) : std::nullopt)
        .bind(4, sort_moment(row, timing));
    rekey_.step();
    rekey_.reset();
}

// Holds one release at a time, so a long history need not fit in memory. The callback runs while
// the query is still open, so changing the releases table from it can affect the rows still to
// come.
void each_release(sqlite_db::Connection& db, std::int64_t indicator, ReleaseOrder order,
                  std::optional<std::size_t> limit,
                  const std::function<void(ArchivedRelease&&)>& each) {
    // SQL cannot bind a sort direction as a parameter, so one of two fixed words is put into the
    // text. The id takes the same direction, which settles ties on sort_at and makes one order the
    // exact reverse of the other.
    const char* direction = order == ReleaseOrder::oldest_first ? "ASC" : "DESC";
    // The calendar's id of the indicator, the same in all its releases: read once, not joined.
    Statement id_query(db, "SELECT calendar_id FROM indicators WHERE id = ?1");
    id_query.bind(1, indicator);
    // An indicator that is not found leaves the calendar id empty instead of failing.
    const std::string calendar_id = id_query.step() ? id_query.text(0) : std::string();
    // The reads below go by position: the four values start at columns 10, 13, 16 and 19, and the
    // fetch times are 22 and 23. A column added in the middle shifts those after it.
    Statement statement(
        db, std::string("SELECT r.date, r.time, r.time_zone, r.utc, r.untimed, r.event, "
                        "r.country, r.currency, r.impact, r.outcome, r.actual, "
                        "r.actual_published, r.actual_number, r.consensus, "
                        "r.consensus_published, r.consensus_number, r.previous, "
                        "r.previous_published, r.previous_number, r.first_previous, "
                        "r.first_previous_published, r.first_previous_number, "
                        "r.first_fetched, r.last_fetched "
                        "FROM releases r WHERE r.indicator = ?1 ORDER BY r.sort_at ") +
                direction + ", r.id " + direction + " LIMIT ?2");
    statement.bind(1, indicator);
    // SQLite takes a negative limit as no limit.
    statement.bind(2, limit ? static_cast<std::int64_t>(*limit) : std::int64_t{-1});
    while (statement.step()) {
        ArchivedRelease release;
        EventRow& row = release.row;
        row.date = statement.text(0);
        row._date = parse_date_with_format(row.date, "%Y-%m-%d");
        row.time = statement.text(1);
        row.time_zone = statement.text(2);
        // Null for a release stored without a known instant; release.utc then stays unset.
        if (const auto utc = statement.optional_integer(3)) {
            release.utc = moment_of(*utc);
        }
        row.untimed = statement.integer(4) != 0;
        row.event = statement.text(5);
        row.country = statement.text(6);
        row.currency = statement.text(7);
        row.impact = impact_labelled(statement.text(8));
        row.outcome = outcome_labelled(statement.text(9));
        release.actual = read_value(statement, 10);
        release.consensus = read_value(statement, 13);
        release.previous = read_value(statement, 16);
        release.first_previous = read_value(statement, 19);
        release.first_fetched = moment_of(statement.integer(22));
        release.last_fetched = moment_of(statement.integer(23));
        row.indicator_id = calendar_id;
        // The row repeats the texts held in release, so that code given only the row finds them
        // too.
        row.actual = release.actual.text;
        row.consensus = release.consensus.text;
        row.previous = release.previous.text;
        row.published_actual = release.actual.published;
        row.published_consensus = release.consensus.published;
        row.published_previous = release.previous.published;
        each(std::move(release));
    }
}

// Collects the whole result in memory, moving each release rather than copying it.
std::vector<ArchivedRelease> read_releases(sqlite_db::Connection& db, std::int64_t indicator,
                                           ReleaseOrder order, std::optional<std::size_t> limit) {
    std::vector<ArchivedRelease> found;
    each_release(db, indicator, order, limit,
                 [&found](ArchivedRelease&& release) { found.push_back(std::move(release)); });
    return found;
}

} // namespace tidewell::history
