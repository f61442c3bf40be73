// The one owner of the preferences file, and the only code that touches QSettings.
#include "app/window/settings/preferences.hpp"

#include "app/core/files/atomic_file.hpp"
#include "app/core/files/bounded_file.hpp"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tidewell::window {
namespace {

// Far above what the window writes (a few kilobytes with every column sized and 500
// currencies switched off).
constexpr std::size_t PREFERENCES_SIZE_LIMIT = 1024 * 1024;

// The constructor fills this file, QSettings works on it and `save` reads it back, so all three
// must take the path from here.
std::filesystem::path scratch_file(const QTemporaryDir& scratch) {
    return scratch.filePath("preferences.ini").toStdString();
}

// The length is passed along because a `string_view` need not end in a null character.
QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The items of a list value. Written as one text, the items are split at its commas; QSettings
// reads a value with unquoted commas as a list already, whose items are trimmed.
std::vector<std::string> list_items(const QVariant& value, ListForm form) {
    std::vector<std::string> items;
    if (form == ListForm::one_text) {
        // An unquoted "USD, EUR" in the file arrives as a list already; joining it again lets both
        // shapes go through the same split.
        const QString text = value.typeId() == QMetaType::QStringList
                                 ? value.toStringList().join(',')
                                 : value.toString();
        // Splitting an empty text would give one empty item instead of none, and a saved empty
        // list would then fail its check.
        if (!text.isEmpty()) {
            for (const QString& item : text.split(',')) {
                items.push_back(item.toStdString());
            }
        }
        return items;
    }
    // QSettings gives a list of one item back as a plain text, so that text is wrapped into a list
    // again. An empty text stands for no items.
    const QStringList list =
        value.typeId() == QMetaType::QStringList
            ? value.toStringList()
            : (value.toString().isEmpty() ? QStringList{} : QStringList{value.toString()});
    for (const QString& item : list) {
        items.push_back(item.trimmed().toStdString());
    }
    return items;
}

} // namespace

// On Linux this is usually "~/.config/Tidewell/Tidewell.conf".
std::filesystem::path default_preferences_path() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(folder.toStdString()) / "Tidewell" / "Tidewell.conf";
}

// QSettings never opens the file itself: it would wait for ever on a FIFO and read a device or a
// huge file whole. It works on a private copy of what the bounded read gave.
struct Preferences::OpenFile {
    std::filesystem::path path;
    QTemporaryDir scratch;
    // Declared after `scratch` so that it is destroyed first: QSettings may still write its
    // changes on destruction, and the temporary folder must exist until then.
    std::unique_ptr<QSettings> settings;
    std::optional<std::string> unreadable;
    bool damaged = false;
    // False makes `save` refuse to write, so a file that may still hold good values is not
    // overwritten by defaults.
    bool replaceable = true;
};

// Never fails because of the file's state: whatever goes wrong is recorded for `unreadable` and
// `damaged`, and reading goes on with the defaults. A file that is too large or not a regular one
// stays replaceable, so the next save puts a new file at its path; after other system errors it is
// left alone.
Preferences::Preferences(std::optional<std::filesystem::path> file)
    : file_(std::make_unique<OpenFile>()) {
    file_->path = file ? std::move(*file) : default_preferences_path();
    std::optional<std::string> content;
    try {
        content = read_bounded_file(file_->path, PREFERENCES_SIZE_LIMIT);
    } catch (const BoundedReadError& error) {
        switch (error.reason()) {
        case BoundedReadError::Reason::system:
            // A path through a file holds no preferences: there is nothing to read or keep.
            if (error.error_number() != ENOTDIR) {
                file_->unreadable = std::strerror(error.error_number());
                file_->replaceable = false;
            }
            break;
        case BoundedReadError::Reason::not_regular:
            file_->unreadable = "not a regular file";
            break;
        case BoundedReadError::Reason::too_large:
            file_->unreadable = "larger than 1 MB";
            break;
        }
    }
    const QString copy = QString::fromStdString(scratch_file(file_->scratch).string());
    if (content && file_->scratch.isValid()) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before QSettings opens the copy. Without content no copy is written and QSettings starts
        // empty.
        std::ofstream(scratch_file(file_->scratch), std::ios::binary) << *content;
    }
    file_->settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
    if (file_->settings->status() == QSettings::FormatError) {
        // QSettings keeps a file it cannot parse and writes nothing to it: start a new one.
        file_->damaged = true;
        // The old object goes before its file, and the file before the new object, so that the new
        // QSettings finds nothing to parse and can be written to.
        file_->settings.reset();
        std::filesystem::remove(scratch_file(file_->scratch));
        file_->settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
    }
}

// Defined here because `unique_ptr` needs the complete `OpenFile` to destroy it, and the struct is
// known only in this file.
Preferences::~Preferences() = default;

std::string Preferences::location() const {
    return file_->path.string();
}

const std::optional<std::string>& Preferences::unreadable() const {
    return file_->unreadable;
}

bool Preferences::damaged() const {
    return file_->damaged;
}

// Starts from the fallback and replaces it only with a value that passes, so every refusal leaves
// the default in place. A key missing from the file is not a refusal.
KeyRead Preferences::read(PreferenceKey key) const {
    const PreferenceEntry& entry = preference_entry(key);
    const std::string name(entry.name);
    KeyRead read{entry.fallback};
    QSettings& settings = *file_->settings;
    const auto passes = [&entry](const PreferenceValue& value) {
        return !entry.check || entry.check(value);
    };
    const auto refuse = [&](const std::string& refused_name) {
        if (entry.refusal != Refusal::quiet) {
            read.refused.push_back(refused_name);
        }
    };

    // Handled before the `contains` test, which looks for a single value and would not find a
    // group. The result starts empty and takes each name on its own: a width of 5000 is reported
    // as "column_widths/" plus the column's name, and the other widths are kept.
    if (entry.type == PreferenceType::numbers_by_name) {
        std::map<std::string, int> numbers;
        settings.beginGroup(qt_text(entry.name));
        for (const QString& child : settings.childKeys()) {
            bool number = false;
            const int value = settings.value(child).toString().toInt(&number);
            const std::string title = child.toStdString();
            if (number && passes(std::map<std::string, int>{{title, value}})) {
                numbers[title] = value;
            } else {
                refuse(name + "/" + title);
            }
        }
        // Must match `beginGroup`, or every later key would be looked up inside this group.
        settings.endGroup();
        read.value = std::move(numbers);
        return read;
    }

    const QString qt_name = qt_text(entry.name);
    if (!settings.contains(qt_name)) {
        return read;
    }
    const QVariant value = settings.value(qt_name);
    switch (entry.type) {
    case PreferenceType::text: {
        // An unquoted comma makes QSettings read a text as a list, which is refused rather than
        // joined back together.
        if (value.typeId() == QMetaType::QStringList || !value.canConvert<QString>()) {
            refuse(name);
            break;
        }
        std::string text = value.toString().toStdString();
        if (passes(text)) {
            read.value = std::move(text);
        } else if (const auto current =
                       entry.earlier_form ? entry.earlier_form(text) : std::nullopt) {
            // Reached only when the text fails as a current value, so a current key is never taken
            // for an old label. The converted value is not checked again.
            read.value = *current;
        } else {
            refuse(name);
        }
        break;
    }
    case PreferenceType::flag: {
        const QString text = value.toString();
        if (text == "true" || text == "false") {
            read.value = text == "true";
        } else {
            refuse(name);
        }
        break;
    }
    case PreferenceType::number: {
        bool number = false;
        const int read_number = value.toString().toInt(&number);
        if (number && passes(read_number)) {
            read.value = read_number;
        } else {
            refuse(name);
        }
        break;
    }
    case PreferenceType::bytes:
        if (value.typeId() == QMetaType::QByteArray) {
            read.value = value.toByteArray();
        } else {
            refuse(name);
        }
        break;
    case PreferenceType::list: {
        std::vector<std::string> items = list_items(value, entry.list_form);
        // A limit of 0 means none, so the list's own length is used and the comparisons below
        // hold.
        const std::size_t most = entry.most_items > 0 ? entry.most_items : items.size();
        if (entry.refusal == Refusal::drop_items) {
            std::vector<std::string> kept;
            for (std::string& item : items) {
                // The limit counts kept items, so one that fails takes no place: with a limit of
                // 2, the items good, bad, good, good keep the first and third and count 2 as
                // dropped.
                if (kept.size() < most && passes(item)) {
                    kept.push_back(std::move(item));
                } else {
                    ++read.dropped;
                }
            }
            read.value = std::move(kept);
        } else if (items.size() <= most && std::ranges::all_of(items, [&](const std::string& item) {
                       return passes(item);
                   })) {
            // All or nothing: one bad item, or a 501st currency, refuses the whole list.
            read.value = std::move(items);
        } else {
            refuse(name);
        }
        break;
    }
    case PreferenceType::numbers_by_name:
        break;
    }
    return read;
}

// Changes only the private copy; the preferences file stays as it was until `save`. The value must
// hold the alternative that belongs to the key's type, otherwise `std::get` throws.
void Preferences::set(PreferenceKey key, const PreferenceValue& value) {
    const PreferenceEntry& entry = preference_entry(key);
    QSettings& settings = *file_->settings;
    const QString name = qt_text(entry.name);
    const auto texts = [](const std::vector<std::string>& items) {
        QStringList list;
        for (const std::string& item : items) {
            list << QString::fromStdString(item);
        }
        return list;
    };
    switch (entry.type) {
    case PreferenceType::text:
        settings.setValue(name, QString::fromStdString(std::get<std::string>(value)));
        break;
    case PreferenceType::flag:
        settings.setValue(name, std::get<bool>(value));
        break;
    case PreferenceType::number:
        settings.setValue(name, std::get<int>(value));
        break;
    case PreferenceType::bytes:
        settings.setValue(name, std::get<QByteArray>(value));
        break;
    case PreferenceType::list: {
        const QStringList list = texts(std::get<std::vector<std::string>>(value));
        if (entry.list_form == ListForm::one_text) {
            // Items must not contain a comma, since reading splits the text at each one.
            settings.setValue(name, list.join(','));
        } else {
            settings.setValue(name, list);
        }
        break;
    }
    case PreferenceType::numbers_by_name:
        // Clears the group first, so names missing from the new map don't linger from an earlier
        // save.
        settings.remove(name);
        settings.beginGroup(name);
        for (const auto& [child, number] : std::get<std::map<std::string, int>>(value)) {
            settings.setValue(QString::fromStdString(child), number);
        }
        settings.endGroup();
        break;
    }
}

void Preferences::remove(PreferenceKey key) {
    file_->settings->remove(qt_text(preference_entry(key).name));
}

// Returns nullopt on success and otherwise the reason as text. The preferences file is touched
// only by the last step, so an earlier failure leaves it unchanged.
std::optional<std::string> Preferences::save() {
    if (!file_->replaceable) {
        return "it could not be read (" + file_->unreadable.value_or("") + ") and is left as it is";
    }
    // QSettings holds changes in memory until it syncs, so this must come before the copy is read;
    // the status tested next tells whether that write worked.
    file_->settings->sync();
    if (file_->settings->status() != QSettings::NoError || !file_->scratch.isValid()) {
        return "the preferences could not be put together in " +
               file_->scratch.path().toStdString();
    }
    std::ostringstream bytes;
    if (std::ifstream in(scratch_file(file_->scratch), std::ios::binary); in) {
        bytes << in.rdbuf();
    }
    try {
        replace_file(
            file_->path, bytes.str(),
            {.creation_mode = 0666, .final_mode = std::nullopt, .create_missing_folders = true});
    } catch (const FileIoError& error) {
        return error.what();
    }
    return std::nullopt;
}

// Gives nullopt when nothing was refused, so a caller can pass on the result without testing
// `keys`. Two refused keys are named as "view/source, view/refresh".
std::optional<std::string> refused_values_warning(const Preferences& preferences,
                                                  const std::vector<std::string>& keys) {
    if (keys.empty()) {
        return std::nullopt;
    }
    std::string names;
    for (const std::string& key : keys) {
        names += (names.empty() ? "" : ", ") + key;
    }
    return "Saved preferences in " + preferences.location() +
           " hold values this program does not use (" + names + "); their defaults are used.";
}

} // namespace tidewell::window
