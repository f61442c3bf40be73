/*
 * Reads the saved view of the window from a settings file and writes it back under the same keys.
 * read_view() returns defaults with a warning when the file is unreadable or damaged; otherwise a
 * ViewReader copies accepted values into the SavedView and collects the names of refused ones for
 * a single warning. write_view() turns the view into the texts the reader accepts, so a change of
 * format on one side needs the same change on the other. Both open the file anew and share no
 * state beyond its path.
 */
#include "app/window/preferences.hpp"

#include "app/core/rows/event_facets.hpp"
#include "app/core/rows/event_row.hpp"
#include "app/core/rows/fetch_choices.hpp"
#include "app/core/zones/refresh_plan.hpp"
#include "app/window/filter_panel.hpp"
#include "app/window/preferences_file.hpp"
#include "app/window/table_columns.hpp"

#include <QSettings>
#include <algorithm>
#include <memory>
#include <vector>

namespace tidewell::window {
namespace {

// Keys of the file.
constexpr const char* GEOMETRY = "window/geometry";
constexpr const char* SOURCE = "view/source";
constexpr const char* TIMEFRAME = "view/time_frame";
constexpr const char* START_DATE = "view/start_date";
constexpr const char* END_DATE = "view/end_date";
constexpr const char* SORT_COLUMN = "view/sort_column";
constexpr const char* SORT_DESCENDING = "view/sort_descending";
constexpr const char* REFRESH = "view/refresh";
constexpr const char* WIDGET_CURRENCIES = "fetch/widget_currencies";
constexpr const char* WIDGET_TIME_ZONE = "fetch/widget_time_zone";
constexpr const char* IMPACTS_OFF = "filters/impacts_off";
constexpr const char* CURRENCIES_OFF = "filters/currencies_off";
constexpr const char* CURRENCIES_KNOWN = "filters/currencies_known";
constexpr const char* NEW_CURRENCIES = "filters/new_currencies";
constexpr std::size_t CURRENCY_CODE_LIMIT = 16;
// Holds for both currency lists when they are read, and for the merged list that write_view()
// builds.
constexpr std::size_t CURRENCIES_OFF_LIMIT = 500;
constexpr const char* COLUMN_WIDTHS_GROUP = "column_widths";
constexpr const char* SHOW_TIMES_IN = "display/show_times_in";
constexpr const char* CLOCK_FORMAT = "display/clock_format";

constexpr std::size_t DATE_TEXT_LIMIT = 64;
constexpr int COLUMN_MAX_WIDTH = 4000;

// The labels double as the accepted stored values: after a label is renamed, a file holding the
// old one is reported and the default is used.
const std::vector<std::string> SOURCES = source_labels();
const std::vector<std::string> TIMEFRAMES = timeframe_labels();

bool is_column(const std::string& title) {
    return std::find(TABLE_COLUMNS.begin(), TABLE_COLUMNS.end(), title) != TABLE_COLUMNS.end();
}

// Reads the settings of `file`, or of the platform's file when there is none.
std::unique_ptr<PreferencesFile> open(const std::optional<std::filesystem::path>& file) {
    return std::make_unique<PreferencesFile>(file ? *file : default_preferences_path());
}

// Keeps the caller's default in place: text(), flag(), width() and list() touch the target once
// the value has passed, and note a refused key in bad_keys_. An absent key is no fault in text(),
// flag() and list(). The settings are held by reference and must outlive the reader.
class ViewReader {
public:
    explicit ViewReader(const QSettings& settings)
        : settings_(settings) {}

    // The text at `key` when it is one of `allowed` (any text when `allowed` is empty).
    void text(const char* key, std::string& target, const std::vector<std::string>& allowed = {},
              std::size_t limit = 200) {
        if (!settings_.contains(key)) {
            return;
        }
        const QVariant value = settings_.value(key);
        const std::string text = value.toString().toStdString();
        // The limit counts UTF-8 bytes and is inclusive: with 64 for dates, a text of 64 bytes
        // passes and one of 65 is refused.
        if (!value.canConvert<QString>() ||
            (!allowed.empty() &&
             std::find(allowed.begin(), allowed.end(), text) == allowed.end()) ||
            text.size() > limit) {
            bad(key);
            return;
        }
        target = text;
    }

    void flag(const char* key, bool& target) {
        if (!settings_.contains(key)) {
            return;
        }
        const QString text = settings_.value(key).toString();
        // Compared as text because an ini file gives booleans back as strings; "1" or "True" is
        // refused.
        if (text != "true" && text != "false") {
            bad(key);
            return;
        }
        target = text == "true";
    }

    // Expects the column_widths group to be open, so key is the bare title. The group name is put
    // back for the warning: "Old" is reported as "column_widths/Old".
    void width(const QString& key, const std::string& title, std::map<std::string, int>& target) {
        bool number = false;
        const int value = settings_.value(key).toString().toInt(&number);
        if (!number || !is_column(title) || value < COLUMN_MIN_WIDTH || value > COLUMN_MAX_WIDTH) {
            bad(std::string(COLUMN_WIDTHS_GROUP) + "/" + key.toStdString());
            return;
        }
        target[title] = value;
    }

    // A list written as one text, items separated by commas; every item must pass `accept`.
    template <typename Accept>
    void list(const char* key, std::vector<std::string>& target, std::size_t max_items,
              Accept accept) {
        if (!settings_.contains(key)) {
            return;
        }
        // Collected apart from target, so a bad item late in the list does not leave half of it
        // behind.
        std::vector<std::string> items;
        // An ini file read back gives a list where a value holds unquoted commas.
        const QVariant value = settings_.value(key);
        // "USD,EUR" can come back as a list of USD and EUR; joining restores the one text, so both
        // forms take the same path below.
        const QString text = value.typeId() == QMetaType::QStringList
                                 ? value.toStringList().join(',')
                                 : value.toString();
        // split() on an empty text would give one empty item, not none, and accept could then
        // refuse a list that is merely empty.
        if (!text.isEmpty()) {
            for (const QString& item : text.split(',')) {
                items.push_back(item.toStdString());
                if (items.size() > max_items || !accept(items.back())) {
                    bad(key);
                    return;
                }
            }
        }
        target = std::move(items);
    }

    // A "Show times in" choice that does not read (a zone this ICU does not know) is "As
    // published" and no cause for a warning.
    void show_times_in(const char* key, ShowTimesIn& target) {
        const QString text = settings_.value(key).toString();
        // A failed parse sets the target to ShowTimesIn{}, so here the value it held before is not
        // kept.
        target = parse_show_times_in(text.toStdString()).value_or(ShowTimesIn{});
    }

    const std::vector<std::string>& bad_keys() const { return bad_keys_; }

private:
    void bad(const std::string& key) { bad_keys_.push_back(key); }

    const QSettings& settings_;
    std::vector<std::string> bad_keys_;
};

} // namespace

Preferences::Preferences(std::optional<std::filesystem::path> file)
    : file_(std::move(file)) {}

std::string Preferences::location() const {
    return (file_ ? *file_ : default_preferences_path()).string();
}

PreferencesRead Preferences::read_view() const {
    PreferencesRead read;
    const auto file = open(file_);
    // This check and the one for damage come before any key is read, so read.view still holds its
    // defaults on return.
    if (file->unreadable()) {
        read.warning = "Saved preferences could not be read from " + file->path().string() + " (" +
                       *file->unreadable() + "); the defaults are used.";
        return read;
    }
    if (file->damaged()) {
        read.warning = "Saved preferences in " + file->path().string() +
                       " are damaged; the defaults are used.";
        return read;
    }

    QSettings* settings = &file->settings();
    SavedView& view = read.view;
    ViewReader reader(*settings);
    if (settings->contains(GEOMETRY)) {
        const QVariant geometry = settings->value(GEOMETRY);
        if (geometry.typeId() == QMetaType::QByteArray) {
            view.geometry = geometry.toByteArray();
        }
    }
    reader.text(SOURCE, view.source, SOURCES);
    reader.text(TIMEFRAME, view.timeframe, TIMEFRAMES);
    reader.text(START_DATE, view.start_date, {}, DATE_TEXT_LIMIT);
    reader.text(END_DATE, view.end_date, {}, DATE_TEXT_LIMIT);
    // The sort may also be stored as "_date", so the allowed values are that key plus the column
    // titles.
    std::vector<std::string> sort_keys = {"_date"};
    sort_keys.insert(sort_keys.end(), TABLE_COLUMNS.begin(), TABLE_COLUMNS.end());
    reader.text(SORT_COLUMN, view.sort_key, sort_keys);
    reader.flag(SORT_DESCENDING, view.sort_reverse);
    reader.text(REFRESH, view.refresh, {REFRESH_CHOICES.begin(), REFRESH_CHOICES.end()});
    std::vector<std::string> currency_keys;
    for (const WidgetCurrencyChoice& choice : WIDGET_CURRENCY_CHOICES) {
        currency_keys.emplace_back(choice.key);
    }
    reader.text(WIDGET_CURRENCIES, view.widget_currencies, currency_keys);
    std::vector<std::string> zone_names;
    for (const WidgetTimeZone& zone : widget_time_zones()) {
        zone_names.push_back(zone.windows_name);
    }
    reader.text(WIDGET_TIME_ZONE, view.widget_time_zone, zone_names);
    // Room for one entry per impact level plus NOT_RATED; a longer list is refused as a whole.
    reader.list(IMPACTS_OFF, view.impacts_off, IMPACT_LEVELS.size() + 1,
                [](const std::string& item) {
                    return item == FilterPanel::NOT_RATED ||
                           std::find(IMPACT_LEVELS.begin(), IMPACT_LEVELS.end(), item) !=
                               IMPACT_LEVELS.end();
                });
    reader.list(CURRENCIES_OFF, view.currencies_off, CURRENCIES_OFF_LIMIT,
                [](const std::string& item) {
                    return !item.empty() && item.size() <= CURRENCY_CODE_LIMIT;
                });
    reader.list(CURRENCIES_KNOWN, view.currencies_known, CURRENCIES_OFF_LIMIT,
                [](const std::string& item) {
                    return !item.empty() && item.size() <= CURRENCY_CODE_LIMIT;
                });
    // The default goes in as text and is turned back afterwards, so an absent or refused value
    // leaves the flag as it was.
    std::string new_currencies = view.hide_new_currencies ? "hidden" : "shown";
    reader.text(NEW_CURRENCIES, new_currencies, {"shown", "hidden"});
    view.hide_new_currencies = new_currencies == "hidden";
    reader.show_times_in(SHOW_TIMES_IN, view.show_times_in);
    std::string clock_format(clock_format_key(view.clock_format));
    reader.text(CLOCK_FORMAT, clock_format,
                {std::string(clock_format_key(ClockFormat::published)),
                 std::string(clock_format_key(ClockFormat::twenty_four_hour)),
                 std::string(clock_format_key(ClockFormat::twelve_hour))});
    view.clock_format = clock_format_from_key(clock_format).value_or(ClockFormat::published);
    // Inside the group childKeys() gives bare titles, including any that is not a column of the
    // table; width() reports those.
    settings->beginGroup(COLUMN_WIDTHS_GROUP);
    for (const QString& title : settings->childKeys()) {
        reader.width(title, title.toStdString(), view.column_widths);
    }
    settings->endGroup();

    // One bad value costs just its own default: with view/source and view/refresh refused, the
    // warning lists "view/source, view/refresh" and the accepted values are kept.
    if (!reader.bad_keys().empty()) {
        std::string keys;
        for (const auto& key : reader.bad_keys()) {
            keys += (keys.empty() ? "" : ", ") + key;
        }
        read.warning = "Saved preferences in " + file->path().string() +
                       " hold values this program does not use (" + keys +
                       "); their defaults are used.";
    }
    return read;
}

std::optional<std::string> Preferences::write_view(const SavedView& view) const {
    // A damaged file reads as empty preferences, so it is replaced as a whole.
    const auto file = open(file_);
    // settings points into file, so file has to stay alive until save() has run.
    QSettings* settings = &file->settings();
    settings->setValue(GEOMETRY, view.geometry);
    settings->setValue(SOURCE, QString::fromStdString(view.source));
    settings->setValue(TIMEFRAME, QString::fromStdString(view.timeframe));
    settings->setValue(START_DATE, QString::fromStdString(view.start_date));
    settings->setValue(END_DATE, QString::fromStdString(view.end_date));
    settings->setValue(SORT_COLUMN, QString::fromStdString(view.sort_key));
    settings->setValue(SORT_DESCENDING, view.sort_reverse);
    settings->setValue(REFRESH, QString::fromStdString(view.refresh));
    settings->setValue(WIDGET_CURRENCIES, QString::fromStdString(view.widget_currencies));
    settings->setValue(WIDGET_TIME_ZONE, QString::fromStdString(view.widget_time_zone));
    // list() splits at commas, so an item that holds one would come back as two.
    auto joined = [](const std::vector<std::string>& items) {
        QStringList texts;
        for (const std::string& item : items) {
            texts << QString::fromStdString(item);
        }
        return texts.join(',');
    };
    settings->setValue(IMPACTS_OFF, joined(view.impacts_off));
    settings->setValue(CURRENCIES_OFF, joined(view.currencies_off));
    // Past the limit a list would read back as damaged; the codes switched off come first.
    std::vector<std::string> known = view.currencies_off;
    // Adds the known codes that are not in the list yet, up to 500. With 3 codes off and 600
    // distinct known ones that include them, 497 more go in.
    for (const std::string& code : view.currencies_known) {
        if (known.size() >= CURRENCIES_OFF_LIMIT) {
            break;
        }
        if (std::find(known.begin(), known.end(), code) == known.end()) {
            known.push_back(code);
        }
    }
    // Cuts the list when the switched-off codes alone pass 500, in which case the loop above adds
    // nothing.
    known.resize(std::min(known.size(), CURRENCIES_OFF_LIMIT));
    settings->setValue(CURRENCIES_KNOWN, joined(known));
    settings->setValue(NEW_CURRENCIES, view.hide_new_currencies ? "hidden" : "shown");
    settings->setValue(SHOW_TIMES_IN,
                       QString::fromStdString(show_times_in_text(view.show_times_in)));
    settings->setValue(CLOCK_FORMAT,
                       QString::fromStdString(std::string(clock_format_key(view.clock_format))));
    // Clears the old widths first, so a column missing from view.column_widths does not keep a
    // stale entry. It has to happen before beginGroup(), after which the name would be taken
    // relative to the group.
    settings->remove(COLUMN_WIDTHS_GROUP);
    settings->beginGroup(COLUMN_WIDTHS_GROUP);
    for (const auto& [title, width] : view.column_widths) {
        settings->setValue(QString::fromStdString(title), width);
    }
    settings->endGroup();
    return file->save();
}

} // namespace tidewell::window
