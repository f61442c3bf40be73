#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tidewell::window {

// Where the platform keeps Tidewell's preferences: "Tidewell/Tidewell.conf" in the user's
// configuration folder, the file QSettings names for the organisation and application
// "Tidewell".
std::filesystem::path default_preferences_path();

// The preferences file in QSettings' ini format. QSettings never opens the file itself: it
// would wait for ever on a FIFO and read a device or a huge file whole. The file is read like
// every file the program keeps (a regular file of at most 1 MB, opened without blocking) into a
// private copy that QSettings works on, and the copy is written back through the atomic save
// helper, which replaces only a regular file.
class PreferencesFile {
public:
    // Reads `file`. A file that cannot be read, or that QSettings cannot parse, gives empty
    // preferences and says why.
    explicit PreferencesFile(std::filesystem::path file);
    ~PreferencesFile();
    PreferencesFile(const PreferencesFile&) = delete;
    PreferencesFile& operator=(const PreferencesFile&) = delete;

    QSettings& settings() { return *settings_; }
    const QSettings& settings() const { return *settings_; }
    QSettings* operator->() { return settings_.get(); }
    const QSettings* operator->() const { return settings_.get(); }

    const std::filesystem::path& path() const { return file_; }
    // Why the file could not be read ("not a regular file", "larger than 1 MB", the system's
    // description); nothing when it was read or is missing.
    const std::optional<std::string>& unreadable() const { return unreadable_; }
    // The file was read but is not in the ini format.
    bool damaged() const { return damaged_; }

    // Replaces the file with the preferences as they are now; the reason when it was not. A
    // damaged or oversized file is replaced whole; one that could not be read for another
    // reason (no permission, say) is left alone, since what it holds is unknown.
    std::optional<std::string> save();

private:
    std::filesystem::path file_;
    QTemporaryDir scratch_;
    std::unique_ptr<QSettings> settings_;
    std::optional<std::string> unreadable_;
    bool damaged_ = false;
    bool replaceable_ = true;
};

} // namespace tidewell::window
