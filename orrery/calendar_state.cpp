/*
 * Pulls days and their events out of script text without building a JSON tree first. read_states
 * searches the script for the assignments, days_value_start steps over the JavaScript in front of
 * a value, and a new StateReader then takes the JSON library's callbacks and fills one State. The
 * reader keeps a stack of frames that tells where the next value belongs, and it judges shape and
 * limits as events and days close; a callback that returns false ends the parse. Running totals
 * pass from one accepted state to the next, so the limits apply to the script as a whole.
 */
#include "orrery/calendar_state.hpp"

#include "base/console.hpp"
#include "base/text/text.hpp"

#include <bitset>
#include <nlohmann/json.hpp>

namespace orrery::calendar_state {
namespace {

using nlohmann::json;

// What the kept states of a script hold so far.
struct Totals {
    std::size_t days = 0;
    std::size_t events = 0;
    std::size_t value_bytes = 0;
    // Start tags counted in the dates of the kept days, as start_tags finds them.
    std::size_t date_elements = 0;
};

// The members of a day or an event that are read; the others are passed over.
enum class Field {
    // Also what unknown keys map to; a value of any type is accepted under it and dropped.
    other,
    date,
    events,
    id,
    indicator_id,
    mark,
    name,
    currency,
    time_label,
    impact_class,
    actual,
    forecast,
    previous,
    revision,
    // Not a member but the number of them: it sizes the bad_ bitset, so it has to stay last.
    count
};

Field day_field(std::string_view key) {
    return key == "date" ? Field::date : key == "events" ? Field::events : Field::other;
}

// Keys are compared exactly, case included, so a key spelled differently is passed over like an
// unknown one.
Field event_field(std::string_view key) {
    static constexpr std::pair<std::string_view, Field> fields[] = {
        {"id", Field::id},
        {"ebaseId", Field::indicator_id},
        {"actualBetterWorse", Field::mark},
        {"name", Field::name},
        {"currency", Field::currency},
        {"timeLabel", Field::time_label},
        {"impactClass", Field::impact_class},
        {"actual", Field::actual},
        {"forecast", Field::forecast},
        {"previous", Field::previous},
        {"revision", Field::revision},
    };
    for (const auto& [name, field] : fields) {
        if (key == name) {
            return field;
        }
    }
    return Field::other;
}

// Start tags in markup, counted as "<" followed by a letter (a bound on the elements a parser
// makes of it).
std::size_t start_tags(std::string_view markup) {
    std::size_t count = 0;
    for (std::size_t at = markup.find('<'); at != std::string_view::npos;
         at = markup.find('<', at + 1)) {
        // End tags and a lone "<" do not count, because the next character is not a letter: "Mon
        // <span>Jul 20</span>" gives 1. The size check keeps a "<" at the very end from reading
        // past the text.
        if (at + 1 < markup.size() && ((markup[at + 1] >= 'a' && markup[at + 1] <= 'z') ||
                                       (markup[at + 1] >= 'A' && markup[at + 1] <= 'Z'))) {
            ++count;
        }
    }
    return count;
}

// Covers the event's texts only; the day's date is added separately in end_day. A missing id
// counts as 0 bytes.
std::size_t value_bytes(const StateEvent& event) {
    return event.id.value_or("").size() + event.indicator_id.value_or("").size() +
           event.name.size() + event.currency.size() + event.time_label.size() +
           event.impact_class.size() + event.actual.size() + event.forecast.size() +
           event.previous.size() + event.revision.size();
}

// Whether the event can give a record, stand for a drawn row or carry its time to the events
// after it.
bool can_matter(const StateEvent& event) {
    return event.id || !base::text::trim_view(event.name).empty() ||
           !base::text::trim_view(event.time_label).empty();
}

// Reads one days value straight into a State, as the JSON reader's events arrive: values that
// are not read are passed over without being kept. Any event returning false stops the reader;
// limit() then tells whether a limit was passed rather than the value being of the wrong shape.
class StateReader {
public:
    StateReader(const StateLimits& limits, Totals totals)
        : limits_(limits)
        , totals_(totals) {}

    // A null empties the field and is accepted for event members, also after an earlier value of a
    // wrong type. For a day, a null date is taken as an empty one, but null "events" is a wrong
    // shape. Where the days array, a day or an event is expected, null ends the parse.
    bool null() {
        switch (place()) {
        case Place::day_member:
            return day_value(field_ == Field::date, [&] { day_.date.clear(); });
        case Place::event_member:
            if (std::optional<std::string>* id = id_slot(field_)) {
                id->reset();
            } else if (field_ == Field::mark) {
                event_.actual_better_worse = 0;
            } else if (std::string* slot = text_slot(field_)) {
                slot->clear();
            }
            bad_.reset(static_cast<std::size_t>(field_));
            return true;
        case Place::nowhere:
            return true;
        default:
            return false;
        }
    }
    bool boolean(bool) { return other_scalar(); }
    bool number_integer(json::number_integer_t value) { return integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return integer(value); }
    bool number_float(json::number_float_t, const json::string_t&) { return other_scalar(); }
    // Part of the interface the JSON library asks for; JSON text has no binary values.
    bool binary(json::binary_t&) { return false; }
    bool string(json::string_t& value) {
        switch (place()) {
        case Place::day_member:
            // The lambda runs only when the member is the date, so the text is moved out of the
            // parser's buffer only then.
            return day_value(field_ == Field::date, [&] { day_.date = std::move(value); });
        case Place::event_member:
            if (std::optional<std::string>* id = id_slot(field_)) {
                *id = std::move(value);
                bad_.reset(static_cast<std::size_t>(field_));
            } else if (std::string* slot = text_slot(field_)) {
                *slot = std::move(value);
                bad_.reset(static_cast<std::size_t>(field_));
            } else {
                // Reached by the mark, which takes a whole number or null but no text, and by
                // unknown keys, for which wrong_type does nothing.
                wrong_type();
            }
            return true;
        case Place::nowhere:
            return true;
        default:
            return false;
        }
    }

    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    // Remembers which member the next value belongs to. Keys inside passed-over objects leave
    // field_ alone, and that is harmless because the next member of the enclosing day or event
    // sets it again before its value arrives.
    bool key(json::string_t& name) {
        if (!frames_.empty() && frames_.back() == Frame::day) {
            field_ = day_field(name);
        } else if (!frames_.empty() && frames_.back() == Frame::event) {
            field_ = event_field(name);
        }
        return true;
    }
    bool end_object() {
        const Frame frame = frames_.back();
        // The frame goes first, so that the value after this object is placed by the enclosing
        // array or object.
        frames_.pop_back();
        if (frame == Frame::event) {
            return end_event();
        }
        if (frame == Frame::day) {
            return end_day();
        }
        return true;
    }
    bool end_array() {
        frames_.pop_back();
        return true;
    }
    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

    // The limit passed, as the console line words it.
    const std::optional<std::string>& limit() const { return limit_; }
    // Includes the totals handed to the constructor, so the caller replaces its own with these
    // rather than adding them.
    const Totals& totals() const { return totals_; }
    State take() { return std::move(state_); }

private:
    enum class Frame { days, day, events, event, passed_over };
    // Where the next value goes.
    enum class Place { root, day, event, day_member, event_member, nowhere };

    // Derives the meaning of the next value from the innermost open frame. In [{"events": [{"id":
    // 7}]}] the frames are days, day, events and event when 7 arrives, so it is an event member,
    // and field_ says it is the id.
    Place place() const {
        if (frames_.empty()) {
            return Place::root;
        }
        switch (frames_.back()) {
        case Frame::days:
            return Place::day;
        case Frame::events:
            return Place::event;
        case Frame::day:
            return Place::day_member;
        case Frame::event:
            return Place::event_member;
        case Frame::passed_over:
            break;
        }
        return Place::nowhere;
    }

    // The event's ids, given as a number or a text.
    std::optional<std::string>* id_slot(Field field) {
        return field == Field::id             ? &event_.id
               : field == Field::indicator_id ? &event_.indicator_id
                                              : nullptr;
    }

    std::string* text_slot(Field field) {
        switch (field) {
        case Field::name:
            return &event_.name;
        case Field::currency:
            return &event_.currency;
        case Field::time_label:
            return &event_.time_label;
        case Field::impact_class:
            return &event_.impact_class;
        case Field::actual:
            return &event_.actual;
        case Field::forecast:
            return &event_.forecast;
        case Field::previous:
            return &event_.previous;
        case Field::revision:
            return &event_.revision;
        default:
            return nullptr;
        }
    }

    // A day member's value: a text or null date is taken, anything else in "date" is a wrong
    // shape; a value in "events" other than an array is a wrong shape (the last one counts).
    template <typename Take>
    bool day_value(bool is_text, Take&& take) {
        // A wrong shape is only noted here and judged in end_day, since a repeated member may
        // still put it right: "date": 5 followed by "date": "Mon" passes.
        if (field_ == Field::date) {
            if (is_text) {
                take();
            }
            date_ok_ = is_text;
        } else if (field_ == Field::events) {
            events_ok_ = false;
        }
        return true;
    }

    // The event member read is of a type its field does not take (the last value counts).
    void wrong_type() {
        if (field_ != Field::other) {
            bad_.set(static_cast<std::size_t>(field_));
        }
    }

    // Takes both signed and unsigned numbers, as the JSON library reports non-negative integers
    // through number_unsigned and negative ones through number_integer. An id becomes its decimal
    // text, so 7 and "7" give the same id.
    template <typename Number>
    bool integer(Number value) {
        switch (place()) {
        case Place::day_member:
            return day_value(false, [] {});
        case Place::event_member:
            if (std::optional<std::string>* id = id_slot(field_)) {
                *id = std::to_string(value);
                bad_.reset(static_cast<std::size_t>(field_));
            } else if (field_ == Field::mark) {
                event_.actual_better_worse = static_cast<long long>(value);
                bad_.reset(static_cast<std::size_t>(field_));
            } else {
                wrong_type();
            }
            return true;
        case Place::nowhere:
            return true;
        default:
            return false;
        }
    }

    // Booleans and floating-point numbers fit none of the fields read, so under a known event key
    // they mark the event bad, and under an unknown key they are dropped.
    bool other_scalar() {
        switch (place()) {
        case Place::day_member:
            return day_value(false, [] {});
        case Place::event_member:
            wrong_type();
            return true;
        case Place::nowhere:
            return true;
        default:
            return false;
        }
    }

    bool open(bool array) {
        // Counts the containers already open: with 32 open, the next one ends the parse. This also
        // bounds the nesting inside values that are passed over.
        if (frames_.size() >= max_state_depth) {
            return false;
        }
        switch (place()) {
        case Place::root:
            frames_.push_back(Frame::days);
            // The outermost value has to be an array; for an object the false return ends the
            // parse, so the frame just pushed no longer matters.
            return array;
        case Place::day:
            day_ = StateDay();
            // The starting flags decide what a missing member means: a day without "date" is
            // accepted with an empty date, while a day without an "events" array is refused in
            // end_day.
            date_ok_ = true;
            events_ok_ = false;
            day_events_ = 0;
            day_bytes_ = 0;
            frames_.push_back(Frame::day);
            return !array;
        case Place::event:
            event_ = StateEvent();
            // Type errors belong to one event, so the marks start empty with it.
            bad_.reset();
            frames_.push_back(Frame::event);
            return !array;
        case Place::day_member:
            if (field_ == Field::events && array) {
                // A later "events" member replaces the one before.
                totals_.events -= day_events_;
                // Gives back what the replaced array had added, so it is not counted twice: after
                // 3 kept events and then a second array with 2, the total has grown by 2. The
                // limits are still checked while the first array is being read.
                totals_.value_bytes -= day_bytes_;
                day_events_ = 0;
                day_bytes_ = 0;
                day_.events.clear();
                events_ok_ = true;
                frames_.push_back(Frame::events);
                return true;
            }
            // An object or array under "date", or an object under "events", is a wrong shape; its
            // content is then passed over.
            day_value(false, [] {});
            break;
        case Place::event_member:
            wrong_type();
            break;
        case Place::nowhere:
            break;
        }
        // Every container nested in a passed-over one lands here too, so the stack stays balanced
        // and the matching end callback pops the right frame.
        frames_.push_back(Frame::passed_over);
        return true;
    }

    bool end_event() {
        // One known field left with a wrong type refuses the whole state, not just this event. The
        // check comes before can_matter, so it also holds for events that would be dropped.
        if (bad_.any()) {
            return false;
        }
        if (!can_matter(event_)) {
            return true;
        }
        const std::size_t bytes = value_bytes(event_);
        if (!count(totals_.events, 1, limits_.max_events, " events") ||
            !count(totals_.value_bytes, bytes, limits_.max_value_bytes, " bytes of values")) {
            return false;
        }
        // Tracks this day's share of the totals, which open needs if another "events" array
        // replaces this one.
        ++day_events_;
        day_bytes_ += bytes;
        day_.events.push_back(std::move(event_));
        return true;
    }

    bool end_day() {
        if (!date_ok_ || !events_ok_) {
            return false;
        }
        // By now the event list holds kept events only, so a day whose events were all dropped
        // counts as empty here. It is left out before anything is counted.
        if (day_.events.empty() && base::text::trim_view(day_.date).empty()) {
            return true;
        }
        if (!count(totals_.days, 1, limits_.max_days, " days") ||
            !count(totals_.value_bytes, day_.date.size(), limits_.max_value_bytes,
                   " bytes of values")) {
            return false;
        }
        const std::size_t elements = start_tags(day_.date);
        // Subtracting from the limit cannot wrap around, because the total is raised only after
        // this check and so never exceeds the limit.
        if (elements > limits_.max_date_elements - totals_.date_elements) {
            limit_ = "'s dates hold more than " + std::to_string(limits_.max_date_elements) +
                     " elements";
            return false;
        }
        totals_.date_elements += elements;
        state_.push_back(std::move(day_));
        return true;
    }

    // Adds `amount` to `total` unless that passes `limit`.
    bool count(std::size_t& total, std::size_t amount, std::size_t limit, const char* what) {
        // Compares with the room left instead of adding first, so a huge amount cannot overflow
        // the sum. Reaching the limit exactly is allowed: with limit 1000 and total 999, adding 1
        // passes and the next 1 fails. On failure total stays as it was.
        if (amount > limit - total) {
            limit_ = " holds more than " + std::to_string(limit) + what;
            return false;
        }
        total += amount;
        return true;
    }

    // Held by reference, so the limits must outlive the reader; in read_states they do, as the
    // reader lives for one turn of the loop.
    const StateLimits& limits_;
    Totals totals_;
    std::optional<std::string> limit_;
    std::vector<Frame> frames_;
    // Meaningful only while the innermost frame is a day or an event.
    Field field_ = Field::other;
    State state_;
    StateDay day_;
    bool date_ok_ = true;
    bool events_ok_ = false;
    std::size_t day_events_ = 0; // counted in totals_ for the day being read
    std::size_t day_bytes_ = 0;
    StateEvent event_;
    // One bit per Field, set while the latest value of that member has a type it does not take.
    std::bitset<static_cast<std::size_t>(Field::count)> bad_;
};

using base::text::is_ascii_space;

std::size_t skip_space(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_ascii_space(text[pos])) {
        ++pos;
    }
    return pos;
}

// Past `word` at pos, or npos.
std::size_t expect(std::string_view text, std::size_t pos, std::string_view word) {
    // pos must not lie beyond the end of the text, or substr throws; at the end itself nothing
    // matches and the result is npos.
    return text.substr(pos).starts_with(word) ? pos + word.size() : std::string_view::npos;
}

// Where the days value of the assignment whose name starts at `pos` begins:
// `calendarComponentStates[<digits>] = {days: ` (the key bare or quoted), or npos.
std::size_t days_value_start(std::string_view script, std::size_t pos) {
    pos = expect(script, pos, "calendarComponentStates[");
    if (pos == std::string_view::npos) {
        return pos;
    }
    const std::size_t digits = pos;
    while (pos < script.size() && script[pos] >= '0' && script[pos] <= '9') {
        ++pos;
    }
    // At least one digit is needed, so a name indexed by a variable is not taken for an
    // assignment.
    if (pos == digits) {
        return std::string_view::npos;
    }
    // White space may stand before each part. For "calendarComponentStates[1] = {days: [" this
    // moves past "]", "=" and "{" and leaves pos at "days". Any other text in between, such as a
    // comparison with "==", fails at the next part.
    for (const std::string_view part : {"]", "=", "{"}) {
        pos = expect(script, skip_space(script, pos), part);
        if (pos == std::string_view::npos) {
            return pos;
        }
    }
    pos = skip_space(script, pos);
    // "days" has to be the first key of the object; another key in front of it gives npos.
    for (const std::string_view key : {"days", "\"days\"", "'days'"}) {
        if (const std::size_t after = expect(script, pos, key); after != std::string_view::npos) {
            pos = expect(script, skip_space(script, after), ":");
            return pos == std::string_view::npos ? pos : skip_space(script, pos);
        }
    }
    return std::string_view::npos;
}

} // namespace

std::vector<State> read_states(std::string_view script, const StateLimits& limits) {
    std::vector<State> states;
    Totals totals;
    for (std::size_t at = script.find("calendarComponentStates["); at != std::string_view::npos;
         at = script.find("calendarComponentStates[", at + 1)) {
        const std::size_t start = days_value_start(script, at);
        if (start == std::string_view::npos) {
            continue;
        }
        // Gets a copy of the totals, so whatever a refused state had counted disappears with its
        // reader.
        StateReader reader(limits, totals);
        // Not strict: the value ends where its closing bracket is; the script goes on.
        const std::string_view rest = script.substr(start);
        const bool read =
            json::sax_parse(rest.begin(), rest.end(), &reader, json::input_format_t::json, false);
        // Tested before the parse result, because the parse also fails when a limit is passed. A
        // limit ends the search, whereas a value of the wrong shape is skipped silently and the
        // next assignment is tried.
        if (reader.limit()) {
            base::console::write_line("Warning: the calendar state" + *reader.limit() +
                                      "; it was not read.");
            break;
        }
        if (read) {
            totals = reader.totals();
            states.push_back(reader.take());
        }
    }
    return states;
}

} // namespace orrery::calendar_state
